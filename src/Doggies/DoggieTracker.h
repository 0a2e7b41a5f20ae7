#pragma once

#include "ofQuaternion.h"
#include "ofVec3f.h"

class ofxFBXBone;

// Follows one foot bone of a dog's animated model and tells when that foot is on the ground.
class DoggieTracker {
public:
	// q turns the bone's model-space position into the dog's frame; offset is the dog's position.
	// Without a bone (the model has no such foot) the foot keeps its last state.
	void update(ofxFBXBone* bone, ofQuaternion q, ofVec3f offset);

	// Below this height in the dog's frame a foot counts as planted.
	static constexpr double kDownHeight = 0.07;

	bool bDown = false;
	ofVec3f worldPosition;
	ofVec3f footPosition;
	bool bUpdated = false;
};
