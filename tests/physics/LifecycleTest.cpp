// Creating, adding, removing and destroying wrappers in the orders the scenes use. The faults these
// guard against (a body freed before its joint, a shape freed while its body is in the world, a
// wrapper outliving the world) show as AddressSanitizer reports; the counts show what the world
// still holds.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppPhysicsWorld.h"
#include "Quietly.h"
#include "PhysicsFixture.h"
#include "ofxBulletBox.h"
#include "ofxBulletCapsule.h"
#include "ofxBulletJoint.h"
#include "ofxBulletSphere.h"
#include "ofxBulletTriMeshShape.h"

namespace {

// One of everything the scenes make: a jointed chain like an eye's, a word box, a kinematic
// capsule like a dog's and a ground chunk like the terrain's.
struct Props {
	std::vector<std::shared_ptr<ofxBulletJoint>> joints;
	std::vector<std::shared_ptr<ofxBulletSphere>> spheres;
	std::shared_ptr<ofxBulletBox> box;
	std::shared_ptr<ofxBulletCapsule> capsule;
	std::shared_ptr<ofxBulletTriMeshShape> ground;

	void build(btDiscreteDynamicsWorld* world) {
		ofVec3f p(0, 10, 0);
		for (int i = 0; i < 3; ++i) {
			const ofVec3f pivot = i == 0 ? p : spheres.back()->getPosition();
			p += ofVec3f(0, 0, 6);
			auto sphere = std::make_shared<ofxBulletSphere>();
			sphere->create(world, p, 0.01f, 4);
			sphere->setDamping(0.75f, 0.9f);
			sphere->add();
			spheres.push_back(sphere);
			auto joint = std::make_shared<ofxBulletJoint>();
			joint->create(world, sphere.get(), pivot);
			joint->add();
			joints.push_back(joint);
		}
		box = std::make_shared<ofxBulletBox>();
		box->create(world, ofVec3f(20, 5, 0), 0.1f, 1, 2, 1);
		box->add();
		capsule = std::make_shared<ofxBulletCapsule>();
		capsule->create(world, ofVec3f(-20, 1, 0), 0, 0.4f, 0.7f);
		capsule->add();
		capsule->enableKinematic();
		ofMesh mesh;
		for (ofVec3f v : {ofVec3f(-50, 0, -50), ofVec3f(50, 0, -50), ofVec3f(50, 0, 50), ofVec3f(-50, 0, 50)}) {
			mesh.addVertex(v);
		}
		for (ofIndexType i : {0, 2, 1, 0, 3, 2}) mesh.addIndex(i);
		ground = std::make_shared<ofxBulletTriMeshShape>();
		ground->create(world, mesh, ofVec3f(0, 0, 0), 0, ofVec3f(), ofVec3f());
		ground->add();
		ground->enableKinematic();
	}

	void dropBodies() {
		spheres.clear();
		box.reset();
		capsule.reset();
		ground.reset();
	}
};

using kelvory_test::quietly;

} // namespace

