#pragma once
// A mouse press that picked a rigid body: the ray test's result, field by field.

#include "ofVec3f.h"
#include "ofxBulletRaycastResult.h"

class btRigidBody;

struct ofxBulletMousePickEvent {
	ofxBulletMousePickEvent() = default;
	explicit ofxBulletMousePickEvent(const ofxBulletRaycastResult& r)
		: hit(r.hit), body(r.body), userData(r.userData), rayEnd(r.rayEnd), reserved(r.reserved),
		  hitPointWorld(r.hitPointWorld), hitPointLocal(r.hitPointLocal) {}

	bool hit = false;
	btRigidBody* body = nullptr;
	void* userData = nullptr;
	ofVec3f rayEnd;
	ofVec3f reserved;
	ofVec3f hitPointWorld;
	ofVec3f hitPointLocal;
};
