#pragma once
// The periodic motion curves of BaseScene::getMotionAmnt, by their type number; t in radians.
enum class MotionCurve : int {
	Sin = 0,            // sin t
	Cos = 1,            // cos t
	CosSin = 2,         // cos t · sin t
	SinBeat = 3,        // sin t · sin 1.5t
	SinTanCos = 4,      // sin(tan(1.2 cos t))
	SinSoftTan = 5,     // sin(0.05 tan t)
	CosSinRipple = 6,   // cos(sin 3t) · sin 0.2t
	SinPow8 = 7,        // sin(8^sin t)
	SinExpCos = 8,      // sin(2 e^cos 0.8t)
	SinTanJitter = 9,   // sin(t − 0.01π tan t)
	SinPulse = 10,      // sin(πt)^12
	CosTanFlicker = 11, // cos(0.125π · sin t · tan πt)
	SinTanPow = 12,     // sin(tan t · sin^10 t)
	CosPhase = 13,      // cos(3t + sin 3t)
	AbsSinPow = 14      // 0.6 · (0.6 |sin 2t|)^sin 2t
};