TEST(PhysicsLifecycle, EveryTeardownOrderLeavesNothingBehind) {
	struct Case {
		const char* name;
		// Drops the props; the world is destroyed afterwards.
		std::function<void(Props&, ofxBulletWorldRigid&)> teardown;
	};
	const Case cases[] = {
	        {"joints, then bodies",
	         [](Props& p, ofxBulletWorldRigid&) {
		         p.joints.clear();
		         p.dropBodies();
	         }},
	        {"bodies before their joints",
	         [](Props& p, ofxBulletWorldRigid& w) {
		         p.dropBodies();
		         EXPECT_EQ(w.world->getNumConstraints(), 0) << "a body leaving takes its joints out";
		         p.joints.front()->updatePivotPos(ofVec3f(1, 1, 1), 6);
		         w.update(1.0f / 60, 6);
		         p.joints.clear();
	         }},
	        {"remove() then destruction",
	         [](Props& p, ofxBulletWorldRigid& w) {
		         for (auto& s : p.spheres) s->remove();
		         p.box->remove();
		         p.capsule->remove();
		         p.ground->remove();
		         w.update(1.0f / 60, 6);
		         p.joints.clear();
		         p.dropBodies();
	         }},
	        {"last sphere first, the chain stepping meanwhile",
	         [](Props& p, ofxBulletWorldRigid& w) {
		         while (!p.spheres.empty()) {
			         p.spheres.pop_back();
			         w.update(1.0f / 60, 6);
		         }
		         p.dropBodies();
		         p.joints.clear();
	         }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::shared_ptr<ofxBulletWorldRigid> physics;
		quietly([&] {
			physics = AppPhysicsWorld::create();
			Props props;
			props.build(physics->world);
			EXPECT_EQ(physics->world->getNumCollisionObjects(), 6);
			EXPECT_EQ(physics->world->getNumConstraints(), 3);
			for (int i = 0; i < 30; ++i) physics->update(1.0f / 60, 6);

			c.teardown(props, *physics);
			EXPECT_EQ(physics->world->getNumCollisionObjects(), 0);
			EXPECT_EQ(physics->world->getNumConstraints(), 0);
		});
		const std::string out = quietly([&] { physics.reset(); });
		EXPECT_NE(out.find("num constraints= 0"), std::string::npos) << out;
		EXPECT_NE(out.find("num collision objects= 0"), std::string::npos) << out;
	}
}

TEST(PhysicsLifecycle, WrappersMayOutliveTheWorld) {
	// The world goes first and deletes what is still in it; the wrappers then free only what is
	// still theirs (shapes, buffers, bodies that were never added).
	Props props;
	ofxBulletBox neverAdded;
	auto physics = std::make_unique<ofxBulletWorldRigid>();
	const std::string out = quietly([&] {
		physics->setup();
		props.build(physics->world);
		neverAdded.create(physics->world, ofVec3f(0, 0, 0), 1, 1, 1, 1);
		physics->update(1.0f / 60, 6);
		physics.reset();
		props.joints.clear();
		props.dropBodies();
	});
	EXPECT_NE(out.find("num constraints= 3"), std::string::npos) << out;
	EXPECT_NE(out.find("num collision objects= 6"), std::string::npos) << out;
}

TEST(PhysicsLifecycle, WrappersOfATornDownWorldDoNotTouchItsSuccessor) {
	ofxBulletWorldRigid physics;
	Props props;
	quietly([&] {
		physics.setup();
		props.build(physics.world);
		physics.destroy();
		physics.setup();
		ofxBulletSphere fresh;
		fresh.create(physics.world, ofVec3f(0, 0, 0), 1, 1);
		fresh.add();
		props.dropBodies();
		props.joints.clear();
		EXPECT_EQ(physics.world->getNumCollisionObjects(), 1);
	});
	EXPECT_EQ(physics.world->getNumCollisionObjects(), 0);
}

TEST_F(PhysicsTest, CreatedButNeverAddedWrappersFreeTheirBodies) {
	ofMesh mesh;
	mesh.addVertices({ofVec3f(0, 0, 0), ofVec3f(1, 0, 0), ofVec3f(0, 0, 1)});
	mesh.addIndices({0, 1, 2});
	ofxBulletSphere sphere;
	sphere.create(dyn(), ofVec3f(0, 0, 0), 1, 1);
	ofxBulletBox box;
	box.create(dyn(), ofVec3f(0, 0, 0), 1, 1, 1, 1);
	ofxBulletCapsule capsule;
	capsule.create(dyn(), ofVec3f(0, 0, 0), 1, 1, 1);
	ofxBulletTriMeshShape ground;
	ground.create(dyn(), mesh, ofVec3f(0, 0, 0), 0, ofVec3f(), ofVec3f());
	EXPECT_TRUE(sphere.bCreated && box.bCreated && capsule.bCreated && ground.bCreated);
	// LeakSanitizer reports the bodies and motion states if the destructors skip them.
}

TEST_F(PhysicsTest, DroppingTheLastReferenceTakesTheBodyOutAtOnce) {
	auto box = std::make_shared<ofxBulletBox>();
	box->create(dyn(), ofVec3f(0, 0, 0), 1, 1, 1, 1);
	box->add();
	auto alias = box;
	box.reset();
	EXPECT_EQ(dyn()->getNumCollisionObjects(), 1);
	alias.reset();
	EXPECT_EQ(dyn()->getNumCollisionObjects(), 0);
	stepFrames(1);
	EXPECT_FALSE(physics->raycastTest(ofVec3f(0, 5, 0), ofVec3f(0, -5, 0), -1).hit);
}
