/*
 * Holds the state that scenes share: the physics world, the beat detector and the active flag. It
 * also turns a motion-curve choice and a phase t into an animation value. Only the curve function
 * does any computing; the other methods just store what they are given.
 */
#include "BaseScene.h"

#include <cmath>

// Taken by value and moved in, so this scene and the caller share ownership of the world.
void BaseScene::setup(std::shared_ptr<ofxBulletWorldRigid> sharedWorld) { world = std::move(sharedWorld); }

void BaseScene::setBeatDetection(BeatDetection* detector) { beatDetection = detector; }

void BaseScene::activate() { bActive = true; }

void BaseScene::deactivate() { bActive = false; }

// A number no curve has reads as itself and falls to the default.
float BaseScene::getMotionAmnt(int type, float t) { return getMotionAmnt(static_cast<MotionCurve>(type), t); }

// Computes in double and narrows to float only on return. Some curves, such as those built on tan,
// grow large near their poles.
float BaseScene::getMotionAmnt(MotionCurve curve, float tf) {
	const double pi = 3.141592653589793;
	const double t = tf;
	switch (curve) {
		case MotionCurve::Sin:
			return std::sin(t);
		case MotionCurve::Cos:
			return std::cos(t);
		case MotionCurve::CosSin:
			return std::cos(t) * std::sin(t);
		case MotionCurve::SinBeat:
			return std::sin(t) * std::sin(1.5 * t);
		case MotionCurve::SinTanCos:
			return std::sin(std::tan(1.2 * std::cos(t)));
		case MotionCurve::SinSoftTan:
			return std::sin(0.05 * std::tan(t));
		case MotionCurve::CosSinRipple:
			return std::cos(std::sin(3.0 * t)) * std::sin(0.2 * t);
		case MotionCurve::SinPow8:
			return std::sin(std::pow(8.0, std::sin(t)));
		case MotionCurve::SinExpCos:
			return std::sin(2.0 * std::exp(std::cos(0.8 * t)));
		case MotionCurve::SinTanJitter:
			return std::sin(t - 0.01 * pi * std::tan(t));
		// Narrow peaks of 1 at t = 0.5 + k. At t = 0.25 the value is 0.7071^12, about 0.0156.
		case MotionCurve::SinPulse:
			return std::pow(std::sin(pi * t), 12.0);
		case MotionCurve::CosTanFlicker:
			return std::cos(0.125 * pi * std::sin(t) * std::tan(pi * t));
		case MotionCurve::SinTanPow:
			return std::sin(std::tan(t) * std::pow(std::sin(t), 10.0));
		case MotionCurve::CosPhase:
			return std::cos(3.0 * t + std::sin(3.0 * t));
		// Where sin 2t is 0, pow(0, 0) is 1, so the curve gives 0.6 there.
		case MotionCurve::AbsSinPow:
			return 0.6 * std::pow(0.6 * std::fabs(std::sin(2.0 * t)), std::sin(2.0 * t));
		default:
			return std::sin(t);
	}
}
