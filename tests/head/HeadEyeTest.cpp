// The pop-out eye on its own: its chain, lasers, tube and teardown, in a physics world without
// a model (the eye's player stays empty).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ExpectNear.h"
#include "AppPhysicsWorld.h"
#include "HeadEye.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

namespace {

using kelvory_test::finite;

class HeadEyeTest : public ::testing::Test {
protected:
	void SetUp() override {
		ofSetElapsedTimeSource([this] { return micros; });
		world = AppPhysicsWorld::create();
		eye = std::make_unique<HeadEye>();
		eye->setup(world);
		eye->setBasePos(socket);
	}
	void TearDown() override {
		testing::internal::CaptureStdout();
		eye.reset();
		world.reset();
		testing::internal::GetCapturedStdout();
		ofSetElapsedTimeSource({});
	}
	int bodies() const { return world->world->getNumCollisionObjects(); }
	int constraints() const { return world->world->getNumConstraints(); }
	void popOut(ofVec3f direction = ofVec3f(0, 0, -1)) {
		testing::internal::CaptureStdout();
		eye->popOut(direction);
		testing::internal::GetCapturedStdout();
	}
	// One frame as the head drives the eye, after the application's physics step.
	void frame(float dt = 1 / 60.0f) {
		micros += static_cast<uint64_t>(dt * 1e6);
		world->update(dt, 6);
		eye->update(dt);
		eye->setBasePos(socket);
		eye->lateUpdate(dt);
	}
	float now() const { return micros / 1e6f; }

	uint64_t micros = 10'000'000;
	ofVec3f socket{30, 40, 50};
	std::shared_ptr<ofxBulletWorldRigid> world;
	std::unique_ptr<HeadEye> eye;
};

} // namespace

TEST_F(HeadEyeTest, ChainHangsFromTheSocketWithAHeavyEyeAtItsEnd) {
	popOut(ofVec3f(0, 0, -3));
	ASSERT_EQ(eye->spheres.size(), 6u);
	ASSERT_EQ(eye->joints.size(), 6u);
	struct Link {
		float distance, radius, mass;
	};
	const Link links[] = {{6, 4, 0.01f},  {12, 4, 0.01f}, {18, 4, 0.01f},
	                      {24, 4, 0.01f}, {30, 4, 0.01f}, {45, 10, 0.15f}};
	for (int i = 0; i < 6; ++i) {
		SCOPED_TRACE(i);
		ofxBulletSphere& s = *eye->spheres[i];
		EXPECT_NEAR(s.getPosition().distance(socket + ofVec3f(0, 0, -links[i].distance)), 0, 1e-3);
		EXPECT_NEAR(s.getRadius(), links[i].radius, 1e-4);
		EXPECT_NEAR(1 / s.getRigidBody()->getInvMass(), links[i].mass, 1e-5);
		// Each joint pins its sphere at the socket or at the sphere before it.
		ofVec3f pivot = i == 0 ? socket : eye->spheres[i - 1]->getPosition();
		EXPECT_NEAR(eye->joints[i]->pivot.distance(pivot), 0, 1e-3);
	}
	EXPECT_TRUE(eye->bPopped);
	EXPECT_EQ(bodies(), 6);
	EXPECT_EQ(constraints(), 6);
}

TEST_F(HeadEyeTest, PoppingTwiceBuildsOneChain) {
	popOut();
	popOut();
	EXPECT_EQ(eye->spheres.size(), 6u);
	EXPECT_EQ(bodies(), 6);
	EXPECT_EQ(constraints(), 6);
}

// The eye's local +Z follows the pop-out direction; along the up vector and at zero length the
// orientation must still be finite, or NaN reaches the physics world.
TEST_F(HeadEyeTest, PopOutOrientationIsFiniteForEveryDirection) {
	const ofVec3f directions[] = {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, -5, 0}, {0, 0, 0}, {0.3f, -2, 0.1f}};
	for (const ofVec3f& d : directions) {
		SCOPED_TRACE(::testing::Message() << d);
		ofQuaternion q = HeadEye::orientationAlong(d);
		ofVec3f z = q * ofVec3f(0, 0, 1);
		ASSERT_TRUE(finite(z));
		EXPECT_NEAR(q.length(), 1, 1e-4);
		if (d.length() > 0) {
			EXPECT_NEAR(z.distance(d.getNormalized()), 0, 1e-4);
		}
	}
	// Straight up through the physics world: every sphere stays finite.
	popOut(ofVec3f(0, 1, 0));
	for (int i = 0; i < 60; ++i) frame();
	for (auto& s : eye->spheres) EXPECT_TRUE(finite(s->getPosition()));
}

