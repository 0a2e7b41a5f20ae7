#pragma once

#include "fbx/Vector4.h"

namespace fbx {

// Unit rotation quaternion (x, y, z vector part, w scalar part).
// a * b turns by b first, then by a, like the matrices' product.
struct Quaternion {
	double x = 0, y = 0, z = 0, w = 1;

	Quaternion() = default;
	Quaternion(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}

	static Quaternion fromAxisAngle(const Vector4& axis, double degrees);

	Quaternion operator*(const Quaternion& o) const;
	Quaternion operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
	Quaternion operator+(const Quaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
	Quaternion operator-(const Quaternion& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
	double dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
	double length() const;
	Quaternion conjugate() const { return {-x, -y, -z, w}; }
	Quaternion normalized() const;
	Vector4 rotate(const Vector4& v) const;
};

} // namespace fbx
