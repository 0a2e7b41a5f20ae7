#include "BaseScene.h"

#include <cmath>

void BaseScene::setup(std::shared_ptr<ofxBulletWorldRigid> sharedWorld) { world = std::move(sharedWorld); }

void BaseScene::setBeatDetection(BeatDetection* detector) { beatDetection = detector; }

void BaseScene::activate() { bActive = true; }

void BaseScene::deactivate() { bActive = false; }

float BaseScene::getMotionAmnt(int type, float tf) {
	const double pi = 3.141592653589793;
	const double t = tf;
	switch (type) {
		case 0:
			return std::sin(t);
		case 1:
			return std::cos(t);
		case 2:
			return std::cos(t) * std::sin(t);
		case 3:
			return std::sin(t) * std::sin(1.5 * t);
		case 4:
			return std::sin(std::tan(1.2 * std::cos(t)));
		case 5:
			return std::sin(0.05 * std::tan(t));
		case 6:
			return std::cos(std::sin(3.0 * t)) * std::sin(0.2 * t);
		case 7:
			return std::sin(std::pow(8.0, std::sin(t)));
		case 8:
			return std::sin(2.0 * std::exp(std::cos(0.8 * t)));
		case 9:
			return std::sin(t - 0.01 * pi * std::tan(t));
		case 10:
			return std::pow(std::sin(pi * t), 12.0);
		case 11:
			return std::cos(0.125 * pi * std::sin(t) * std::tan(pi * t));
		case 12:
			return std::sin(std::tan(t) * std::pow(std::sin(t), 10.0));
		case 13:
			return std::cos(3.0 * t + std::sin(3.0 * t));
		case 14:
			return 0.6 * std::pow(0.6 * std::fabs(std::sin(2.0 * t)), std::sin(2.0 * t));
		default:
			return std::sin(t);
	}
}
