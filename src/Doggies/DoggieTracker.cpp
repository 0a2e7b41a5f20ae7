/*
 * Rotates the foot bone's position into the dog's frame, moves it into the world and marks it down
 * below kDownHeight; bUpdated is set even with no bone.
 */
#include "DoggieTracker.h"

#include "ofxFBXBone.h"

void DoggieTracker::update(ofxFBXBone* bone, ofQuaternion q, ofVec3f offset) {
	if (bone) {
		footPosition = q * bone->getGlobalPosition();
		worldPosition = offset + footPosition;
		bDown = static_cast<double>(footPosition.y) < kDownHeight;
	}
	bUpdated = true;
}
