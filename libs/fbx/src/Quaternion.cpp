/*
 * Quaternion arithmetic: building a rotation from an axis and an angle, the Hamilton product,
 * normalizing, and rotating a point as q·p·q*.
 */
#include "fbx/Quaternion.h"

#include <cmath>

namespace fbx {

Quaternion Quaternion::fromAxisAngle(const Vector4& axis, double degrees) {
	const double len = axis.length3();
	if (len == 0.0) return {};
	// This is half the angle in radians, and dividing the sine by the axis length normalizes the
	// axis. For example, axis (0,0,2) at 90 degrees gives (0,0,0.7071,0.7071).
	const double half = degrees * M_PI / 360.0;
	const double s = std::sin(half) / len;
	return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
	return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
	        w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

double Quaternion::length() const { return std::sqrt(dot(*this)); }

Quaternion Quaternion::normalized() const {
	const double len = length();
	if (len == 0.0) return {};
	return *this * (1.0 / len);
}

Vector4 Quaternion::rotate(const Vector4& v) const {
	const Quaternion p(v.x, v.y, v.z, 0.0);
	const Quaternion r = *this * p * conjugate();
	// The input's w is carried through unchanged.
	return {r.x, r.y, r.z, v.w};
}

} // namespace fbx
