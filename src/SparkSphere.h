#pragma once

#include <memory>

#include "ofColor.h"
#include "ofVec3f.h"
#include "ofxBulletSphere.h"

// One large spark: a physics sphere that bounces over the terrain and paints its track.
class SparkSphere {
public:
	// Draws colorLerpSpeed from the random source.
	SparkSphere();

	float colorLerpSpeed = 0.1f;
	ofColor color;
	float age = 0;
	float lifespan = 5;
	// Dropping it takes the body out of the world.
	std::shared_ptr<ofxBulletSphere> sphere;
	bool bRemove = false;
	// The last recorded position and the one before it: the track still to paint.
	ofVec3f lastPos;
	ofVec3f prevPos;
	bool bMoved = false;
};
