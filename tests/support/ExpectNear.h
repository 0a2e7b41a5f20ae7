#pragma once
// Checks on vectors.

#include <gtest/gtest.h>

#include <cmath>

#include "ofVec3f.h"

namespace kelvory_test {

// Each component within tol, reported per component.
inline void expectNear(const ofVec3f& a, const ofVec3f& b, float tol = 1e-3f) {
	EXPECT_NEAR(a.x, b.x, tol);
	EXPECT_NEAR(a.y, b.y, tol);
	EXPECT_NEAR(a.z, b.z, tol);
}

// No component is NaN or infinite.
inline bool finite(const ofVec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace kelvory_test
