/*
 * A 2D float vector with x and y stored back to back, which lets getPtr and operator[] treat them
 * as a two-float array. Each operation comes in two forms: a const get* or operator form that
 * returns a new vector, and an in-place twin that returns *this for chaining. Member division by
 * zero leaves values unchanged. Length-based operations produce or keep a zero vector when the
 * length is 0. Angles are in degrees unless the name ends in Rad.
 */
#pragma once

#include "ofConstants.h"

// Only references appear here; the converting constructors are defined in the .cpp.
class ofVec3f;
class ofVec4f;

class ofVec2f {
public:
	static const int DIM = 2;

	float x, y;

	ofVec2f() : x(0), y(0) {}
	// Explicit, so a float is never silently turned into a vector where an ofVec2f parameter is
	// expected.
	explicit ofVec2f(float scalar) : x(scalar), y(scalar) {}
	ofVec2f(float _x, float _y) : x(_x), y(_y) {}
	ofVec2f(const ofVec3f& vec);
	ofVec2f(const ofVec4f& vec);

	float* getPtr() { return &x; }
	const float* getPtr() const { return &x; }
	// No bounds check: n must be 0 or 1.
	float& operator[](int n) { return getPtr()[n]; }
	float operator[](int n) const { return getPtr()[n]; }

	void set(float _x, float _y) {
		x = _x;
		y = _y;
	}
	void set(const ofVec2f& vec) {
		x = vec.x;
		y = vec.y;
	}
	void set(float scalar) {
		x = scalar;
		y = scalar;
	}

	bool operator==(const ofVec2f& vec) const { return x == vec.x && y == vec.y; }
	bool operator!=(const ofVec2f& vec) const { return x != vec.x || y != vec.y; }
	// Each component must differ by strictly less than tolerance.
	bool match(const ofVec2f& vec, float tolerance = 0.0001f) const {
		return std::fabs(x - vec.x) < tolerance && std::fabs(y - vec.y) < tolerance;
	}
	// Compares the signed angle in degrees, so opposite directions (180) are not aligned. The Rad
	// forms compare in radians.
	bool isAligned(const ofVec2f& vec, float tolerance = 0.0001f) const { return std::fabs(angle(vec)) < tolerance; }
	bool align(const ofVec2f& vec, float tolerance = 0.0001f) const { return isAligned(vec, tolerance); }
	bool isAlignedRad(const ofVec2f& vec, float tolerance = 0.0001f) const {
		return std::fabs(angleRad(vec)) < tolerance;
	}
	bool alignRad(const ofVec2f& vec, float tolerance = 0.0001f) const { return isAlignedRad(vec, tolerance); }

	ofVec2f operator+(const ofVec2f& vec) const { return ofVec2f(x + vec.x, y + vec.y); }
	ofVec2f& operator+=(const ofVec2f& vec) {
		x += vec.x;
		y += vec.y;
		return *this;
	}
	ofVec2f operator-(const ofVec2f& vec) const { return ofVec2f(x - vec.x, y - vec.y); }
	ofVec2f& operator-=(const ofVec2f& vec) {
		x -= vec.x;
		y -= vec.y;
		return *this;
	}
	ofVec2f operator*(const ofVec2f& vec) const { return ofVec2f(x * vec.x, y * vec.y); }
	ofVec2f& operator*=(const ofVec2f& vec) {
		x *= vec.x;
		y *= vec.y;
		return *this;
	}
	// A zero divisor component leaves that component unchanged.
	ofVec2f operator/(const ofVec2f& vec) const {
		// Example: (6,4)/(2,0) gives (3,4).
		return ofVec2f(vec.x != 0 ? x / vec.x : x, vec.y != 0 ? y / vec.y : y);
	}
	ofVec2f& operator/=(const ofVec2f& vec) {
		*this = *this / vec;
		return *this;
	}
	ofVec2f operator-() const { return ofVec2f(-x, -y); }

