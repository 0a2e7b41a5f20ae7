/*
 * Implements the ofQuaternion members that need code: conversion to and from ofMatrix4x4 by
 * delegating to the matrix, angle-axis and three-axis construction, the shortest arc between two
 * directions, reading back an angle and axis, spherical interpolation and Euler angles. Angles
 * cross the interface in degrees and are converted with DEG_TO_RAD and RAD_TO_DEG inside.
 * Composite rotations reuse the single-axis makeRotate and the quaternion product, so their order
 * follows operator* in the header.
 */
#include "ofQuaternion.h"
#include "ofMatrix4x4.h"

void ofQuaternion::set(const ofMatrix4x4& matrix) { *this = matrix.getRotate(); }

void ofQuaternion::get(ofMatrix4x4& matrix) const { matrix.makeRotationMatrix(*this); }

// The axis is divided by its length, so it need not be unit. For 180 degrees about (0,0,2): s =
// sin 90 = 1 and c = 0, giving (0,0,1,0).
void ofQuaternion::makeRotate(float angle, float x, float y, float z) {
	angle = float(angle * DEG_TO_RAD);
	const float epsilon = 1e-7f;
	float length = std::sqrt(x * x + y * y + z * z);
	if (length < epsilon) {
		*this = ofQuaternion();
		return;
	}
	float inverseNorm = 1.0f / length;
	float s = std::sin(0.5f * angle);
	float c = std::cos(0.5f * angle);
	_v.set(x * s * inverseNorm, y * s * inverseNorm, z * s * inverseNorm, c);
}

void ofQuaternion::makeRotate(float angle, const ofVec3f& vec) { makeRotate(angle, vec.x, vec.y, vec.z); }

void ofQuaternion::makeRotate(float angle1, const ofVec3f& axis1, float angle2, const ofVec3f& axis2, float angle3,
                              const ofVec3f& axis3) {
	// q1 * q2 * q3 applies axis1's rotation first, then axis2's, then axis3's, following the
	// header's product order.
	ofQuaternion q1, q2, q3;
	q1.makeRotate(angle1, axis1);
	q2.makeRotate(angle2, axis2);
	q3.makeRotate(angle3, axis3);
	*this = q1 * q2 * q3;
}

void ofQuaternion::makeRotate(const ofVec3f& from, const ofVec3f& to) {
	// Normalize only when the inputs are not already unit length. A zero input
	// stays zero (ofVec3f ignores division by zero), which yields (0,0,0,sqrt(.5)).
	ofVec3f source = from;
	ofVec3f target = to;
	float fromLen2 = from.lengthSquared();
	if (fromLen2 < 1.0f - 1e-7f || fromLen2 > 1.0f + 1e-7f) source /= std::sqrt(fromLen2);
	float toLen2 = to.lengthSquared();
	if (toLen2 < 1.0f - 1e-7f || toLen2 > 1.0f + 1e-7f) target /= std::sqrt(toLen2);

	// dotPlusOne is 1 plus the cosine of the angle between the directions: 2 when they are equal,
	// 0 when they are opposite.
	double dotPlusOne = 1.0 + source.dot(target);
	if (dotPlusOne < 1e-7) {
		// Opposite directions: half turn about any axis perpendicular to `from`.
		// At least one component of a unit vector is >= 0.6 in magnitude.
		if (std::fabs(source.x) < 0.6f) {
			// The axis (0, z, -y)/norm is perpendicular to source, since y*z + z*(-y) = 0. norm =
			// sqrt(y^2 + z^2) makes it unit, and |x| < 0.6 keeps norm above 0.8.
			double norm = std::sqrt(1.0 - double(source.x) * source.x);
			_v.set(0, float(source.z / norm), float(-source.y / norm), 0);
		} else if (std::fabs(source.y) < 0.6f) {
			double norm = std::sqrt(1.0 - double(source.y) * source.y);
			_v.set(float(-source.z / norm), 0, float(source.x / norm), 0);
		} else {
			double norm = std::sqrt(1.0 - double(source.z) * source.z);
			_v.set(float(source.y / norm), float(-source.x / norm), 0, 0);
		}
	} else {
		// Example: from (1,0,0) to (0,1,0) gives dot 0 and s = 0.7071. The cross product (0,0,1)
		// divided by 1.4142 gives (0,0,0.7071,0.7071), a 90 degree turn about z.
		double s = std::sqrt(0.5 * dotPlusOne);
		ofVec3f axis = source.getCrossed(target) / float(2.0 * s);
		_v.set(axis.x, axis.y, axis.z, float(s));
	}
}

