/*
 * Three-component vector math that ignores w; cross3 returns w 0, and length3 uses dot3.
 */
#include "fbx/Vector4.h"

#include <cmath>

namespace fbx {

Vector4 Vector4::cross3(const Vector4& o) const {
	return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x, 0.0};
}

double Vector4::length3() const { return std::sqrt(dot3(*this)); }

} // namespace fbx
