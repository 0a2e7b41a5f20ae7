#pragma once
// A mouse press that picked a rigid body: the ray test's result, field by field.

#include "ofxBulletRaycastResult.h"

struct ofxBulletMousePickEvent : ofxBulletRaycastResult {
	ofxBulletMousePickEvent() = default;
	explicit ofxBulletMousePickEvent(const ofxBulletRaycastResult& result) : ofxBulletRaycastResult(result) {}
};
