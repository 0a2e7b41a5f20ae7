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

	// An axis the bone does not have is ignored (getters return 0).
	void setMinMaxAbsAngles(BoneAxis axis, float open, float close);
	void setMinMaxAngles(BoneAxis axis, float min, float max);
	// Only an enabled axis takes the percentage.
	void setOpenPct(BoneAxis axis, float pct);
	float getAbsOpenAngle(BoneAxis axis) const;
	float getAbsCloseAngle(BoneAxis axis) const;
	float getOpenPct(BoneAxis axis) const;

	HeadAnimationAxis& axis(BoneAxis a) { return axes[static_cast<size_t>(a)]; }
	const HeadAnimationAxis& axis(BoneAxis a) const { return axes[static_cast<size_t>(a)]; }

	ofQuaternion startOrientation;
	ofxFBXBone* bone = nullptr;
	std::string name;
	std::vector<HeadAnimationAxis> axes;
	// The bone's motion clock, advanced from outside.
	float timeOffset = 0;

private:
	HeadAnimationAxis* axisAt(BoneAxis axis);
	const HeadAnimationAxis* axisAt(BoneAxis axis) const;
};
