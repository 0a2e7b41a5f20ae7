/*
 * Declares the rotation quaternion that pairs with ofMatrix4x4. A single ofVec4f holds the four
 * components. Inline operators give component-wise add, subtract and scale, plus the rotation
 * product, conjugate-based inverse, division and vector rotation. Angle-axis and from-to
 * construction, matrix conversion, slerp and Euler extraction are defined out of line. The stream
 * operators write and read the four values separated by a comma and a space.
 */
#pragma once

#include "ofConstants.h"
#include "ofVec3f.h"
#include "ofVec4f.h"

// Only references to the matrix appear here, so a forward declaration is enough.
class ofMatrix4x4;

// Rotation quaternion stored as (x, y, z, w), w the scalar part.
// Products read left to right: a * b rotates by a, then by b.
class ofQuaternion {
public:
	// Components in x, y, z, w order. The default (0,0,0,1) is the identity rotation.
	ofVec4f _v;

	ofQuaternion() : _v(0, 0, 0, 1) {}
	ofQuaternion(float x, float y, float z, float w) : _v(x, y, z, w) {}
	ofQuaternion(const ofVec4f& v) : _v(v) {}
	// Angle in degrees.
	ofQuaternion(float angle, const ofVec3f& axis) { makeRotate(angle, axis); }
	ofQuaternion(float angle1, const ofVec3f& axis1, float angle2, const ofVec3f& axis2, float angle3,
	             const ofVec3f& axis3) {
		makeRotate(angle1, axis1, angle2, axis2, angle3, axis3);
	}

	ofQuaternion& operator=(const ofQuaternion& q) = default;
	ofQuaternion(const ofQuaternion& q) = default;

	bool operator==(const ofQuaternion& q) const { return _v == q._v; }
	bool operator!=(const ofQuaternion& q) const { return _v != q._v; }

	ofVec4f asVec4() const { return _v; }
	ofVec3f asVec3() const { return ofVec3f(_v.x, _v.y, _v.z); }

	void set(float x, float y, float z, float w) { _v.set(x, y, z, w); }
	void set(const ofVec4f& v) { _v = v; }
	void set(const ofMatrix4x4& matrix);
	void get(ofMatrix4x4& matrix) const;

	float& operator[](int i) { return _v[i]; }
	float operator[](int i) const { return _v[i]; }

	float& x() { return _v.x; }
	float& y() { return _v.y; }
	float& z() { return _v.z; }
	float& w() { return _v.w; }
	float x() const { return _v.x; }
	float y() const { return _v.y; }
	float z() const { return _v.z; }
	float w() const { return _v.w; }

	// An exact comparison. (0,0,0,-1) is the same rotation but returns false, as does any rotation
	// that is only near identity.
	bool zeroRotation() const { return _v.x == 0 && _v.y == 0 && _v.z == 0 && _v.w == 1; }

	// Scaling changes the length, so the result is no longer a unit rotation. slerp relies on this
	// to weight its two ends.
	const ofQuaternion operator*(float rhs) const { return ofQuaternion(_v * rhs); }
	ofQuaternion& operator*=(float rhs) {
		_v *= rhs;
		return *this;
	}
	// Rotate by *this, then by rhs.
	const ofQuaternion operator*(const ofQuaternion& rhs) const {
		// Hamilton product rhs (x) this.
		const ofVec4f& a = rhs._v;
		// a is the right-hand operand and b is this one, so the formula computes rhs times this.
		const ofVec4f& b = _v;
		return ofQuaternion(
		        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
		        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
	}
	ofQuaternion& operator*=(const ofQuaternion& rhs) {
		*this = *this * rhs;
		return *this;
	}
	ofQuaternion operator/(float rhs) const { return ofQuaternion(_v * (1.0f / rhs)); }
	ofQuaternion& operator/=(float rhs) {
		_v *= 1.0f / rhs;
		return *this;
	}
	// Rotate by *this, then undo denom's rotation.
	const ofQuaternion operator/(const ofQuaternion& denom) const { return (*this) * denom.inverse(); }
	ofQuaternion& operator/=(const ofQuaternion& denom) {
		*this = *this / denom;
		return *this;
	}
	const ofQuaternion operator+(const ofQuaternion& rhs) const { return ofQuaternion(_v + rhs._v); }
	ofQuaternion& operator+=(const ofQuaternion& rhs) {
		_v += rhs._v;
		return *this;
	}
	const ofQuaternion operator-(const ofQuaternion& rhs) const { return ofQuaternion(_v - rhs._v); }
	ofQuaternion& operator-=(const ofQuaternion& rhs) {
		_v -= rhs._v;
		return *this;
	}
	const ofQuaternion operator-() const { return ofQuaternion(-_v); }

	float length() const { return std::sqrt(length2()); }
	float length2() const { return _v.x * _v.x + _v.y * _v.y + _v.z * _v.z + _v.w * _v.w; }
	ofQuaternion conj() const { return ofQuaternion(-_v.x, -_v.y, -_v.z, _v.w); }
	// The conjugate is divided by length2, so non-unit quaternions invert correctly too. For a
	// unit quaternion this equals conj().
	const ofQuaternion inverse() const { return conj() / length2(); }
	void normalize() {
		float len = length();
		_v /= len;
	}

	// Angles in degrees. An axis shorter than 1e-7 gives the identity.
	void makeRotate(float angle, float x, float y, float z);
	void makeRotate(float angle, const ofVec3f& vec);
	void makeRotate(float angle1, const ofVec3f& axis1, float angle2, const ofVec3f& axis2, float angle3,
	                const ofVec3f& axis3);
	// Shortest arc taking direction `vec1` to `vec2`.
	void makeRotate(const ofVec3f& vec1, const ofVec3f& vec2);
	void makeRotate_original(const ofVec3f& vec1, const ofVec3f& vec2);

	// Angle in degrees; axis (0,0,1) for no rotation.
	void getRotate(float& angle, float& x, float& y, float& z) const;
	void getRotate(float& angle, ofVec3f& vec) const;

	// Spherical interpolation from `from` to `to`; result not re-normalized.
	void slerp(float t, const ofQuaternion& from, const ofQuaternion& to);

	// Computes v + 2w(q x v) + 2 q x (q x v), which assumes a unit quaternion. For
	// (0,0,0.7071,0.7071) and v = (1,0,0): uv becomes (0,1,0) and uuv becomes (-1,0,0), so the
	// result is (0,1,0).
	ofVec3f operator*(const ofVec3f& v) const {
		ofVec3f q(_v.x, _v.y, _v.z);
		ofVec3f uv = q.getCrossed(v);
		ofVec3f uuv = q.getCrossed(uv);
		uv *= (2.0f * _v.w);
		uuv *= 2.0f;
		return v + uv + uuv;
	}

	// Degrees: x = about X (bank), y = about Y (heading), z = about Z (attitude).
	ofVec3f getEuler() const;

	friend std::ostream& operator<<(std::ostream& os, const ofQuaternion& q) {
		os << q._v.x << ", " << q._v.y << ", " << q._v.z << ", " << q._v.w;
		return os;
	}
	// Skips exactly two characters after each of the first three numbers, matching the ", " that
	// operator<< writes.
	friend std::istream& operator>>(std::istream& is, ofQuaternion& q) {
		is >> q._v.x;
		is.ignore(2);
		is >> q._v.y;
		is.ignore(2);
		is >> q._v.z;
		is.ignore(2);
		is >> q._v.w;
		return is;
	}
};
