/*
 * A four-component float vector with the same arithmetic, scaling, interpolation and measurement
 * as `ofVec3f`, without rotation or cross product. Many methods are built on the operators:
 * scaling, normalizing and averaging reuse `*`, `/` and `+=`. Because of that, the zero-divisor
 * guards in the division operators carry through to them. The `ofVec3f` conversion is only
 * declared here and is defined in the .cpp.
 */
#pragma once

#include "ofConstants.h"
#include "ofVec2f.h"

// A forward declaration is enough here because `ofVec3f.h` includes this header; the constructor
// that needs the full type is defined elsewhere.
class ofVec3f;

class ofVec4f {
public:
	static const int DIM = 4;

	float x, y, z, w;

	ofVec4f() : x(0), y(0), z(0), w(0) {}
	explicit ofVec4f(float scalar) : x(scalar), y(scalar), z(scalar), w(scalar) {}
	ofVec4f(float _x, float _y, float _z, float _w) : x(_x), y(_y), z(_z), w(_w) {}
	// w is 0, not 1: a point converted this way ignores a matrix's translation.
	ofVec4f(const ofVec2f& vec) : x(vec.x), y(vec.y), z(0), w(0) {}
	// Not explicit: an `ofVec3f` converts implicitly, taking w = 0.
	ofVec4f(const ofVec3f& vec);

	float* getPtr() { return &x; }
	const float* getPtr() const { return &x; }
	float& operator[](int n) { return getPtr()[n]; }
	float operator[](int n) const { return getPtr()[n]; }

	void set(float _x, float _y, float _z, float _w) {
		x = _x;
		y = _y;
		z = _z;
		w = _w;
	}
	void set(const ofVec4f& vec) {
		x = vec.x;
		y = vec.y;
		z = vec.z;
		w = vec.w;
	}
	void set(float scalar) { x = y = z = w = scalar; }

	bool operator==(const ofVec4f& vec) const { return x == vec.x && y == vec.y && z == vec.z && w == vec.w; }
	// Defined as the exact negation of `==`.
	bool operator!=(const ofVec4f& vec) const { return !(*this == vec); }
	bool match(const ofVec4f& vec, float tolerance = 0.0001f) const {
		return std::fabs(x - vec.x) < tolerance && std::fabs(y - vec.y) < tolerance &&
		       std::fabs(z - vec.z) < tolerance && std::fabs(w - vec.w) < tolerance;
	}

	ofVec4f operator+(const ofVec4f& vec) const { return ofVec4f(x + vec.x, y + vec.y, z + vec.z, w + vec.w); }
	ofVec4f& operator+=(const ofVec4f& vec) {
		x += vec.x;
		y += vec.y;
		z += vec.z;
		w += vec.w;
		return *this;
	}
	ofVec4f operator-(const ofVec4f& vec) const { return ofVec4f(x - vec.x, y - vec.y, z - vec.z, w - vec.w); }
	ofVec4f& operator-=(const ofVec4f& vec) {
		x -= vec.x;
		y -= vec.y;
		z -= vec.z;
		w -= vec.w;
		return *this;
	}
	ofVec4f operator*(const ofVec4f& vec) const { return ofVec4f(x * vec.x, y * vec.y, z * vec.z, w * vec.w); }
	ofVec4f& operator*=(const ofVec4f& vec) {
		x *= vec.x;
		y *= vec.y;
		z *= vec.z;
		w *= vec.w;
		return *this;
	}
	// A zero divisor component leaves that component unchanged.
	ofVec4f operator/(const ofVec4f& vec) const {
		return ofVec4f(vec.x != 0 ? x / vec.x : x, vec.y != 0 ? y / vec.y : y, vec.z != 0 ? z / vec.z : z,
		               vec.w != 0 ? w / vec.w : w);
	}
	ofVec4f& operator/=(const ofVec4f& vec) {
		*this = *this / vec;
		return *this;
	}
	ofVec4f operator-() const { return ofVec4f(-x, -y, -z, -w); }

	ofVec4f operator+(const float f) const { return ofVec4f(x + f, y + f, z + f, w + f); }
	ofVec4f& operator+=(const float f) {
		x += f;
		y += f;
		z += f;
		w += f;
		return *this;
	}
	ofVec4f operator-(const float f) const { return ofVec4f(x - f, y - f, z - f, w - f); }
	ofVec4f& operator-=(const float f) {
		x -= f;
		y -= f;
		z -= f;
		w -= f;
		return *this;
	}
	ofVec4f operator*(const float f) const { return ofVec4f(x * f, y * f, z * f, w * f); }
	ofVec4f& operator*=(const float f) {
		x *= f;
		y *= f;
		z *= f;
		w *= f;
		return *this;
	}
	ofVec4f operator/(const float f) const {
		if (f == 0) return ofVec4f(x, y, z, w);
		return ofVec4f(x / f, y / f, z / f, w / f);
	}
	ofVec4f& operator/=(const float f) {
		if (f == 0) return *this;
		x /= f;
		y /= f;
		z /= f;
		w /= f;
		return *this;
	}

