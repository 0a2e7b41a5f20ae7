/*
 * A three-component float vector used as a point or direction, with component-wise and scalar
 * arithmetic, rotation, interpolation and measurement. Each `getX` method returns a new vector;
 * its verb form (`rotate`, `normalize`, `limit` and so on) assigns that result back to `*this` and
 * returns a reference for chaining. Degree variants convert with `DEG_TO_RAD` and forward to the
 * `Rad` form, which does the work. An `ofVec2f` converts with z = 0, and an `ofVec4f` converts by
 * dropping w.
 */
#pragma once

#include "ofConstants.h"
#include "ofVec2f.h"
#include "ofVec4f.h"

class ofVec3f {
public:
	// The number of components reachable through `getPtr` and `operator[]`.
	static const int DIM = 3;

	// `getPtr` and `operator[]` treat these members as consecutive floats, so their order and
	// types must stay as declared.
	float x, y, z;

	ofVec3f() : x(0), y(0), z(0) {}
	explicit ofVec3f(float scalar) : x(scalar), y(scalar), z(scalar) {}
	// z defaults to 0, so `ofVec3f(1, 2)` is (1, 2, 0).
	ofVec3f(float _x, float _y, float _z = 0) : x(_x), y(_y), z(_z) {}
	// Not explicit, so an `ofVec2f` converts implicitly wherever an `ofVec3f` is expected.
	ofVec3f(const ofVec2f& vec) : x(vec.x), y(vec.y), z(0) {}
	ofVec3f(const ofVec4f& vec) : x(vec.x), y(vec.y), z(vec.z) {}

	float* getPtr() { return &x; }
	const float* getPtr() const { return &x; }
	// n is expected to be 0, 1 or 2; the index goes straight into the pointer to x.
	float& operator[](int n) { return getPtr()[n]; }
	float operator[](int n) const { return getPtr()[n]; }

	void set(float _x, float _y, float _z = 0) {
		x = _x;
		y = _y;
		z = _z;
	}
	void set(const ofVec3f& vec) {
		x = vec.x;
		y = vec.y;
		z = vec.z;
	}
	void set(float scalar) { x = y = z = scalar; }

	bool operator==(const ofVec3f& vec) const { return x == vec.x && y == vec.y && z == vec.z; }
	bool operator!=(const ofVec3f& vec) const { return x != vec.x || y != vec.y || z != vec.z; }
	// Each component's absolute difference must be strictly below tolerance; (1, 0, 0) matches
	// (1.00005, 0, 0) at the default.
	bool match(const ofVec3f& vec, float tolerance = 0.0001f) const {
		return std::fabs(x - vec.x) < tolerance && std::fabs(y - vec.y) < tolerance && std::fabs(z - vec.z) < tolerance;
	}
	// Compares the angle in degrees with tolerance; `align` is the same test under another name.
	bool isAligned(const ofVec3f& vec, float tolerance = 0.0001f) const { return angle(vec) < tolerance; }
	bool align(const ofVec3f& vec, float tolerance = 0.0001f) const { return isAligned(vec, tolerance); }
	// Same test with the angle in radians.
	bool isAlignedRad(const ofVec3f& vec, float tolerance = 0.0001f) const { return angleRad(vec) < tolerance; }
	bool alignRad(const ofVec3f& vec, float tolerance = 0.0001f) const { return isAlignedRad(vec, tolerance); }

	ofVec3f operator+(const ofVec3f& pnt) const { return ofVec3f(x + pnt.x, y + pnt.y, z + pnt.z); }
	ofVec3f& operator+=(const ofVec3f& pnt) {
		x += pnt.x;
		y += pnt.y;
		z += pnt.z;
		return *this;
	}
	ofVec3f operator-(const ofVec3f& vec) const { return ofVec3f(x - vec.x, y - vec.y, z - vec.z); }
	ofVec3f& operator-=(const ofVec3f& vec) {
		x -= vec.x;
		y -= vec.y;
		z -= vec.z;
		return *this;
	}
	ofVec3f operator*(const ofVec3f& vec) const { return ofVec3f(x * vec.x, y * vec.y, z * vec.z); }
	ofVec3f& operator*=(const ofVec3f& vec) {
		x *= vec.x;
		y *= vec.y;
		z *= vec.z;
		return *this;
	}
	// A zero divisor component leaves that component unchanged.
	ofVec3f operator/(const ofVec3f& vec) const {
		return ofVec3f(vec.x != 0 ? x / vec.x : x, vec.y != 0 ? y / vec.y : y, vec.z != 0 ? z / vec.z : z);
	}
	// Goes through `operator/`, so a zero divisor component leaves that component as it was.
	ofVec3f& operator/=(const ofVec3f& vec) {
		*this = *this / vec;
		return *this;
	}
	ofVec3f operator-() const { return ofVec3f(-x, -y, -z); }

