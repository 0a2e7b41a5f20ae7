#pragma once
// What a ray test found: all false, null or zero when it hit no rigid body.

#include "ofVec3f.h"

class btRigidBody;

struct ofxBulletRaycastResult {
	bool hit = false;
	btRigidBody* body = nullptr;
	void* userData = nullptr;
	ofVec3f rayEnd;
	ofVec3f reserved;
	ofVec3f hitPointWorld;
	// The hit point in the body's own frame.
	ofVec3f hitPointLocal;
};