	// Multiplies by length / l: (1, 1, 1, 1), whose length is 2, scaled to 4 gets factor 2. A zero
	// vector gives zero.
	ofVec4f getScaled(const float length) const {
		float l = this->length();
		if (l > 0) return *this * (length / l);
		return ofVec4f();
	}
	ofVec4f& scale(const float length) {
		float l = this->length();
		if (l > 0) *this *= length / l;
		return *this;
	}

	float distance(const ofVec4f& pnt) const { return std::sqrt(squareDistance(pnt)); }
	float squareDistance(const ofVec4f& pnt) const { return (*this - pnt).lengthSquared(); }
	float distanceSquared(const ofVec4f& pnt) const { return squareDistance(pnt); }

	// p = 0 gives this vector and p = 1 gives pnt.
	ofVec4f getInterpolated(const ofVec4f& pnt, float p) const { return *this * (1 - p) + pnt * p; }
	ofVec4f& interpolate(const ofVec4f& pnt, float p) {
		*this = getInterpolated(pnt, p);
		return *this;
	}
	ofVec4f getMiddle(const ofVec4f& pnt) const { return (*this + pnt) / 2.0f; }
	ofVec4f& middle(const ofVec4f& pnt) {
		*this = getMiddle(pnt);
		return *this;
	}
	// Sums with `+=` and divides by `float(num)`; num ≤ 0 leaves the zero vector set first.
	ofVec4f& average(const ofVec4f* points, int num) {
		set(0.0f);
		for (int i = 0; i < num; i++) *this += points[i];
		if (num > 0) *this /= float(num);
		return *this;
	}

	ofVec4f getNormalized() const {
		float l = length();
		// The l > 0 test returns zero for a zero vector, where `operator/` would instead return it
		// unchanged.
		if (l > 0) return *this / l;
		return ofVec4f();
	}
	ofVec4f& normalize() {
		float l = length();
		if (l > 0) *this /= l;
		return *this;
	}
	// Only shortens: (2, 2, 2, 2) has length 4, so limited to 1 it gives factor 0.25 and (0.5,
	// 0.5, 0.5, 0.5).
	ofVec4f getLimited(float max) const {
		float l2 = lengthSquared();
		if (l2 > max * max && l2 > 0) return *this * (max / std::sqrt(l2));
		return *this;
	}
	ofVec4f& limit(float max) {
		*this = getLimited(max);
		return *this;
	}

	float length() const { return std::sqrt(lengthSquared()); }
	float lengthSquared() const { return x * x + y * y + z * z + w * w; }
	float squareLength() const { return lengthSquared(); }
	float dot(const ofVec4f& vec) const { return x * vec.x + y * vec.y + z * vec.z + w * vec.w; }

	static ofVec4f zero() { return ofVec4f(0, 0, 0, 0); }
	static ofVec4f one() { return ofVec4f(1, 1, 1, 1); }

	friend std::ostream& operator<<(std::ostream& os, const ofVec4f& vec) {
		os << vec.x << ", " << vec.y << ", " << vec.z << ", " << vec.w;
		return os;
	}
	// Reads the "x, y, z, w" form that `operator<<` writes, skipping two characters between
	// numbers.
	friend std::istream& operator>>(std::istream& is, ofVec4f& vec) {
		is >> vec.x;
		is.ignore(2);
		is >> vec.y;
		is.ignore(2);
		is >> vec.z;
		is.ignore(2);
		is >> vec.w;
		return is;
	}
};

inline ofVec4f operator+(float f, const ofVec4f& vec) { return ofVec4f(f + vec.x, f + vec.y, f + vec.z, f + vec.w); }
inline ofVec4f operator-(float f, const ofVec4f& vec) { return ofVec4f(f - vec.x, f - vec.y, f - vec.z, f - vec.w); }
inline ofVec4f operator*(float f, const ofVec4f& vec) { return ofVec4f(f * vec.x, f * vec.y, f * vec.z, f * vec.w); }
inline ofVec4f operator/(float f, const ofVec4f& vec) { return ofVec4f(f / vec.x, f / vec.y, f / vec.z, f / vec.w); }
