// A world whose broadphase is full: every further body is refused, with one line naming the first
// refused each time the world fills, stays out of the world (no ray hits it, no joint holds it) and is freed by its wrapper alone, in any
// order of teardown; a freed place takes a body again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "ofMesh.h"
#include "ofxBulletBox.h"
#include "ofxBulletCapsule.h"
#include "ofxBulletJoint.h"
#include "ofxBulletSphere.h"
#include "ofxBulletTriMeshShape.h"

namespace {

int linesWith(const std::string& log, const std::string& part) {
	int n = 0;
	for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
	return n;
}

// One place freed and taken again: the world had room, and is full once more.
void refill(btDiscreteDynamicsWorld* world, std::vector<std::unique_ptr<ofxBulletSphere>>& filling) {
	filling.pop_back();
	auto s = std::make_unique<ofxBulletSphere>();
	s->create(world, ofVec3f(0, 50, 0), 0, 0.1f);
	s->add();
	ASSERT_TRUE(s->bAdded);
	filling.push_back(std::move(s));
}

} // namespace

TEST(PhysicsRoom, AFullWorldRefusesEveryFurtherBodyWithOneLineEachTimeItFillsAndGoesOn) {
	testing::internal::CaptureStdout();
	{
		ofxBulletWorldRigid standard;
		standard.setup();
		EXPECT_EQ(ofxBulletDynamicsWorld::room(standard.world), 16384); // the size the world is built with
	}
	// The same world with room for 64 objects, filled quickly: the rules do not depend on the size.
	constexpr int kRoom = 64;
	auto physics = std::make_unique<ofxBulletWorldRigid>();
	physics->setup(kRoom);
	btDiscreteDynamicsWorld* world = physics->world;
	ASSERT_EQ(ofxBulletDynamicsWorld::room(world), kRoom);
	std::vector<std::unique_ptr<ofxBulletSphere>> filling;
	for (int i = 0; i < kRoom; ++i) {
		auto s = std::make_unique<ofxBulletSphere>();
		s->create(world, ofVec3f(float(i), 50, 0), 0, 0.1f);
		s->add();
		filling.push_back(std::move(s));
	}
	testing::internal::GetCapturedStdout();
	ASSERT_EQ(world->getNumCollisionObjects(), kRoom);
	EXPECT_FALSE(ofxBulletDynamicsWorld::hasRoom(world));

	ofMesh mesh;
	mesh.setMode(OF_PRIMITIVE_TRIANGLES);
	mesh.addVertices({ofVec3f(-1, 0, -1), ofVec3f(1, 0, -1), ofVec3f(0, 0, 1)});
	mesh.addIndices({0, 1, 2});
	auto sphere = std::make_unique<ofxBulletSphere>();
	auto box = std::make_unique<ofxBulletBox>();
	auto capsule = std::make_unique<ofxBulletCapsule>();
	auto chunk = std::make_unique<ofxBulletTriMeshShape>();
	sphere->create(world, ofVec3f(0, 0, -20), 1, 1);
	box->create(world, ofVec3f(0, 0, -20), 1, 1, 1, 1);
	capsule->create(world, ofVec3f(0, 0, -20), 0, 0.4f, 0.7f);
	chunk->create(world, mesh, ofVec3f(0, 0, -20), 0, ofVec3f(), ofVec3f());
	struct Case {
		const char* name;
		ofxBulletBaseShape* shape;
	};
	const Case cases[] = {{"ofxBulletSphere", sphere.get()},
	                      {"ofxBulletBox", box.get()},
	                      {"ofxBulletCapsule", capsule.get()},
	                      {"ofxBulletTriMeshShape", chunk.get()}};
	// Each fill: the first refusal says so in one line naming the wrapper, the later ones are quiet.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		testing::internal::CaptureStdout();
		refill(world, filling);
		c.shape->add();
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(linesWith(out, "\n"), 1) << out;
		EXPECT_EQ(linesWith(out, std::string(c.name) + " :: add : the world has no room for another body (64 in it)"),
		          1)
		        << out;
		EXPECT_FALSE(c.shape->bAdded);
		EXPECT_EQ(c.shape->getRigidBody()->getBroadphaseHandle(), nullptr);
	}
	testing::internal::CaptureStdout();
	for (const Case& c : cases) c.shape->add();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	for (const Case& c : cases) EXPECT_FALSE(c.shape->bAdded) << c.name;
	EXPECT_EQ(world->getNumCollisionObjects(), kRoom);

	// A body given to the world directly is refused as well, with the world's own line.
	btSphereShape rawShape(1);
	btRigidBody raw(0, nullptr, &rawShape);
	testing::internal::CaptureStdout();
	refill(world, filling);
	world->addRigidBody(&raw);
	world->addCollisionObject(&raw);
	refill(world, filling);
	world->addCollisionObject(&raw);
	world->addRigidBody(&raw);
	const std::string rawOut = testing::internal::GetCapturedStdout();
	EXPECT_EQ(linesWith(rawOut, "\n"), 2) << rawOut;
	EXPECT_EQ(linesWith(rawOut, "ofxBulletWorldRigid :: addRigidBody : no room for another SPHERE"), 1) << rawOut;
	EXPECT_EQ(linesWith(rawOut, "ofxBulletWorldRigid :: addCollisionObject : no room for another SPHERE"), 1) << rawOut;
	EXPECT_EQ(world->getNumCollisionObjects(), kRoom);

	// Refused bodies are not there for rays, for the step or for a joint.
	EXPECT_FALSE(physics->raycastTest(ofVec3f(0, 0, -30), ofVec3f(0, 0, -10), -1).hit);
	physics->update(1.0f / 60, 6);
	EXPECT_EQ(sphere->getPosition(), ofVec3f(0, 0, -20));
	ofxBulletJoint joint;
	joint.create(world, sphere.get(), ofVec3f(0, 1, -20));
	testing::internal::CaptureStderr();
	joint.add();
	const std::string jointErr = testing::internal::GetCapturedStderr();
	EXPECT_EQ(linesWith(jointErr, "ofxBulletJoint :: add : its body is not in the world"), 1) << jointErr;
	EXPECT_FALSE(joint.bAdded);
	EXPECT_EQ(world->getNumConstraints(), 0);

	// A freed place takes the next body.
	filling.pop_back();
	testing::internal::CaptureStdout();
	box->add();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_TRUE(box->bAdded);
	EXPECT_TRUE(physics->raycastTest(ofVec3f(0, 0, -30), ofVec3f(0, 0, -10), -1).hit);

	// Refused wrappers outlive the world and free their own bodies (the sanitizers check).
	testing::internal::CaptureStdout();
	sphere.reset();
	physics.reset();
	testing::internal::GetCapturedStdout();
}
