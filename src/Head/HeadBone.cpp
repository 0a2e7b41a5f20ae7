/*
 * Eases each enabled axis towards its target and rotates the attached bone by the sum of those
 * angles, starting from the orientation captured in setBone. The setters only change an axis's
 * ranges or open percentage. update turns those into targets each frame, from the bone's motion
 * clock.
 */
#include "HeadBone.h"

#include <utility>

#include "BaseScene.h"
#include "ofMath.h"
#include "ofxFBXBone.h"

// Exactly three axes are created, so X, Y and Z always index a valid entry of axes.
HeadBone::HeadBone(std::string boneName) : name(std::move(boneName)), axes(3) {
	axis(BoneAxis::X).axis.set(1, 0, 0);
	axis(BoneAxis::Y).axis.set(0, 1, 0);
	axis(BoneAxis::Z).axis.set(0, 0, 1);
	// Between 0 and a random value in [-4944, -3434], so bones never swing in step.
	timeOffset = ofRandom(ofRandom(-3434, -4944));
}

void HeadBone::setBone(ofxFBXBone* b) {
	bone = b;
	// The local orientation at attach time is the base that update rotates from every frame.
	if (bone) startOrientation = bone->getOrientationQuat();
}

void HeadBone::update(float dt) {
	if (!bone) return;
	bool haveRotation = false;
	ofQuaternion rotation;
	for (HeadAnimationAxis& a : axes) {
		if (!a.bEnabled) continue;
		if (a.bAnimate) {
			// openPct 0 gives maxAngle and 1 gives minAngle, unclamped. With minAngle 10, maxAngle
			// 0 and openPct 0.5, limit is 5, so the motion swings the target between 0 and 5.
			float limit = ofMap(a.openPct, 0, 1, a.maxAngle, a.minAngle, false);
			a.target = ofMap(BaseScene::getMotionAmnt(a.motionType, timeOffset), -1, 1, a.maxAngle, limit, true);
		}
		// The blend factor is scaled to 60 fps. With speed 0.1 at dt 1/60, the angle covers a
		// tenth of the way to the target each frame.
		a.current = ofLerpDegrees(a.current, a.target, a.speed * dt * 60.f);
		// Zero angles add no rotation. The others are multiplied in x, y, z order.
		if (a.current != 0) {
			ofQuaternion q;
			q.makeRotate(a.current, a.axis);
			rotation = haveRotation ? rotation * q : q;
			haveRotation = true;
		}
	}
	ofNode* parent = bone->getParent();
	// If no axis contributed a rotation, or the bone has no parent, the bone's orientation is left
	// as the player set it.
	if (haveRotation && parent) {
		// Multiplying by the parent's global orientation makes the bone's local orientation equal
		// to startOrientation followed by the axis rotation.
		bone->setGlobalOrientation(startOrientation * rotation * parent->getGlobalOrientation());
	}
}

// Unlike axis(), this checks the index, so the setters and getters can ignore an axis that is out
// of range.
HeadAnimationAxis* HeadBone::axisAt(BoneAxis axis) {
	const int i = static_cast<int>(axis);
	if (i < 0 || i >= (int)axes.size()) return nullptr;
	return &axes[i];
}

const HeadAnimationAxis* HeadBone::axisAt(BoneAxis axis) const {
	const int i = static_cast<int>(axis);
	if (i < 0 || i >= (int)axes.size()) return nullptr;
	return &axes[i];
}

// Sets both the absolute limits and the working range used by update.
void HeadBone::setMinMaxAbsAngles(BoneAxis axis, float open, float close) {
	if (HeadAnimationAxis* a = axisAt(axis)) {
		a->absOpenAngle = open;
		a->absCloseAngle = close;
		a->minAngle = open;
		a->maxAngle = close;
	}
}

// Changes only the working range; the absolute open and close angles are kept.
void HeadBone::setMinMaxAngles(BoneAxis axis, float min, float max) {
	if (HeadAnimationAxis* a = axisAt(axis)) {
		a->minAngle = min;
		a->maxAngle = max;
	}
}

void HeadBone::setOpenPct(BoneAxis axis, float pct) {
	HeadAnimationAxis* a = axisAt(axis);
	if (a && a->bEnabled) a->openPct = pct;
}

float HeadBone::getAbsOpenAngle(BoneAxis axis) const {
	const HeadAnimationAxis* a = axisAt(axis);
	return a ? a->absOpenAngle : 0.f;
}

float HeadBone::getAbsCloseAngle(BoneAxis axis) const {
	const HeadAnimationAxis* a = axisAt(axis);
	return a ? a->absCloseAngle : 0.f;
}

float HeadBone::getOpenPct(BoneAxis axis) const {
	const HeadAnimationAxis* a = axisAt(axis);
	return a ? a->openPct : 0.f;
}
