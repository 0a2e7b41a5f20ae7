#pragma once

#include "fbx/AMatrix.h"

namespace fbx {

// Which file axis points up, which to the front and which to the right, each with a sign
// (axes 0 = X, 1 = Y, 2 = Z).
struct AxisSystem {
	int upAxis = 1, upSign = 1;
	int frontAxis = 2, frontSign = 1;
	int coordAxis = 0, coordSign = 1;

	// Y up, front +Z, right-handed: what the model runtime works in.
	static AxisSystem yUpRightHanded() { return {}; }
	bool isValid() const;
	bool isRightHanded() const;
	bool operator==(const AxisSystem& o) const;
	bool operator!=(const AxisSystem& o) const { return !(*this == o); }
	// The matrix taking world coordinates of this system to `target` (up to up, front to
	// front, right to right).
	AMatrix conversionTo(const AxisSystem& target) const;
};

} // namespace fbx