	ofVec2f operator+(const float f) const { return ofVec2f(x + f, y + f); }
	ofVec2f& operator+=(const float f) {
		x += f;
		y += f;
		return *this;
	}
	ofVec2f operator-(const float f) const { return ofVec2f(x - f, y - f); }
	ofVec2f& operator-=(const float f) {
		x -= f;
		y -= f;
		return *this;
	}
	ofVec2f operator*(const float f) const { return ofVec2f(x * f, y * f); }
	ofVec2f& operator*=(const float f) {
		x *= f;
		y *= f;
		return *this;
	}
	// Division by zero leaves the vector unchanged.
	ofVec2f operator/(const float f) const {
		if (f == 0) return ofVec2f(x, y);
		return ofVec2f(x / f, y / f);
	}
	ofVec2f& operator/=(const float f) {
		if (f == 0) return *this;
		x /= f;
		y /= f;
		return *this;
	}

	// Example: (3,4) scaled to 10 gives (6,8). A zero vector returns zero.
	ofVec2f getScaled(const float length) const {
		float l = this->length();
		if (l > 0) return ofVec2f((x / l) * length, (y / l) * length);
		return ofVec2f();
	}
	ofVec2f& scale(const float length) {
		float l = this->length();
		if (l > 0) {
			x = (x / l) * length;
			y = (y / l) * length;
		}
		return *this;
	}

