#include "fbx/AxisSystem.h"

namespace fbx {

namespace {

Vector4 axis(int a, int sign) {
	Vector4 v;
	v[a] = sign < 0 ? -1.0 : 1.0;
	return v;
}

// Rows: the file-space directions of right, up and front.
AMatrix basis(const AxisSystem& s) {
	AMatrix m;
	m.setRow(0, axis(s.coordAxis, s.coordSign));
	m.setRow(1, axis(s.upAxis, s.upSign));
	m.setRow(2, axis(s.frontAxis, s.frontSign));
	return m;
}

} // namespace

bool AxisSystem::isValid() const {
	auto ok = [](int a) { return a >= 0 && a <= 2; };
	return ok(upAxis) && ok(frontAxis) && ok(coordAxis) && upAxis != frontAxis && upAxis != coordAxis &&
	       frontAxis != coordAxis;
}

bool AxisSystem::isRightHanded() const { return basis(*this).determinant3() > 0; }

bool AxisSystem::operator==(const AxisSystem& o) const {
	auto sgn = [](int s) { return s < 0 ? -1 : 1; };
	return upAxis == o.upAxis && sgn(upSign) == sgn(o.upSign) && frontAxis == o.frontAxis &&
	       sgn(frontSign) == sgn(o.frontSign) && coordAxis == o.coordAxis && sgn(coordSign) == sgn(o.coordSign);
}

AMatrix AxisSystem::conversionTo(const AxisSystem& target) const {
	// A row vector in this system: v = (r, u, f) * basis(this). In the target the same
	// (r, u, f) gives (r, u, f) * basis(target). So v' = v * basis(this)^T * basis(target).
	// Row storage: the matrix applied to a point v as v * M is M = B_this^T * B_target, which
	// as a product "apply first this, then that" reads target * this^T.
	return basis(target) * basis(*this).transpose();
}

} // namespace fbx