void ofQuaternion::makeRotate_original(const ofVec3f& from, const ofVec3f& to) {
	// Axis/angle form of the same shortest arc.
	const float epsilon = 1e-7f;
	float length1 = from.length();
	float length2 = to.length();
	float cosangle = from.dot(to) / (length1 * length2);
	// A cosine within 1e-7 of 1 gives the identity. One within 1e-7 of -1 needs a perpendicular
	// half-turn axis, built below.
	if (std::fabs(cosangle - 1) < epsilon) {
		makeRotate(0.0f, 0.0f, 0.0f, 1.0f);
	} else if (std::fabs(cosangle + 1.0f) < epsilon) {
		ofVec3f tmp;
		// Crosses from with the coordinate axis it has least of, which keeps the cross product
		// well away from zero. Example: from (0,0,-5) picks (0,1,0), the cross product is (5,0,0),
		// and the axis normalizes to (1,0,0).
		if (std::fabs(from.x) < std::fabs(from.y)) {
			if (std::fabs(from.x) < std::fabs(from.z))
				tmp.set(1.0f, 0.0f, 0.0f);
			else
				tmp.set(0.0f, 0.0f, 1.0f);
		} else if (std::fabs(from.y) < std::fabs(from.z)) {
			tmp.set(0.0f, 1.0f, 0.0f);
		} else {
			tmp.set(0.0f, 0.0f, 1.0f);
		}
		ofVec3f fromd(from.x, from.y, from.z);
		ofVec3f axis(fromd.getCrossed(tmp));
		axis.normalize();
		_v.set(axis.x, axis.y, axis.z, 0);
	} else {
		ofVec3f axis(from.getCrossed(to));
		float angle = std::acos(cosangle);
		// makeRotate takes degrees and normalizes the axis itself, so the length of the cross
		// product does not matter.
		makeRotate(float(angle * RAD_TO_DEG), axis);
	}
}

void ofQuaternion::getRotate(float& angle, ofVec3f& vec) const { getRotate(angle, vec.x, vec.y, vec.z); }

void ofQuaternion::getRotate(float& angle, float& x, float& y, float& z) const {
	float sinHalfAngle = std::sqrt(_v.x * _v.x + _v.y * _v.y + _v.z * _v.z);
	// atan2 of sin(half) and cos(half) gives the half angle even for a non-unit quaternion. For
	// (0,0,1,0): sinHalfAngle is 1, the angle is 180 and the axis is (0,0,1).
	angle = float(2.0 * std::atan2(sinHalfAngle, _v.w) * RAD_TO_DEG);
	if (sinHalfAngle != 0) {
		x = _v.x / sinHalfAngle;
		y = _v.y / sinHalfAngle;
		z = _v.z / sinHalfAngle;
	} else {
		x = 0.0f;
		y = 0.0f;
		z = 1.0f;
	}
}

void ofQuaternion::slerp(float t, const ofQuaternion& from, const ofQuaternion& to) {
	const double epsilon = 0.00001;
	double cosomega = from.asVec4().dot(to.asVec4());
	ofQuaternion target = to;
	// q and -q are the same rotation. Flipping to when the dot product is negative makes the blend
	// take the shorter path.
	if (cosomega < 0.0) {
		cosomega = -cosomega;
		target = -to;
	}
	double scaleFrom, scaleTo;
	// sin(omega) is near 0 when the quaternions almost coincide, so the weights switch to the
	// linear blend below.
	if (1.0 - cosomega > epsilon) {
		double omega = std::acos(cosomega);
		double sinomega = std::sin(omega);
		scaleFrom = std::sin((1.0 - t) * omega) / sinomega;
		scaleTo = std::sin(t * omega) / sinomega;
	} else {
		// Nearly parallel: a linear blend is accurate enough and avoids 0/0.
		scaleFrom = 1.0 - t;
		scaleTo = t;
	}
	*this = (from * float(scaleFrom)) + (target * float(scaleTo));
}

ofVec3f ofQuaternion::getEuler() const {
	float qx = _v.x, qy = _v.y, qz = _v.z, qw = _v.w;
	float test = qx * qy + qz * qw;
	float heading, attitude, bank;
	// test is half the sine of attitude. Beyond +-0.499 (near +-90 degrees) bank and heading
	// cannot be separated, so bank is set to 0 and heading takes the whole twist.
	if (test > 0.499f) {
		heading = 2.0f * std::atan2(qx, qw);
		attitude = float(HALF_PI);
		bank = 0;
	} else if (test < -0.499f) {
		heading = -2.0f * std::atan2(qx, qw);
		attitude = -float(HALF_PI);
		bank = 0;
	} else {
		float sqx = qx * qx, sqy = qy * qy, sqz = qz * qz;
		heading = std::atan2(2.0f * qy * qw - 2.0f * qx * qz, 1.0f - 2.0f * sqy - 2.0f * sqz);
		attitude = std::asin(2.0f * test);
		bank = std::atan2(2.0f * qx * qw - 2.0f * qy * qz, 1.0f - 2.0f * sqx - 2.0f * sqz);
	}
	// Packed as (bank, heading, attitude) so that x, y and z are the rotations about those axes.
	return ofVec3f(float(bank * RAD_TO_DEG), float(heading * RAD_TO_DEG), float(attitude * RAD_TO_DEG));
}