	ofVec3f operator+(const float f) const { return ofVec3f(x + f, y + f, z + f); }
	ofVec3f& operator+=(const float f) {
		x += f;
		y += f;
		z += f;
		return *this;
	}
	ofVec3f operator-(const float f) const { return ofVec3f(x - f, y - f, z - f); }
	ofVec3f& operator-=(const float f) {
		x -= f;
		y -= f;
		z -= f;
		return *this;
	}
	ofVec3f operator*(const float f) const { return ofVec3f(x * f, y * f, z * f); }
	ofVec3f& operator*=(const float f) {
		x *= f;
		y *= f;
		z *= f;
		return *this;
	}
	// Division by zero leaves the vector unchanged.
	ofVec3f operator/(const float f) const {
		if (f == 0) return ofVec3f(x, y, z);
		return ofVec3f(x / f, y / f, z / f);
	}
	ofVec3f& operator/=(const float f) {
		// As in `operator/`, a zero divisor returns without change.
		if (f == 0) return *this;
		x /= f;
		y /= f;
		z /= f;
		return *this;
	}

	// Keeps the direction and sets the length: (3, 4, 0) scaled to 10 gives (6, 8, 0). A zero
	// vector has no direction and gives zero.
	ofVec3f getScaled(const float length) const {
		float l = this->length();
		if (l > 0) return ofVec3f((x / l) * length, (y / l) * length, (z / l) * length);
		return ofVec3f();
	}
	// A zero vector is left as it is.
	ofVec3f& scale(const float length) {
		float l = this->length();
		if (l > 0) {
			x = (x / l) * length;
			y = (y / l) * length;
			z = (z / l) * length;
		}
		return *this;
	}

	// Rotation about an axis through the origin, right-handed, degrees.
	// The axis is normalized; a zero axis degenerates to scaling by cos(angle).
	ofVec3f getRotated(float angle, const ofVec3f& axis) const {
		return getRotatedRad(float(angle * DEG_TO_RAD), axis);
	}
	ofVec3f getRotatedRad(float angle, const ofVec3f& axis) const {
		// Normalizing the axis makes the matrix below a pure rotation whatever the axis's length.
		ofVec3f ax = axis.getNormalized();
		// t = 1 − cos feeds the standard axis-angle rotation matrix, applied row by row below.
		float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
		// Example: (1, 0, 0) turned 90° about (0, 0, 1) has s = 1, c = 0, t = 1 and gives (0, 1,
		// 0).
		return ofVec3f(x * (ax.x * ax.x * t + c) + y * (ax.x * ax.y * t - ax.z * s) + z * (ax.x * ax.z * t + ax.y * s),
		               x * (ax.y * ax.x * t + ax.z * s) + y * (ax.y * ax.y * t + c) + z * (ax.y * ax.z * t - ax.x * s),
		               x * (ax.z * ax.x * t - ax.y * s) + y * (ax.z * ax.y * t + ax.x * s) + z * (ax.z * ax.z * t + c));
	}
	ofVec3f& rotate(float angle, const ofVec3f& axis) {
		*this = getRotated(angle, axis);
		return *this;
	}
	ofVec3f& rotateRad(float angle, const ofVec3f& axis) {
		*this = getRotatedRad(angle, axis);
		return *this;
	}

