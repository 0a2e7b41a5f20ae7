#include "HeadBone.h"

#include <utility>

#include "BaseScene.h"
#include "ofMath.h"
#include "ofxFBXBone.h"

HeadBone::HeadBone(std::string boneName) : name(std::move(boneName)), axes(3) {
	axes[0].axis.set(1, 0, 0);
	axes[1].axis.set(0, 1, 0);
	axes[2].axis.set(0, 0, 1);
	// Between 0 and a random value in [-4944, -3434], so bones never swing in step.
	timeOffset = ofRandom(ofRandom(-3434, -4944));
}

void HeadBone::setBone(ofxFBXBone* b) {
	bone = b;
	if (bone) startOrientation = bone->getOrientationQuat();
}

void HeadBone::update(float dt) {
	if (!bone) return;
	bool haveRotation = false;
	ofQuaternion rotation;
	for (HeadAnimationAxis& a : axes) {
		if (!a.bEnabled) continue;
		if (a.bAnimate) {
			float limit = ofMap(a.openPct, 0, 1, a.maxAngle, a.minAngle, false);
			a.target = ofMap(BaseScene::getMotionAmnt(a.motionType, timeOffset), -1, 1, a.maxAngle, limit, true);
		}
		a.current = ofLerpDegrees(a.current, a.target, a.speed * dt * 60.f);
		if (a.current != 0) {
			ofQuaternion q;
			q.makeRotate(a.current, a.axis);
			rotation = haveRotation ? rotation * q : q;
			haveRotation = true;
		}
	}
	ofNode* parent = bone->getParent();
	if (haveRotation && parent) {
		bone->setGlobalOrientation(startOrientation * rotation * parent->getGlobalOrientation());
	}
}

HeadAnimationAxis* HeadBone::axisAt(int axis) {
	if (axis < 0 || axis >= (int)axes.size()) return nullptr;
	return &axes[axis];
}

const HeadAnimationAxis* HeadBone::axisAt(int axis) const {
	if (axis < 0 || axis >= (int)axes.size()) return nullptr;
	return &axes[axis];
}

void HeadBone::setMinMaxAbsAngles(int axis, float open, float close) {
	if (HeadAnimationAxis* a = axisAt(axis)) {
		a->absOpenAngle = open;
		a->absCloseAngle = close;
		a->minAngle = open;
		a->maxAngle = close;
	}
}

void HeadBone::setMinMaxAngles(int axis, float min, float max) {
	if (HeadAnimationAxis* a = axisAt(axis)) {
		a->minAngle = min;
		a->maxAngle = max;
	}
}

void HeadBone::setOpenPct(int axis, float pct) {
	HeadAnimationAxis* a = axisAt(axis);
	if (a && a->bEnabled) a->openPct = pct;
}

float HeadBone::getAbsOpenAngle(int axis) const {
	const HeadAnimationAxis* a = axisAt(axis);
	return a ? a->absOpenAngle : 0.f;
}

float HeadBone::getAbsCloseAngle(int axis) const {
	const HeadAnimationAxis* a = axisAt(axis);
	return a ? a->absCloseAngle : 0.f;
}

float HeadBone::getOpenPct(int axis) const {
	const HeadAnimationAxis* a = axisAt(axis);
	return a ? a->openPct : 0.f;
}
