#pragma once

#include "ofVec3f.h"
#include "ofxParticle3D.h"

// One node of the brain's network: a root on the brain surface that grows along its normal.
struct HeadBrainParticle {
	ofVec3f worldBase;
	ofVec3f localBase;
	ofVec3f worldDir;
	ofVec3f localDir;
	// Its position is the node's tip in world space.
	ofxParticle3D tip;
	float size = 0.5f;
	float length = 0;
	float grow = 0;
	float growSpeed = 0.1f;
	bool bActive = false;
	// Elapsed seconds at which growth starts.
	float startTime = 0;
};
