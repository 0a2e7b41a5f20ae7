#pragma once

#include "MotionCurve.h"
#include "ofVec3f.h"

// The axes of an animated bone, by their place in HeadBone::axes: rotations about x, y and z.
enum class BoneAxis : int { X = 0, Y = 1, Z = 2 };

// One rotation axis of an animated bone: its angle eases towards a target that either follows a
// motion curve scaled by the open percentage, or stays where it was put. Angles in degrees.
struct HeadAnimationAxis {
	float minAngle = 10;
	float maxAngle = 0;
	float absOpenAngle = 10;
	float absCloseAngle = 0;
	ofVec3f axis = ofVec3f(1, 0, 0);
	float current = 0;
	float target = 0;
	float speed = 0.1f;
	MotionCurve motionType = MotionCurve::Sin;
	bool bAnimate = false;
	bool bEnabled = false;
	float openPct = 0;
};
