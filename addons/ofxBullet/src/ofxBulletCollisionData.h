#pragma once
// One contact manifold after a step. The three point lists hold the penetrating contacts only,
// so they may be empty while contactCount is positive.

#include <vector>

#include "ofVec3f.h"

class btRigidBody;

struct ofxBulletCollisionData {
	int contactCount = 0;
	void* userDataA = nullptr;
	std::vector<ofVec3f> pointsOnA;
	btRigidBody* bodyA = nullptr;
	void* userDataB = nullptr;
	std::vector<ofVec3f> pointsOnB;
	std::vector<ofVec3f> normalsOnB;
	btRigidBody* bodyB = nullptr;
};
