#pragma once

#include "fbx/Quaternion.h"
#include "fbx/Vector4.h"

namespace fbx {

// Rigid transform as a dual quaternion: real part the rotation, dual part half the
// translation times the rotation. Used for dual-quaternion skinning.
struct DualQuaternion {
	Quaternion real{0, 0, 0, 0};
	Quaternion dual{0, 0, 0, 0};

	DualQuaternion() = default;
	DualQuaternion(const Quaternion& r, const Quaternion& d) : real(r), dual(d) {}
	// Rotate by q, then translate by t.
	static DualQuaternion fromRotationTranslation(const Quaternion& q, const Vector4& t);

	DualQuaternion operator*(double s) const { return {real * s, dual * s}; }
	DualQuaternion operator+(const DualQuaternion& o) const { return {real + o.real, dual + o.dual}; }
	DualQuaternion operator-(const DualQuaternion& o) const { return {real - o.real, dual - o.dual}; }
	DualQuaternion& operator+=(const DualQuaternion& o) { return *this = *this + o; }
	DualQuaternion& operator-=(const DualQuaternion& o) { return *this = *this - o; }

	void normalize();                       // divides both parts by the real part's length
	Vector4 translation() const;            // of a normalised dual quaternion
	Vector4 deform(const Vector4& p) const; // of a normalised dual quaternion
};

} // namespace fbx