	// Rotation about the line through pivot.
	ofVec3f getRotated(float angle, const ofVec3f& pivot, const ofVec3f& axis) const {
		// Moves the pivot to the origin, rotates, then moves it back.
		return (*this - pivot).getRotated(angle, axis) + pivot;
	}
	ofVec3f getRotatedRad(float angle, const ofVec3f& pivot, const ofVec3f& axis) const {
		return (*this - pivot).getRotatedRad(angle, axis) + pivot;
	}
	ofVec3f& rotate(float angle, const ofVec3f& pivot, const ofVec3f& axis) {
		*this = getRotated(angle, pivot, axis);
		return *this;
	}
	ofVec3f& rotateRad(float angle, const ofVec3f& pivot, const ofVec3f& axis) {
		*this = getRotatedRad(angle, pivot, axis);
		return *this;
	}

	// Euler angles: about Z by az first, then Y by ay, then X by ax (fixed axes).
	ofVec3f getRotated(float ax, float ay, float az) const {
		return getRotatedRad(float(ax * DEG_TO_RAD), float(ay * DEG_TO_RAD), float(az * DEG_TO_RAD));
	}
	ofVec3f getRotatedRad(float ax, float ay, float az) const {
		float sz = std::sin(az), cz = std::cos(az);
		float sy = std::sin(ay), cy = std::cos(ay);
		float sx = std::sin(ax), cx = std::cos(ax);
		// Rotation about Z by az.
		float x1 = x * cz - y * sz, y1 = x * sz + y * cz, z1 = z;
		// Then rotation about Y by ay, on the Z-rotated result.
		float x2 = x1 * cy + z1 * sy, y2 = y1, z2 = -x1 * sy + z1 * cy;
		// Then rotation about X by ax. Example: (1, 0, 0) with az = 90° and ax = ay = 0 gives (0,
		// 1, 0).
		return ofVec3f(x2, y2 * cx - z2 * sx, y2 * sx + z2 * cx);
	}
	ofVec3f& rotate(float ax, float ay, float az) {
		*this = getRotated(ax, ay, az);
		return *this;
	}
	ofVec3f& rotateRad(float ax, float ay, float az) {
		*this = getRotatedRad(ax, ay, az);
		return *this;
	}

	ofVec3f getMapped(const ofVec3f& origin, const ofVec3f& vx, const ofVec3f& vy, const ofVec3f& vz) const {
		// Reads this vector as coordinates in the frame given by origin and three axes: (1, 2, 0)
		// with origin (10, 0, 0), vx = (1, 0, 0), vy = (0, 1, 0) gives (11, 2, 0).
		return origin + vx * x + vy * y + vz * z;
	}
	ofVec3f& map(const ofVec3f& origin, const ofVec3f& vx, const ofVec3f& vy, const ofVec3f& vz) {
		*this = getMapped(origin, vx, vy, vz);
		return *this;
	}

	float distance(const ofVec3f& pnt) const { return std::sqrt(squareDistance(pnt)); }
	// Skips the square root, so it is cheaper for comparing distances.
	float squareDistance(const ofVec3f& pnt) const {
		float vx = x - pnt.x, vy = y - pnt.y, vz = z - pnt.z;
		return vx * vx + vy * vy + vz * vz;
	}
	float distanceSquared(const ofVec3f& pnt) const { return squareDistance(pnt); }

	ofVec3f getInterpolated(const ofVec3f& pnt, float p) const {
		// p = 0 gives this vector and p = 1 gives pnt; values outside 0..1 extrapolate along the
		// line.
		return ofVec3f(x * (1 - p) + pnt.x * p, y * (1 - p) + pnt.y * p, z * (1 - p) + pnt.z * p);
	}
	ofVec3f& interpolate(const ofVec3f& pnt, float p) {
		*this = getInterpolated(pnt, p);
		return *this;
	}
	ofVec3f getMiddle(const ofVec3f& pnt) const {
		return ofVec3f((x + pnt.x) / 2.0f, (y + pnt.y) / 2.0f, (z + pnt.z) / 2.0f);
	}
	ofVec3f& middle(const ofVec3f& pnt) {
		*this = getMiddle(pnt);
		return *this;
	}
	// points must hold num entries; num ≤ 0 leaves the zero vector.
	ofVec3f& average(const ofVec3f* points, int num) {
		x = y = z = 0;
		for (int i = 0; i < num; i++) {
			x += points[i].x;
			y += points[i].y;
			z += points[i].z;
		}
		if (num > 0) {
			x /= num;
			y /= num;
			z /= num;
		}
		return *this;
	}

