/*
 * Declares the scalar math, random, noise and curve helpers defined in ofMath.cpp, and defines
 * four interpolation templates inline. Each template blends from y1 at pct 0 to y2 at pct 1. The
 * cubic forms use y0 and y3 only to shape the curve. Type needs addition, subtraction and
 * multiplication by a scalar.
 */
#pragma once

#include "ofConstants.h"
#include "ofPoint.h"

// Random numbers come from the C library rand(); ofSeedRandom() seeds it.
void ofSeedRandom();
// The same seed repeats the same sequence of ofRandom results.
void ofSeedRandom(int val);
float ofRandom(float max);
float ofRandom(float val0, float val1);
float ofRandomf();
float ofRandomuf();

float ofNormalize(float value, float min, float max);
// clamp defaults to false, so values outside the input range extrapolate.
float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax, bool clamp = false);
float ofClamp(float value, float min, float max);
bool ofInRange(float t, float min, float max);
float ofLerp(float start, float stop, float amt);
float ofDist(float x1, float y1, float x2, float y2);
float ofDistSquared(float x1, float y1, float x2, float y2);
int ofSign(float n);
float ofRadToDeg(float radians);
float ofDegToRad(float degrees);

// Result in [from, to).
float ofWrap(float value, float from, float to);
// With the defaults the result lies in [-PI, PI).
float ofWrapRadians(float angle, float from = -PI, float to = +PI);
float ofWrapDegrees(float angle, float from = -180, float to = +180);
float ofAngleDifferenceDegrees(float currentAngle, float targetAngle);
float ofAngleDifferenceRadians(float currentAngle, float targetAngle);
float ofAngleSumRadians(float currentAngle, float targetAngle);
// Not wrapped: ofLerpDegrees(350, 10, .5) is 360.
float ofLerpDegrees(float currentAngle, float targetAngle, float pct);
float ofLerpRadians(float currentAngle, float targetAngle, float pct);

// Returns the smallest power of two not below input, and 1 for any input up to 1.
int ofNextPow2(int input);

// Simplex noise: ofSignedNoise is about -1..1 (1D: +-0.633), ofNoise = 0.5 * signed + 0.5.
float ofNoise(float x);
float ofNoise(float x, float y);
float ofNoise(const ofVec2f& p);
float ofNoise(float x, float y, float z);
float ofNoise(const ofVec3f& p);
float ofNoise(float x, float y, float z, float w);
float ofNoise(const ofVec4f& p);
float ofSignedNoise(float x);
float ofSignedNoise(float x, float y);
float ofSignedNoise(const ofVec2f& p);
float ofSignedNoise(float x, float y, float z);
float ofSignedNoise(const ofVec3f& p);
float ofSignedNoise(float x, float y, float z, float w);
float ofSignedNoise(const ofVec4f& p);

bool ofInsidePoly(float x, float y, const std::vector<ofPoint>& poly);
bool ofInsidePoly(const ofPoint& p, const std::vector<ofPoint>& poly);
bool ofLineSegmentIntersection(ofPoint line1Start, ofPoint line1End, ofPoint line2Start, ofPoint line2End,
                               ofPoint& intersection);

ofPoint ofBezierPoint(ofPoint a, ofPoint b, ofPoint c, ofPoint d, float t);
ofPoint ofCurvePoint(ofPoint a, ofPoint b, ofPoint c, ofPoint d, float t);
float ofBezierPoint(float a, float b, float c, float d, float t);
float ofCurvePoint(float a, float b, float c, float d, float t);
ofPoint ofBezierTangent(ofPoint a, ofPoint b, ofPoint c, ofPoint d, float t);
ofPoint ofCurveTangent(ofPoint a, ofPoint b, ofPoint c, ofPoint d, float t);

template <typename Type>
Type ofInterpolateCosine(Type y1, Type y2, float pct) {
	// Eases the blend weight: pct 0, 0.5 and 1 give 0, 0.5 and 1, with zero slope at both ends.
	float pct2 = (1 - std::cos(pct * PI)) / 2;
	return (y1 * (1 - pct2) + y2 * pct2);
}

template <typename Type>
Type ofInterpolateCubic(Type y0, Type y1, Type y2, Type y3, float pct) {
	float pct2 = pct * pct;
	// At pct 1, a0 + a1 + a2 + a3 collapses to y2, so the curve passes through y1 and then y2.
	Type a0 = y3 - y2 - y0 + y1;
	Type a1 = y0 - y1 - a0;
	Type a2 = y2 - y0;
	Type a3 = y1;
	return (a0 * pct * pct2 + a1 * pct2 + a2 * pct + a3);
}

template <typename Type>
Type ofInterpolateCatmullRom(Type y0, Type y1, Type y2, Type y3, float pct) {
	float pct2 = pct * pct;
	// The literals are double, so Type must accept multiplication by double. The coefficients sum
	// so that pct 1 gives y2.
	Type a0 = y0 * -0.5 + y1 * 1.5 - y2 * 1.5 + y3 * 0.5;
	Type a1 = y0 - y1 * 2.5 + y2 * 2 - y3 * 0.5;
	Type a2 = y0 * -0.5 + y2 * 0.5;
	Type a3 = y1;
	return (a0 * pct * pct2 + a1 * pct2 + a2 * pct + a3);
}

template <typename Type>
Type ofInterpolateHermite(Type y0, Type y1, Type y2, Type y3, float pct) {
	// Horner form with tangents (y2 - y0) / 2 and (y3 - y1) / 2; at pct 1 the terms reduce to y2.
	Type c = (y2 - y0) * 0.5f;
	Type v = y1 - y2;
	Type w = c + v;
	Type a = w + v + (y3 - y1) * 0.5f;
	Type bNeg = w + a;
	return ((((a * pct) - bNeg) * pct + c) * pct + y1);
}
