#pragma once

#include <memory>
#include <vector>

#include "Spark.h"
#include "SparkSphere.h"
#include "ofColor.h"
#include "ofMesh.h"
#include "ofVec3f.h"
#include "ofxBulletWorldRigid.h"

class BeatDetection;

// The bursts that greet a new dog: line sparks that fly up, drift, fall and burn a streak into
// the terrain's canvas where they land, and large sparks, physics spheres that bounce over the
// ground and paint their tracks. Main thread only.
class SparkEmitter {
public:
	SparkEmitter();

	void setup(std::shared_ptr<ofxBulletWorldRigid> world);
	void setBeatDetection(BeatDetection* detector);
	void update(float dt);
	// Inside the camera.
	void draw();
	// With the terrain's canvas bound; the canvas size plays no part.
	void drawIntoTerrain(float width, float height);
	void addInCircle(int count, ofVec3f center, ofVec3f dir, float amount);
	// Line sparks start in second and fade to first.
	void setColors(ofColor first, ofColor second);
	// Spheres start in second and fade to first.
	void setLargeColors(ofColor first, ofColor second);
	void addLargeSparks(int count, ofVec3f center, ofVec3f dir, float amount);

	std::vector<Spark> sparks;
	ofMesh sparkMesh;
	int maxSparks = 4000;
	int maxSpheres = 60;
	float lineWidth = 3;
	ofColor startColor;
	ofColor endColor;
	ofColor largeStartColor;
	ofColor largeEndColor;
	std::shared_ptr<ofxBulletWorldRigid> world;
	std::vector<std::shared_ptr<SparkSphere>> spheres;
	BeatDetection* beatDetection = nullptr;

private:
	// The detector's average band energy; 0 without a detector.
	float avgBinEnergy() const;
	void updateSparks(float fm, float dt);
	void rebuildMesh();
	void updateSpheres(float fm, float dt);
};
