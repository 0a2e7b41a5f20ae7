/*
 * Builds and applies dual quaternions for rigid skinning. The real part holds the rotation, and
 * the dual part encodes the translation.
 */
#include "fbx/DualQuaternion.h"

namespace fbx {

DualQuaternion DualQuaternion::fromRotationTranslation(const Quaternion& q, const Vector4& t) {
	const Quaternion tq(t.x, t.y, t.z, 0.0);
	// The dual part is half of translation times rotation, which translation() undoes as (2 ×
	// dual) × conj(real).
	return {q, (tq * q) * 0.5};
}

void DualQuaternion::normalize() {
	const double len = real.length();
	// A zero real part is left untouched to avoid dividing by zero.
	if (len == 0.0) return;
	real = real * (1.0 / len);
	dual = dual * (1.0 / len);
}

Vector4 DualQuaternion::translation() const {
	const Quaternion t = (dual * 2.0) * real.conjugate();
	return {t.x, t.y, t.z, 0.0};
}

Vector4 DualQuaternion::deform(const Vector4& p) const {
	Vector4 out = real.rotate(p) + translation();
	// The input's w is kept rather than the sum's.
	out.w = p.w;
	return out;
}

} // namespace fbx
