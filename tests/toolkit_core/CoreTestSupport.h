#pragma once

#include "ofMainCore.h"

#include <gtest/gtest.h>

// The unit axes.
inline const ofVec3f X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

// Component-wise closeness with a readable failure message.
inline ::testing::AssertionResult VecNear(const ofVec3f& actual, const ofVec3f& expected, float tol = 1e-4f) {
	if (actual.match(expected, tol)) return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "got (" << actual << ") expected (" << expected << ")";
}

inline ::testing::AssertionResult MatNear(const ofMatrix4x4& actual, const ofMatrix4x4& expected, float tol = 1e-4f) {
	for (int i = 0; i < 16; ++i) {
		if (!(std::fabs(actual.getPtr()[i] - expected.getPtr()[i]) <= tol))
			return ::testing::AssertionFailure() << "element " << i << " differs\ngot\n"
			                                     << actual << "\nexpected\n"
			                                     << expected;
	}
	return ::testing::AssertionSuccess();
}

// Same rotation: q and -q are equivalent.
inline ::testing::AssertionResult QuatSameRotation(const ofQuaternion& a, const ofQuaternion& b, float tol = 1e-4f) {
	if (a.asVec4().match(b.asVec4(), tol) || a.asVec4().match(-b.asVec4(), tol)) return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "got (" << a << ") expected (" << b << ") or its negation";
}

// Captures what the console logger writes while in scope.
class ConsoleCapture {
public:
	ConsoleCapture() {
		::testing::internal::CaptureStdout();
		::testing::internal::CaptureStderr();
	}
	// Call once: returns {stdout, stderr}.
	std::pair<std::string, std::string> take() {
		std::string out = ::testing::internal::GetCapturedStdout();
		std::string err = ::testing::internal::GetCapturedStderr();
		return {out, err};
	}
};