TEST_F(HeadEyeTest, LaserBeforePopOutDoesNothing) {
	eye->laser();
	frame();
	EXPECT_EQ(eye->lastLaserTime, -1000.0f);
	EXPECT_EQ(eye->laserAmt, 0.0f);
	// Seated: the eye's player follows the socket.
	EXPECT_EQ(eye->manager.getPosition(), socket);
}

// laserAmt over time after laser calls, with the recoil on the eye sphere.
TEST_F(HeadEyeTest, LaserBurstsFadeAndHoldWhileFiring) {
	popOut();
	frame();
	// No call yet: no burst although the duration starts at 2 s.
	EXPECT_EQ(eye->laserAmt, 0.0f);

	struct Step {
		float at; // seconds after the call
		float amount;
	};
	eye->laser();
	float start = now();
	const Step steps[] = {{0.05f, 1}, {0.13f, 1}, {0.2f, 0.5f}, {0.3f, 0}};
	for (const Step& s : steps) {
		while (now() - start < s.at - 1e-4f) frame();
		SCOPED_TRACE(s.at);
		EXPECT_NEAR(eye->laserAmt, s.amount, 0.12f);
	}

	// Held: a call every frame keeps full strength and full recoil.
	for (int i = 0; i < 30; ++i) {
		eye->laser();
		frame();
		EXPECT_EQ(eye->laserAmt, 1.0f);
	}
	EXPECT_NEAR(eye->laserDir.length(), 1, 1e-4);
	eye->laser();
	micros += 16666;
	eye->spheres.back()->getRigidBody()->clearForces();
	eye->update(1 / 60.0f);
	btVector3 force = eye->spheres.back()->getRigidBody()->getTotalForce();
	ofVec3f expected = eye->laserDir * -400.0f + ofVec3f(0, -3, 0);
	EXPECT_NEAR(force.x(), expected.x, 1e-2);
	EXPECT_NEAR(force.y(), expected.y, 1e-2);
	EXPECT_NEAR(force.z(), expected.z, 1e-2);
}

TEST_F(HeadEyeTest, TubeIsThickestAtTheSocketAndPivotsFollowIt) {
	popOut();
	for (int i = 0; i < 30; ++i) frame();
	const std::vector<ofVec3f>& v = eye->tubeMesh.getVertices();
	ASSERT_EQ(v.size(), 120u * 9u);
	EXPECT_EQ(eye->tubeMesh.getMode(), OF_PRIMITIVE_TRIANGLE_STRIP);
	// The first ring circles the socket at radius 11; the last is almost a point.
	for (int j = 0; j < 9; ++j) EXPECT_NEAR(v[j].distance(socket), 11, 0.05f);
	ofVec3f lastCentre = eye->path.getVertices().back();
	for (size_t j = v.size() - 9; j < v.size(); ++j) EXPECT_LT(v[j].distance(lastCentre), 0.05f);

	// Moving the socket moves only the pivots; the eye's player stays reset and tilted.
	ofVec3f before = eye->manager.getPosition();
	socket += ofVec3f(5, 0, 0);
	eye->setBasePos(socket);
	EXPECT_EQ(eye->joints[0]->pivot, socket);
	EXPECT_EQ(eye->manager.getPosition(), before);
	EXPECT_NEAR(eye->joints[5]->pivot.distance(eye->spheres[4]->getPosition()), 0, 1e-4);
}

// The joints must leave the world before the spheres they hold; the world then has nothing of
// the eye left.
TEST_F(HeadEyeTest, DestroyingAPoppedEyeReturnsTheWorldsCounts) {
	popOut();
	for (int i = 0; i < 10; ++i) frame();
	ASSERT_EQ(bodies(), 6);
	testing::internal::CaptureStdout();
	eye.reset();
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(bodies(), 0);
	EXPECT_EQ(constraints(), 0);
	world->update(1 / 60.0f, 6);
}
