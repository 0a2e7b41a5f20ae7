#pragma once
// A set-up physics world for the tests, with a few helpers.

#include <gtest/gtest.h>

#include <memory>

#include "ExpectNear.h"
#include "ofxBulletConversions.h"
#include "ofxBulletWorldRigid.h"

class PhysicsTest : public ::testing::Test {
protected:
	void SetUp() override {
		testing::internal::CaptureStdout(); // keep the world's teardown lines out of the report
		physics = std::make_shared<ofxBulletWorldRigid>();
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

	std::shared_ptr<ofxBulletWorldRigid> physics;
};

using kelvory_test::expectNear;
