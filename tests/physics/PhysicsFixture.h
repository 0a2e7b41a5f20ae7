#pragma once
// A set-up physics world for the tests, with a few helpers.

#include <gtest/gtest.h>

#include <memory>

#include "ofxBulletConversions.h"
#include "ofxBulletWorldRigid.h"

class PhysicsTest : public ::testing::Test {
protected:
	void SetUp() override {
		testing::internal::CaptureStdout(); // keep the world's teardown lines out of the report
		physics = std::make_unique<ofxBulletWorldRigid>();
		physics->setup();
		testing::internal::GetCapturedStdout();
	}

	void TearDown() override {
		testing::internal::CaptureStdout();
		physics.reset();
		testing::internal::GetCapturedStdout();
	}

	btDiscreteDynamicsWorld* dyn() { return physics->world; }

	void stepFrames(int frames) {
		for (int i = 0; i < frames; ++i) physics->update(1.0f / 60, 6);
	}

	std::unique_ptr<ofxBulletWorldRigid> physics;
};

inline void ExpectNear(const ofVec3f& actual, const ofVec3f& expected, float tol) {
	EXPECT_NEAR(actual.x, expected.x, tol);
	EXPECT_NEAR(actual.y, expected.y, tol);
	EXPECT_NEAR(actual.z, expected.z, tol);
}
