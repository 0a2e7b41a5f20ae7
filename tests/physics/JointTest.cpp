#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "AppPhysicsWorld.h"
#include "Quietly.h"
#include "PhysicsFixture.h"
#include "ofxBulletJoint.h"
#include "ofxBulletSphere.h"

namespace {

// Where a point given in the body's own frame is now.
ofVec3f worldPointOf(ofxBulletBaseShape& shape, const btVector3& local) {
	return ofxBulletToOf(shape.getRigidBody()->getWorldTransform() * local);
}

} // namespace

class JointTest : public PhysicsTest {
protected:
	void SetUp() override {
		// The program's world: an eye swings under its gravity.
		kelvory_test::quietly([this] { physics = AppPhysicsWorld::create(); });
		// An eye-sized link hanging 2 units below the pivot, pushed sideways so that it swings.
		sphere.create(dyn(), ofVec3f(0, -2, 0), 0.15f, 1);
		sphere.setDamping(0.75f, 0.9f);
		sphere.add();
		joint->create(dyn(), &sphere, ofVec3f(0, 0, 0));
		joint->add();
		sphere.getRigidBody()->setLinearVelocity(btVector3(6, 0, 0));
	}
	void TearDown() override {
		testing::internal::CaptureStdout();
		joint.reset();
		testing::internal::GetCapturedStdout();
		sphere.remove();
		PhysicsTest::TearDown();
	}

	// The body's point that lay at the pivot when the joint was made.
	const btVector3 pinnedLocal{0, 2, 0};
	ofxBulletSphere sphere;
	std::unique_ptr<ofxBulletJoint> joint = std::make_unique<ofxBulletJoint>();
};

TEST_F(JointTest, BodySwingsAboutThePivotWithoutLeavingIt) {
	// The joint is soft (stop CFM 0.8): the pinned point gives a little while the body swings and
	// settles back at the pivot. A free body would have fallen some 60 units by the end.
	float maxDrift = 0;
	float maxSwing = 0;
	float maxTurn = 0;
	for (int frame = 0; frame < 180; ++frame) {
		stepFrames(1);
		maxDrift = std::max(maxDrift, worldPointOf(sphere, pinnedLocal).length());
		maxSwing = std::max(maxSwing, sphere.getPosition().x);
		maxTurn = std::max(maxTurn, sphere.getRotationAngle());
	}
	EXPECT_LT(maxDrift, 0.5f);
	EXPECT_LT(worldPointOf(sphere, pinnedLocal).length(), 0.15f);
	EXPECT_GT(maxSwing, 0.5f) << "the body must swing, not be held rigidly";
	EXPECT_GT(maxTurn, 0.2f) << "the body turns about the pivot";
	EXPECT_NEAR(sphere.getPosition().distance(ofVec3f(0, 0, 0)), 2, 0.15f);
	EXPECT_EQ(joint->pivot, ofVec3f(0, 0, 0));
	EXPECT_EQ(dyn()->getNumConstraints(), 1);
}

TEST_F(JointTest, BodyFollowsAMovedPivot) {
	stepFrames(30);
	const btTransform before = sphere.getRigidBody()->getWorldTransform();
	joint->updatePivotPos(ofVec3f(5, 1, -2), 6);
	EXPECT_EQ(joint->pivot, ofVec3f(5, 1, -2));
	EXPECT_TRUE(sphere.getRigidBody()->getWorldTransform() == before) << "the call itself moves nothing";

	stepFrames(180);
	expectNear(worldPointOf(sphere, pinnedLocal), ofVec3f(5, 1, -2), 0.15f);
	EXPECT_NEAR(sphere.getPosition().distance(ofVec3f(5, 1, -2)), 2, 0.15f);
}

TEST_F(JointTest, PinnedBodyNeverSleeps) {
	sphere.getRigidBody()->setLinearVelocity(btVector3(0, 0, 0));
	stepFrames(300); // five seconds at rest, well past Bullet's two-second sleep time
	EXPECT_EQ(sphere.getRigidBody()->getActivationState(), DISABLE_DEACTIVATION);
	EXPECT_TRUE(sphere.getRigidBody()->isActive());
}

TEST_F(PhysicsTest, JointMisuseOnlyLogs) {
	ofxBulletJoint joint;
	testing::internal::CaptureStderr();
	joint.updatePivotPos(ofVec3f(1, 2, 3), 1);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("ofxBulletJoint :: updatePivotPos : must call create() first"), std::string::npos) << err;
	EXPECT_EQ(joint.pivot, ofVec3f(0, 0, 0));

	// A shape that was never created has no body to pin.
	ofxBulletSphere uncreated;
	testing::internal::CaptureStdout();
	joint.create(dyn(), &uncreated, ofVec3f(0, 0, 0));
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("ofxBulletBaseShape :: must call create() first"), std::string::npos) << out;
	EXPECT_FALSE(joint.bCreated);
	testing::internal::CaptureStderr();
	joint.add();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(dyn()->getNumConstraints(), 0);

	testing::internal::CaptureStdout();
	{ ofxBulletJoint neverCreated; }
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "ofxBulletJoint :: remove : \n");
}
