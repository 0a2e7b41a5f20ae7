#pragma once

#include <string>
#include <vector>

#include "HeadAnimationAxis.h"
#include "ofQuaternion.h"

class ofxFBXBone;

// Drives one bone of the head's model player on up to three axes (x, y, z). The rotation of the
// enabled axes is applied on top of the orientation the bone had when it was attached, so nothing
// accumulates from frame to frame.
class HeadBone {
public:
	explicit HeadBone(std::string name);

	// A null bone (the model lacks it) is kept as null; update then does nothing.
	void setBone(ofxFBXBone* b);
	void update(float dt);

	// The axis index must be 0, 1 or 2; any other index is ignored (getters return 0).
	void setMinMaxAbsAngles(int axis, float open, float close);
	void setMinMaxAngles(int axis, float min, float max);
	// Only an enabled axis takes the percentage.
	void setOpenPct(int axis, float pct);
	float getAbsOpenAngle(int axis) const;
	float getAbsCloseAngle(int axis) const;
	float getOpenPct(int axis) const;

	ofQuaternion startOrientation;
	ofxFBXBone* bone = nullptr;
	std::string name;
	std::vector<HeadAnimationAxis> axes;
	// The bone's motion clock, advanced from outside.
	float timeOffset = 0;

private:
	HeadAnimationAxis* axisAt(int axis);
	const HeadAnimationAxis* axisAt(int axis) const;
};
