/*
 * Tests for ofxBulletWorldRigid: stepping and gravity, ray tests, collision events, mouse picking
 * and teardown. Most tests use the world that the PhysicsTest fixture provides through physics and
 * dyn(). The stepping tests build their own world so that each case starts from rest. A free
 * sphere with no damping works as a clock: its y velocity divided by 9.8/60 gives the number of
 * fixed 1/60 s steps an update ran. Ray results are checked field by field, including the all-zero
 * result a miss returns. Collision events are gathered by listeners, which are removed before
 * their bodies go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "ofxBulletBox.h"
#include "ofxBulletSphere.h"

namespace {

// A free body that nothing damps, so its velocity tells how much simulated time has passed.
std::unique_ptr<ofxBulletSphere> makeFreeSphere(btDiscreteDynamicsWorld* world, ofVec3f at) {
	auto sphere = std::make_unique<ofxBulletSphere>();
	sphere->create(world, at, 1, 0.5f);
	// This zeroes the 0.25 linear damping that create sets, so the velocity grows only with
	// gravity.
	sphere->setDamping(0, 0);
	sphere->add();
	return sphere;
}

} // namespace

TEST_F(PhysicsTest, FreshWorldPullsTowardPositiveY) {
	auto sphere = makeFreeSphere(dyn(), ofVec3f(0, 0, 0));
	// The fresh world pulls along +y. One 1/60 s step gives a velocity of 9.8 / 60, about 0.163.
	physics->update(1.0f / 60, 6);
	EXPECT_NEAR(sphere->getRigidBody()->getLinearVelocity().y(), 9.8f / 60, 1e-4f);

	physics->setGravity(ofVec3f(0, -29.8f, 0));
	physics->update(1.0f / 60, 6);
	// The new gravity adds -29.8 / 60 to the earlier 9.8 / 60, giving (9.8 - 29.8) / 60, about
	// -0.333.
	EXPECT_NEAR(sphere->getRigidBody()->getLinearVelocity().y(), (9.8f - 29.8f) / 60, 1e-4f);
}

TEST(PhysicsStep, RunsFixedSixtiethStepsUpToTheLimit) {
	struct Case {
		float timeStep;
		int maxSubSteps;
		int expectedSteps;
	};
	// For example, a 1 s frame with a limit of 6 runs 6 steps, so the velocity is 9.8 * 6 / 60 =
	// 0.98. With a limit of 1, the same frame runs a single step. The extra 1e-4 in the third case
	// keeps 3/60 from truncating to two steps in float.
	const Case cases[] = {
	        {1.0f, 6, 6}, // a long frame is cut to six steps
	        {1.0f / 60, 6, 1},
	        {3.0f / 60 + 1e-4f, 6, 3},
	        {1.0f, 1, 1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "update(" << c.timeStep << ", " << c.maxSubSteps << ")");
		// Whatever the local world prints while it is set up and torn down is captured and thrown
		// away.
		testing::internal::CaptureStdout();
		{
			ofxBulletWorldRigid physics;
			physics.setup();
			auto sphere = makeFreeSphere(physics.world, ofVec3f(0, 0, 0));
			physics.update(c.timeStep, c.maxSubSteps);
			EXPECT_NEAR(sphere->getRigidBody()->getLinearVelocity().y(), 9.8f * c.expectedSteps / 60, 1e-4f);
		}
		testing::internal::GetCapturedStdout();
	}
}

// Without setup(), only update and setGravity print the warning. The ray test and drawDebug stay
// silent, and world stays null.
TEST(PhysicsStep, UpdateAndGravityWithoutSetupOnlyWarn) {
	testing::internal::CaptureStdout();
	{
		ofxBulletWorldRigid bare;
		bare.update(1.0f / 60, 6);
		bare.setGravity(ofVec3f(0, -1, 0));
		// The ray test and the debug view have nothing to look at, and say nothing.
		EXPECT_FALSE(bare.raycastTest(ofVec3f(0, 0, 0), ofVec3f(0, 0, 1), -1).hit);
		bare.drawDebug();
		EXPECT_EQ(bare.world, nullptr);
	}
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string line = "The world is not set, trying calling the init function first.";
	size_t lines = 0;
	// Each search restarts one byte after the previous match, so every occurrence is counted once.
	for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++lines;
	EXPECT_EQ(lines, 2u) << out; // update and setGravity only
}

// Two static 2 x 2 x 2 boxes lie on the z axis. Their faces are at z = 4 and 6 for near, and at z
// = 9 and 11 for far.
class RayTest : public PhysicsTest {
protected:
	void SetUp() override {
		PhysicsTest::SetUp();
		near.create(dyn(), ofVec3f(0, 0, 5), 0, 2, 2, 2);
		near.add();
		far.create(dyn(), ofVec3f(0, 0, 10), 0, 2, 2, 2);
		far.add();
	}
	void TearDown() override {
		near.remove();
		far.remove();
		PhysicsTest::TearDown();
	}
	ofxBulletBox near, far;
};

TEST_F(RayTest, NearestBodyWinsFromEitherSide) {
	// Going toward +z, the ray meets near's face at z = 4, which is (0, 0, -1) in near's frame. On
	// a hit, rayEnd is the ray's end and reserved stays zero.
	ofxBulletRaycastResult r = physics->raycastTest(ofVec3f(0, 0, 0), ofVec3f(0, 0, 20), -1);
	ASSERT_TRUE(r.hit);
	EXPECT_EQ(r.body, near.getRigidBody());
	EXPECT_EQ(r.userData, near.getData());
	expectNear(r.hitPointWorld, ofVec3f(0, 0, 4), 1e-4f);
	expectNear(r.hitPointLocal, ofVec3f(0, 0, -1), 1e-4f);
	EXPECT_EQ(r.rayEnd, ofVec3f(0, 0, 20));
	EXPECT_EQ(r.reserved, ofVec3f(0, 0, 0));

	// Going the other way, the first face met is far's at z = 11.
	r = physics->raycastTest(ofVec3f(0, 0, 20), ofVec3f(0, 0, 0), -1);
	ASSERT_TRUE(r.hit);
	EXPECT_EQ(r.body, far.getRigidBody());
	expectNear(r.hitPointWorld, ofVec3f(0, 0, 11), 1e-4f);
}

TEST_F(RayTest, MissAndMaskedRaysReturnAnEmptyResult) {
	struct Case {
		const char* name;
		ofVec3f from, to;
		short mask;
	};
	const Case cases[] = {
	        {"miss", ofVec3f(5, 0, 0), ofVec3f(5, 0, 20), -1},
	        {"mask 0", ofVec3f(0, 0, 0), ofVec3f(0, 0, 20), 0},
	        // Static bodies sit in Bullet's static group (2); a mask of the default group alone skips them.
	        {"other group", ofVec3f(0, 0, 0), ofVec3f(0, 0, 20), 1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const ofxBulletRaycastResult r = physics->raycastTest(c.from, c.to, c.mask);
		EXPECT_FALSE(r.hit);
		EXPECT_EQ(r.body, nullptr);
		EXPECT_EQ(r.userData, nullptr);
		// A miss leaves rayEnd at zero too, unlike a hit.
		EXPECT_EQ(r.rayEnd, ofVec3f(0, 0, 0));
		EXPECT_EQ(r.hitPointWorld, ofVec3f(0, 0, 0));
		EXPECT_EQ(r.hitPointLocal, ofVec3f(0, 0, 0));
	}
	// The static group's bit lets the same ray through to the boxes.
	EXPECT_TRUE(physics->raycastTest(ofVec3f(0, 0, 0), ofVec3f(0, 0, 20), 2).hit);
}

TEST_F(PhysicsTest, HitPointLocalIsInTheFrameOfAMovedAndTurnedBody) {
	ofxBulletBox box;
	box.create(dyn(), ofVec3f(0, 0, 0), 0, 2, 4, 6);
	box.add();
	// Turned 90 degrees about y and moved to (3, 1, 0): its local +z face now faces +x.
	const btTransform pose(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI), btVector3(3, 1, 0));
	// Both the body's transform and its motion state are set. Then the bounds are updated so the
	// ray sees the moved box without a step.
	box.getRigidBody()->setCenterOfMassTransform(pose);
	box.getRigidBody()->getMotionState()->setWorldTransform(pose);
	dyn()->updateAabbs();

	const ofxBulletRaycastResult r = physics->raycastTest(ofVec3f(20, 1.5f, 0.5f), ofVec3f(0, 1.5f, 0.5f), -1);
	ASSERT_TRUE(r.hit);
	expectNear(r.hitPointWorld, ofVec3f(6, 1.5f, 0.5f), 1e-4f);
	// World (6, 1.5, 0.5) is (3, 0.5, 0.5) from the centre; undoing the turn gives (-0.5, 0.5, 3).
	expectNear(r.hitPointLocal, ofVec3f(-0.5f, 0.5f, 3), 1e-4f);
	box.remove();
}

// A plain collision object at z = 3 is nearer than the box from the origin, and that nearest hit
// is reported as no hit. From z = 20, the box's face at z = 9 comes first.
TEST_F(PhysicsTest, ClosestObjectThatIsNotARigidBodyHidesBodiesBehindIt) {
	btCollisionObject ghost;
	btSphereShape ghostShape(1);
	ghost.setCollisionShape(&ghostShape);
	ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 3)));
	dyn()->addCollisionObject(&ghost);
	ofxBulletBox box;
	box.create(dyn(), ofVec3f(0, 0, 8), 0, 2, 2, 2);
	box.add();

	EXPECT_FALSE(physics->raycastTest(ofVec3f(0, 0, 0), ofVec3f(0, 0, 20), -1).hit);
	EXPECT_TRUE(physics->raycastTest(ofVec3f(0, 0, 20), ofVec3f(0, 0, 0), -1).hit);

	dyn()->removeCollisionObject(&ghost);
	box.remove();
}

TEST_F(PhysicsTest, ScreenRayWithoutCameraLogsAndReturnsEmpty) {
	testing::internal::CaptureStderr();
	// The overload that takes screen coordinates needs a camera, and without one it returns the
	// empty result.
	const ofxBulletRaycastResult r = physics->raycastTest(100.0f, 100.0f, -1);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("ofxBulletWorldRigid :: raycastTest : must set the camera first!!"), std::string::npos) << err;
	EXPECT_FALSE(r.hit);
	EXPECT_EQ(r.body, nullptr);
	EXPECT_EQ(r.rayEnd, ofVec3f(0, 0, 0));
}

// The ground is static with its top at y = 0.5. The falling 1 x 1 x 1 box starts at y = 0.9, so
// its bottom at y = 0.4 is already 0.1 into the ground.
class CollisionEventTest : public PhysicsTest {
protected:
	void SetUp() override {
		PhysicsTest::SetUp();
		physics->setGravity(ofVec3f(0, -9.8f, 0));
		ofAddListener(physics->collisionEvent, this, &CollisionEventTest::onCollision);
		ground.create(dyn(), ofVec3f(0, 0, 0), 0, 10, 1, 10);
		ground.add();
		// Sinking into the ground, so the manifold has penetrating contacts right away.
		falling.create(dyn(), ofVec3f(0, 0.9f, 0), 1, 1, 1, 1);
		falling.add();
	}
	void TearDown() override {
		ofRemoveListener(physics->collisionEvent, this, &CollisionEventTest::onCollision);
		falling.remove();
		ground.remove();
		PhysicsTest::TearDown();
	}
	void onCollision(ofxBulletCollisionData& data) { events.push_back(data); }

	ofxBulletBox ground, falling;
	std::vector<ofxBulletCollisionData> events;
};

TEST_F(CollisionEventTest, ContactRaisesOneRecordPerManifoldWhileOn) {
	physics->bCollisionEvents = true;
	physics->update(1.0f / 60, 6);
	ASSERT_EQ(events.size(), 1u);
	const ofxBulletCollisionData& d = events[0];
	// One manifold gives one record. Its point lists have equal lengths and can be shorter than
	// contactCount.
	EXPECT_GT(d.contactCount, 0);
	const bool fallingIsA = d.bodyA == falling.getRigidBody();
	EXPECT_EQ(fallingIsA ? d.bodyB : d.bodyA, ground.getRigidBody());
	EXPECT_EQ(d.userDataA, fallingIsA ? falling.getData() : ground.getData());
	EXPECT_EQ(d.userDataB, fallingIsA ? ground.getData() : falling.getData());
	ASSERT_FALSE(d.pointsOnA.empty());
	EXPECT_EQ(d.pointsOnA.size(), d.pointsOnB.size());
	EXPECT_EQ(d.pointsOnA.size(), d.normalsOnB.size());
	EXPECT_LE(d.pointsOnA.size(), static_cast<size_t>(d.contactCount));
	// Points on B lie on the ground near y = 0.5 when the falling box is A, and on the box's
	// bottom near y = 0.4 otherwise. The 0.11 tolerance covers that 0.1 of overlap.
	for (const ofVec3f& p : d.pointsOnB) EXPECT_NEAR(p.y, fallingIsA ? 0.5f : 0.4f, 0.11f);
}

TEST_F(CollisionEventTest, NothingIsRaisedWhileOff) {
	physics->bCollisionEvents = true;
	// disableCollisionEvents must win over the flag that was set just before it.
	physics->disableCollisionEvents();
	stepFrames(3);
	EXPECT_TRUE(events.empty());
}

TEST_F(PhysicsTest, TouchingWithoutPenetrationStillCountsAndOverlapWithoutContactDoesNot) {
	struct Collector {
		std::vector<ofxBulletCollisionData> events;
		void on(ofxBulletCollisionData& d) { events.push_back(d); }
	} collector;
	const auto& events = collector.events;
	ofAddListener(physics->collisionEvent, &collector, &Collector::on);
	// With zero gravity, the spheres stay where they were put for the step.
	physics->setGravity(ofVec3f(0, 0, 0));
	physics->bCollisionEvents = true;

	ofxBulletBox ground;
	ground.create(dyn(), ofVec3f(0, 0, 0), 0, 20, 1, 20);
	ground.add();
	// Both spheres' bounds overlap the ground's; only the first is within contact distance of it.
	ofxBulletSphere touching, hovering;
	// The sphere's bottom is at 1.005 - 0.5 = 0.505, a gap of 0.005 above the ground's top at 0.5.
	// The hovering sphere's gap is 0.03.
	touching.create(dyn(), ofVec3f(-3, 1.005f, 0), 1, 0.5f);
	touching.add();
	hovering.create(dyn(), ofVec3f(3, 1.03f, 0), 1, 0.5f);
	hovering.add();
	physics->update(1.0f / 60, 6);

	// Both pairs get a manifold, but only the touching pair's manifold raises an event.
	EXPECT_EQ(physics->dispatcher->getNumManifolds(), 2);
	ASSERT_EQ(events.size(), 1u);
	const ofxBulletCollisionData& d = events[0];
	EXPECT_TRUE(d.bodyA == touching.getRigidBody() || d.bodyB == touching.getRigidBody());
	EXPECT_GT(d.contactCount, 0);
	// The contact does not penetrate, so the record has a contact count but no listed points or
	// normals.
	EXPECT_TRUE(d.pointsOnA.empty());
	EXPECT_TRUE(d.pointsOnB.empty());
	EXPECT_TRUE(d.normalsOnB.empty());

	ofRemoveListener(physics->collisionEvent, &collector, &Collector::on);
	touching.remove();
	hovering.remove();
	ground.remove();
}

TEST_F(PhysicsTest, MousePressRayTestsOnlyWhilePickingIsOn) {
	// Without a camera a ray test logs its error line, which shows whether one ran.
	ofMouseEventArgs press(ofMouseEventArgs::Pressed, 10, 10, 0);
	testing::internal::CaptureStderr();
	ofNotifyEvent(ofEvents().mousePressed, press);
	// Picking is off, so no ray test runs and nothing reaches stderr.
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	physics->bMousePickEvents = true;
	testing::internal::CaptureStderr();
	ofNotifyEvent(ofEvents().mousePressed, press);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("must set the camera first!!"), std::string::npos);
}

TEST_F(PhysicsTest, DestroyReportsAndDeletesWhatIsStillInTheWorld) {
	// Bodies and a constraint handed to the world without wrappers: the world owns them at teardown.
	btSphereShape shape(1);
	std::vector<btRigidBody*> bodies;
	for (int i = 0; i < 2; ++i) {
		btRigidBody::btRigidBodyConstructionInfo info(1, new btDefaultMotionState(), &shape);
		bodies.push_back(new btRigidBody(info));
		dyn()->addRigidBody(bodies.back());
	}
	// The constraint is handed to the world with nothing else keeping it, so destroy must free it
	// with the bodies.
	dyn()->addConstraint(new btPoint2PointConstraint(*bodies[0], *bodies[1], btVector3(0, 1, 0), btVector3(0, -1, 0)));

	testing::internal::CaptureStdout();
	physics->destroy();
	const std::string out = testing::internal::GetCapturedStdout();
	// destroy logs the constraint and collision object counts it found before freeing them. It
	// then sets world, broadphase and solver to null.
	EXPECT_NE(out.find("ofxBulletWorldRigid :: destroy : destroy() \n"), std::string::npos) << out;
	EXPECT_NE(out.find("ofxBulletWorldRigid :: destroy : num constraints= 1\n"), std::string::npos) << out;
	EXPECT_NE(out.find("ofxBulletWorldRigid :: destroy : num collision objects= 2\n"), std::string::npos) << out;
	EXPECT_EQ(physics->world, nullptr);
	EXPECT_EQ(physics->broadphase, nullptr);
	EXPECT_EQ(physics->solver, nullptr);
	// Bodies, motion states and the constraint are gone (LeakSanitizer would see them otherwise);
	// the shape is still ours and is destroyed at the end of the test.

	// A destroyed world sets up again from scratch.
	physics->setup();
	ASSERT_NE(physics->world, nullptr);
	EXPECT_EQ(physics->world->getNumCollisionObjects(), 0);
}
