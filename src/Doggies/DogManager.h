#pragma once

#include <memory>
#include <vector>

#include "DoggieTuvo.h"
#include "ofParameter.h"
#include "ofParameterGroup.h"
#include "ofTexture.h"
#include "ofVec3f.h"
#include "ofxBulletWorldRigid.h"
#include "BeatDetection/BeatListener.h"
#include "ofxFBXScene.h"

class BeatDetection;

// The flock of the dog scene: the dogs, the one dog model their players share, the atlas they are
// drawn with and the tuning group "Dog". Each frame it steers the whole flock (mouse, beats, sway,
// up arrow), runs a pairwise separation/alignment/attraction pass, pulls stragglers back, adds a
// noise wander, steps every dog, drops finished dogs, caps the list and keeps the averages the
// scene, the camera and the terrain follow. Main thread only.
class DogManager {
public:
	DogManager();
	~DogManager();
	DogManager(const DogManager&) = delete;
	DogManager& operator=(const DogManager&) = delete;

	static constexpr int MAX_DOGS = 60;

	void setupParams();
	void setup(std::shared_ptr<ofxBulletWorldRigid> world);
	void setBeatDetection(BeatDetection* detector) { beatDetection = detector; }
	void update(float dt);
	void beatEvent(BeatCode code, BinRect const* band);
	std::shared_ptr<DoggieTuvo> addDog();
	std::shared_ptr<DoggieTuvo> addDog(ofVec3f position, ofVec3f velocity);
	void killOldYeller();
	// Releases every dog; the model and the world stay.
	void exit();

	int getNumDogs() const { return static_cast<int>(dogs.size()); }
	ofVec3f getAvgDogPosition() const { return avgPosition; }
	ofVec3f getAvgDogVelocity() const { return avgVelocity; }
	ofVec3f getAvgDogWeightedPos() const { return weightedPosition; }

	void draw();
	void drawSkeletons();
	void drawIntoTerrain(float w, float h);
	void drawDebug();
	void drawDebug2D();

	// The pairwise flocking pass over the current dogs (part of update).
	void flock();

	ofParameterGroup dogGroup;
	bool bFloating = false;
	bool bFlocking = true;
	ofParameter<float> flockRadius;
	ofParameter<float> flockLowThresh;
	ofParameter<float> flockHighThresh;
	ofParameter<float> flockAttraction;
	ofParameter<float> flockRepulsion;
	ofParameter<float> flockAlign;
	ofParameter<float> flockPullToAvg;
	ofParameter<float> flockPullToAvgMinDist;
	ofParameter<float> flockPullToAvgMaxDist;
	ofParameter<float> dogMinSpeed;
	ofParameter<float> dogMaxSpeed;
	ofParameter<float> dogFbxAnimMinSpeed;
	ofParameter<float> dogFbxAnimMaxSpeed;
	ofParameter<float> dogMaxAddXForce;
	ofParameter<float> dogMaxAddZForce;
	ofParameter<float> dogMaxTurnAngle;
	ofParameter<float> dogNoiseStrength;
	ofParameter<float> dogPlaneNormVelMult;
	ofParameter<float> dogPlaneNormSpeedReduce;
	// Declared before the dogs so that it outlives their players on every path out.
	ofxFBXScene dogModel;
	std::vector<std::shared_ptr<DoggieTuvo>> dogs;
	ofVec3f avgPosition{0, 2, 20};
	ofVec3f avgVelocity;
	ofVec3f weightedPosition;
	ofTexture atlasTexture;
	BeatDetection* beatDetection = nullptr;
	ofVec3f addedForce;
	ofVec3f targetForce;
	float speedBoost = 0;
	float swayAngle = 0;
	float swayAmount = 0;
	std::shared_ptr<ofxBulletWorldRigid> world;

private:
	void updateAddedForce(float dt);
	void calculateAvgDogPosition();
};