	ofVec2f getRotated(float angle) const { return getRotatedRad(float(angle * DEG_TO_RAD)); }
	ofVec2f getRotatedRad(float angle) const {
		float a = angle;
		// Counter-clockwise for a y-up frame. For example, (1,0) rotated by 90 degrees gives about
		// (0,1).
		return ofVec2f(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
	}
	// Moves the pivot to the origin, rotates, then moves it back.
	ofVec2f getRotated(float angle, const ofVec2f& pivot) const { return (*this - pivot).getRotated(angle) + pivot; }
	ofVec2f getRotatedRad(float angle, const ofVec2f& pivot) const {
		return (*this - pivot).getRotatedRad(angle) + pivot;
	}
	ofVec2f& rotate(float angle) {
		*this = getRotated(angle);
		return *this;
	}
	ofVec2f& rotateRad(float angle) {
		*this = getRotatedRad(angle);
		return *this;
	}
	ofVec2f& rotate(float angle, const ofVec2f& pivot) {
		*this = getRotated(angle, pivot);
		return *this;
	}
	ofVec2f& rotateRad(float angle, const ofVec2f& pivot) {
		*this = getRotatedRad(angle, pivot);
		return *this;
	}

	ofVec2f getMapped(const ofVec2f& origin, const ofVec2f& vx, const ofVec2f& vy) const {
		// origin + x*vx + y*vy. Example: (2,3) with origin (10,0), vx (1,0) and vy (0,-1) gives
		// (12,-3).
		return ofVec2f(origin.x + x * vx.x + y * vy.x, origin.y + x * vx.y + y * vy.y);
	}
	ofVec2f& map(const ofVec2f& origin, const ofVec2f& vx, const ofVec2f& vy) {
		*this = getMapped(origin, vx, vy);
		return *this;
	}

	float distance(const ofVec2f& pnt) const { return std::sqrt(squareDistance(pnt)); }
	float squareDistance(const ofVec2f& pnt) const {
		float vx = x - pnt.x, vy = y - pnt.y;
		return vx * vx + vy * vy;
	}
	float distanceSquared(const ofVec2f& pnt) const { return squareDistance(pnt); }

	ofVec2f getInterpolated(const ofVec2f& pnt, float p) const {
		return ofVec2f(x * (1 - p) + pnt.x * p, y * (1 - p) + pnt.y * p);
	}
	ofVec2f& interpolate(const ofVec2f& pnt, float p) {
		*this = getInterpolated(pnt, p);
		return *this;
	}
	ofVec2f getMiddle(const ofVec2f& pnt) const { return ofVec2f((x + pnt.x) / 2.0f, (y + pnt.y) / 2.0f); }
	ofVec2f& middle(const ofVec2f& pnt) {
		*this = getMiddle(pnt);
		return *this;
	}
	// Becomes the mean of the first num entries, so points must hold at least num of them. num <=
	// 0 leaves (0,0).
	ofVec2f& average(const ofVec2f* points, int num) {
		x = 0;
		y = 0;
		for (int i = 0; i < num; i++) {
			x += points[i].x;
			y += points[i].y;
		}
		if (num > 0) {
			x /= num;
			y /= num;
		}
		return *this;
	}

	ofVec2f getNormalized() const {
		float l = length();
		if (l > 0) return ofVec2f(x / l, y / l);
		return ofVec2f();
	}
	ofVec2f& normalize() {
		float l = length();
		if (l > 0) {
			x /= l;
			y /= l;
		}
		return *this;
	}
	// Shrinks only when longer than max, using squared lengths so sqrt runs only when scaling.
	// Example: (6,8) limited to 5 gives (3,4).
	ofVec2f getLimited(float max) const {
		float l2 = x * x + y * y;
		if (l2 > max * max && l2 > 0) {
			float r = max / std::sqrt(l2);
			return ofVec2f(x * r, y * r);
		}
		return *this;
	}
	ofVec2f& limit(float max) {
		*this = getLimited(max);
		return *this;
	}

	// Normalized (-y, x): rotated +90 degrees.
	ofVec2f getPerpendicular() const {
		// Example: (0,2) gives (-1,0).
		float l = length();
		if (l > 0) return ofVec2f(-(y / l), x / l);
		return ofVec2f();
	}
	ofVec2f& perpendicular() {
		float l = length();
		if (l > 0) {
			float ox = x;
			x = -(y / l);
			y = ox / l;
		}
		return *this;
	}

	float length() const { return std::sqrt(x * x + y * y); }
	float lengthSquared() const { return x * x + y * y; }
	float squareLength() const { return lengthSquared(); }

	// Signed angle in degrees, -180..180.
	float angle(const ofVec2f& vec) const {
		// atan2 of the cross and dot products. Example: (1,0).angle((0,1)) is 90, and the reverse
		// call gives -90.
		return float(std::atan2(x * vec.y - y * vec.x, x * vec.x + y * vec.y) * RAD_TO_DEG);
	}
	float angleRad(const ofVec2f& vec) const { return std::atan2(x * vec.y - y * vec.x, x * vec.x + y * vec.y); }
	float dot(const ofVec2f& vec) const { return x * vec.x + y * vec.y; }

	static ofVec2f zero() { return ofVec2f(0, 0); }
	static ofVec2f one() { return ofVec2f(1, 1); }

	friend std::ostream& operator<<(std::ostream& os, const ofVec2f& vec) {
		os << vec.x << ", " << vec.y;
		return os;
	}
	// Skips the two characters of the ", " separator written by operator<<.
	friend std::istream& operator>>(std::istream& is, ofVec2f& vec) {
		is >> vec.x;
		is.ignore(2);
		is >> vec.y;
		return is;
	}
};

inline ofVec2f operator+(float f, const ofVec2f& vec) { return ofVec2f(f + vec.x, f + vec.y); }
// Subtracts each component from f. Example: 5 - (1,2) gives (4,3).
inline ofVec2f operator-(float f, const ofVec2f& vec) { return ofVec2f(f - vec.x, f - vec.y); }
inline ofVec2f operator*(float f, const ofVec2f& vec) { return ofVec2f(f * vec.x, f * vec.y); }
// Divides f by each component. Example: 6 / (2,3) gives (3,2).
inline ofVec2f operator/(float f, const ofVec2f& vec) { return ofVec2f(f / vec.x, f / vec.y); }