	// A zero vector returns zero instead of dividing by a zero length.
	ofVec3f getNormalized() const {
		float l = length();
		if (l > 0) return ofVec3f(x / l, y / l, z / l);
		return ofVec3f();
	}
	ofVec3f& normalize() {
		float l = length();
		if (l > 0) {
			x /= l;
			y /= l;
			z /= l;
		}
		return *this;
	}
	// Only shortens, never lengthens: (3, 4, 0) limited to 2 gives r = 0.4 and (1.2, 1.6, 0).
	ofVec3f getLimited(float max) const {
		float l2 = lengthSquared();
		if (l2 > max * max && l2 > 0) {
			float r = max / std::sqrt(l2);
			return ofVec3f(x * r, y * r, z * r);
		}
		return *this;
	}
	ofVec3f& limit(float max) {
		*this = getLimited(max);
		return *this;
	}

	// Right-handed cross product: (1, 0, 0) × (0, 1, 0) = (0, 0, 1).
	ofVec3f getCrossed(const ofVec3f& vec) const {
		return ofVec3f(y * vec.z - z * vec.y, z * vec.x - x * vec.z, x * vec.y - y * vec.x);
	}
	ofVec3f& cross(const ofVec3f& vec) {
		*this = getCrossed(vec);
		return *this;
	}
	// Normalized cross product; zero when the vectors are parallel.
	ofVec3f getPerpendicular(const ofVec3f& vec) const { return getCrossed(vec).getNormalized(); }
	ofVec3f& perpendicular(const ofVec3f& vec) {
		*this = getPerpendicular(vec);
		return *this;
	}

	float length() const { return std::sqrt(x * x + y * y + z * z); }
	float lengthSquared() const { return x * x + y * y + z * z; }
	float squareLength() const { return lengthSquared(); }

	// Unsigned angle in degrees. The cosine is not clamped: when rounding takes it past 1 for
	// (anti)parallel vectors the result is NaN.
	float angle(const ofVec3f& vec) const {
		return float(std::acos(getNormalized().dot(vec.getNormalized())) * RAD_TO_DEG);
	}
	// Same computation as `angle`, left in radians.
	float angleRad(const ofVec3f& vec) const { return std::acos(getNormalized().dot(vec.getNormalized())); }
	float dot(const ofVec3f& vec) const { return x * vec.x + y * vec.y + z * vec.z; }

	static ofVec3f zero() { return ofVec3f(0, 0, 0); }
	static ofVec3f one() { return ofVec3f(1, 1, 1); }

	// Writes "x, y, z", the form `operator>>` reads back.
	friend std::ostream& operator<<(std::ostream& os, const ofVec3f& vec) {
		os << vec.x << ", " << vec.y << ", " << vec.z;
		return os;
	}
	// Each `ignore(2)` skips exactly the two characters ", " that `operator<<` writes between
	// numbers.
	friend std::istream& operator>>(std::istream& is, ofVec3f& vec) {
		is >> vec.x;
		is.ignore(2);
		is >> vec.y;
		is.ignore(2);
		is >> vec.z;
		return is;
	}
};

inline ofVec3f operator+(float f, const ofVec3f& vec) { return ofVec3f(f + vec.x, f + vec.y, f + vec.z); }
// Each component is subtracted from f: 1 − (0.2, 0.5, 1) = (0.8, 0.5, 0).
inline ofVec3f operator-(float f, const ofVec3f& vec) { return ofVec3f(f - vec.x, f - vec.y, f - vec.z); }
inline ofVec3f operator*(float f, const ofVec3f& vec) { return ofVec3f(f * vec.x, f * vec.y, f * vec.z); }
inline ofVec3f operator/(float f, const ofVec3f& vec) { return ofVec3f(f / vec.x, f / vec.y, f / vec.z); }

// `ofPoint` is the same type under another name.
typedef ofVec3f ofPoint;
