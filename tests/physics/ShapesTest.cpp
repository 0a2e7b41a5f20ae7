/*
 * Tests for the Bullet body wrappers (sphere, box, capsule and triangle mesh), run in the world
 * that PhysicsTest's fixture gives through dyn() and physics. Each test builds wrappers with
 * create(), which makes the rigid body but leaves it out of the world. It calls add() only where a
 * ray or a step needs the body in the world. Several tests end by checking that the shared world
 * holds no collision objects. Table cases run in loops, with SCOPED_TRACE naming the case that
 * fails. Warnings are checked by capturing stdout or stderr around the one call that should print
 * them.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "PhysicsFixture.h"
#include "ofxBulletBox.h"
#include "ofxBulletCapsule.h"
#include "ofxBulletSphere.h"
#include "ofxBulletTriMeshShape.h"

namespace {

// Two triangles forming a 10 x 10 square in the xz plane at y = 0, indexed.
ofMesh makeSquare() {
	ofMesh mesh;
	mesh.setMode(OF_PRIMITIVE_TRIANGLES);
	mesh.addVertex(ofVec3f(-5, 0, -5));
	mesh.addVertex(ofVec3f(5, 0, -5));
	mesh.addVertex(ofVec3f(5, 0, 5));
	mesh.addVertex(ofVec3f(-5, 0, 5));
	// Both triangles use the diagonal from (-5, 0, -5) to (5, 0, 5), so together they cover every
	// point with |x| <= 5 and |z| <= 5 exactly once.
	for (ofIndexType i : {0, 1, 2, 0, 2, 3}) mesh.addIndex(i);
	return mesh;
}

} // namespace

// All four wrapper kinds start with the same restitution, friction and damping whatever their
// shape or mass. Creating them adds nothing to the world.
TEST_F(PhysicsTest, NewBodiesGetTheMaterialDefaults) {
	ofxBulletSphere sphere;
	sphere.create(dyn(), ofVec3f(0, 0, 0), 1, 1);
	ofxBulletBox box;
	box.create(dyn(), ofVec3f(0, 0, 0), 0, 1, 1, 1);
	ofxBulletCapsule capsule;
	capsule.create(dyn(), ofVec3f(0, 0, 0), 0.5f, 0.4f, 0.7f);
	ofMesh square = makeSquare();
	ofxBulletTriMeshShape mesh;
	// Both bounds are zero vectors, so the mesh's own extent is used (see
	// TriangleMeshBoundsAreUsedOnlyWhenBothAreNonZero).
	mesh.create(dyn(), square, ofVec3f(0, 0, 0), 0, ofVec3f(), ofVec3f());

	const std::pair<const char*, btRigidBody*> bodies[] = {{"sphere", sphere.getRigidBody()},
	                                                       {"box", box.getRigidBody()},
	                                                       {"capsule", capsule.getRigidBody()},
	                                                       {"mesh", mesh.getRigidBody()}};
	for (const auto& [name, body] : bodies) {
		SCOPED_TRACE(name);
		ASSERT_NE(body, nullptr);
		EXPECT_FLOAT_EQ(body->getRestitution(), 0.4f);
		EXPECT_FLOAT_EQ(body->getFriction(), 0.75f);
		EXPECT_FLOAT_EQ(body->getLinearDamping(), 0.25f);
		EXPECT_FLOAT_EQ(body->getAngularDamping(), 0.0f);
		// A null broadphase handle means the body is in no world's broadphase yet.
		EXPECT_EQ(body->getBroadphaseHandle(), nullptr) << "create must not add the body";
	}
	EXPECT_FALSE(box.getRigidBody()->isStaticObject() && sphere.getRigidBody()->isStaticObject());
	EXPECT_TRUE(box.getRigidBody()->isStaticObject());
	EXPECT_FALSE(sphere.getRigidBody()->isStaticObject());
	// A mass of 1 is stored as an inverse mass of 1. The static box has an inverse mass of 0, so
	// only the sphere's inverse mass can be inverted back.
	EXPECT_FLOAT_EQ(1 / sphere.getRigidBody()->getInvMass(), 1.0f);
	EXPECT_EQ(dyn()->getNumCollisionObjects(), 0);
}

TEST_F(PhysicsTest, ShapeSizesAndMargins) {
	ofxBulletBox box;
	box.create(dyn(), ofVec3f(0, 0, 0), 1, 2, 4, 6);
	const auto* boxShape = static_cast<btBoxShape*>(box.shape);
	// The box takes full edge lengths of 2, 4 and 6. Bullet's half extents, margin included, come
	// back as exactly 1, 2 and 3.
	expectNear(ofxBulletToOf(boxShape->getHalfExtentsWithMargin()), ofVec3f(1, 2, 3), 1e-6f);
	EXPECT_EQ(box.getSize(), ofVec3f(2, 4, 6)) << "drawn with the size given to create";
	EXPECT_EQ(box.type, 1);

	ofxBulletSphere sphere;
	sphere.create(dyn(), ofVec3f(0, 0, 0), 1, 0.3f);
	EXPECT_FLOAT_EQ(sphere.getRadius(), 0.3f);
	// A Bullet sphere uses its radius as its margin, so the margin here is 0.3.
	EXPECT_FLOAT_EQ(sphere.shape->getMargin(), 0.3f);
	EXPECT_EQ(sphere.type, 2);

	ofxBulletCapsule capsule;
	capsule.create(dyn(), ofVec3f(0, 0, 0), 0, 0.4f, 0.7f);
	const auto* capsuleShape = static_cast<btCapsuleShape*>(capsule.shape);
	EXPECT_FLOAT_EQ(capsuleShape->getRadius(), 0.4f);
	// The 0.7 passed to create is the full height of the capsule's cylinder, so the half height is
	// 0.35.
	EXPECT_FLOAT_EQ(capsuleShape->getHalfHeight(), 0.35f);
	// Up axis 1 is Bullet's y axis.
	EXPECT_EQ(capsuleShape->getUpAxis(), 1);
	EXPECT_EQ(capsule.type, 3);

	ofxBulletTriMeshShape mesh;
	EXPECT_EQ(mesh.type, 8);
}

// Each case spoils a fresh square. create must print its warning, set no flag and build neither a
// body nor a shape.
TEST_F(PhysicsTest, TriangleMeshRefusesWhatItCannotUse) {
	struct Case {
		const char* name;
		std::function<void(ofMesh&)> spoil;
		const char* warning;
	};
	const Case cases[] = {
	        {"line mode", [](ofMesh& m) { m.setMode(OF_PRIMITIVE_LINES); },
	         " ofxBulletTriMeshShape :: create : mesh must be using triangles, not creating!!"},
	        {"strip mode", [](ofMesh& m) { m.setMode(OF_PRIMITIVE_TRIANGLE_STRIP); },
	         " ofxBulletTriMeshShape :: create : mesh must be using triangles, not creating!!"},
	        {"two indices",
	         [](ofMesh& m) {
		         // Two indices are too few for one triangle, and they get the same warning as no
		         // indices at all.
		         m.clearIndices();
		         m.addIndex(0);
		         m.addIndex(1);
	         },
	         " ofxBulletTriMeshShape :: create : mesh must have indices, not creating!"},
	        {"no indices", [](ofMesh& m) { m.clearIndices(); },
	         " ofxBulletTriMeshShape :: create : mesh must have indices, not creating!"},
	        {"index past the vertices",
	         [](ofMesh& m) {
		         // Index 4 points past the four vertices (0 to 3). It is appended after the six
		         // valid indices, so the last of three triangles is the bad one.
		         m.addIndex(0);
		         m.addIndex(1);
		         m.addIndex(4);
	         },
	         "out of range, not creating!"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ofMesh mesh = makeSquare();
		c.spoil(mesh);
		ofxBulletTriMeshShape shape;
		// Only create's output is captured, so the warning must come from create itself.
		testing::internal::CaptureStdout();
		shape.create(dyn(), mesh, ofVec3f(0, 0, 0), 0, ofVec3f(), ofVec3f());
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_NE(out.find(c.warning), std::string::npos) << out;
		EXPECT_FALSE(shape.bCreated);
		EXPECT_EQ(shape.getRigidBody(), nullptr);
		EXPECT_EQ(shape.shape, nullptr);
	}
}

TEST_F(PhysicsTest, TriangleMeshKeepsItsOwnCopyOfTheTriangles) {
	ofMesh square = makeSquare();
	square.addIndex(0); // a seventh index: still two triangles
	auto shape = std::make_unique<ofxBulletTriMeshShape>();
	shape->create(dyn(), square, ofVec3f(0, 1, 0), 0, ofVec3f(), ofVec3f());
	shape->add();
	EXPECT_EQ(shape->meshInterface->getIndexedMeshArray()[0].m_numTriangles, 2);

	// Changing and then dropping the source mesh does not touch the shape.
	square.getVertices()[2] = ofVec3f(100, 100, 100);
	square.clear();
	// The broadphase bounds are refreshed so the ray meets the shape without a simulation step.
	dyn()->updateAabbs();

	// The shape sits at y = 1, so the vertical ray through (3, 2) meets the square at world y = 1
	// and local y = 0. This holds only if the shape's triangles do not depend on the changed and
	// cleared source mesh.
	const ofxBulletRaycastResult r = physics->raycastTest(ofVec3f(3, 10, 2), ofVec3f(3, -10, 2), -1);
	ASSERT_TRUE(r.hit);
	EXPECT_EQ(r.body, shape->getRigidBody());
	expectNear(r.hitPointWorld, ofVec3f(3, 1, 2), 1e-4f);
	expectNear(r.hitPointLocal, ofVec3f(3, 0, 2), 1e-4f);
	// Destroying the wrapper also takes its body out of the world.
	shape.reset();
	EXPECT_EQ(dyn()->getNumCollisionObjects(), 0);
}

TEST_F(PhysicsTest, TriangleMeshBoundsAreUsedOnlyWhenBothAreNonZero) {
	struct Case {
		ofVec3f aabbMin, aabbMax;
		ofVec3f expectedMin, expectedMax;
	};
	// First case: the minimum is zero, so the bounds given are ignored and the square's extent
	// (-5, 0, -5) to (5, 0, 5) is used. Second case: both bounds are non-zero, so they are used as
	// given.
	const Case cases[] = {
	        {ofVec3f(0, 0, 0), ofVec3f(10, 10, 10), ofVec3f(-5, 0, -5), ofVec3f(5, 0, 5)},
	        {ofVec3f(-20, -20, -20), ofVec3f(20, 20, 20), ofVec3f(-20, -20, -20), ofVec3f(20, 20, 20)},
	};
	for (const Case& c : cases) {
		ofMesh square = makeSquare();
		ofxBulletTriMeshShape shape;
		shape.create(dyn(), square, ofVec3f(0, 0, 0), 0, c.aabbMin, c.aabbMax);
		btQuantizedBvh* bvh = static_cast<btBvhTriangleMeshShape*>(shape.shape)->getOptimizedBvh();
		ASSERT_NE(bvh, nullptr);
		ASSERT_TRUE(bvh->isQuantized());
		// The tree's quantization box is the bounds, widened by Bullet by 2 on every side.
		const btVector3 lo = bvh->unQuantize(std::array<unsigned short, 3>{0, 0, 0}.data());
		// unQuantize maps code 0 to the low corner of the box. The test expects code 0xfffe to
		// come within 0.01 of the high corner.
		const btVector3 hi = bvh->unQuantize(std::array<unsigned short, 3>{0xfffe, 0xfffe, 0xfffe}.data());
		SCOPED_TRACE(testing::Message() << "bounds " << c.aabbMin << " / " << c.aabbMax);
		expectNear(ofxBulletToOf(lo), c.expectedMin - ofVec3f(2, 2, 2), 0.01f);
		expectNear(ofxBulletToOf(hi), c.expectedMax + ofVec3f(2, 2, 2), 0.01f);
	}
}

// Before create, the wrapper's data is null. create gives each wrapper its own non-null marker,
// which is also the body's user pointer. setData then replaces both with the caller's pointer.
TEST_F(PhysicsTest, UserDataIsAMarkerUntilTheCallerSetsItsOwn) {
	int callerData = 7;
	ofxBulletSphere sphere;
	EXPECT_EQ(sphere.getData(), nullptr);
	sphere.create(dyn(), ofVec3f(0, 0, 0), 1, 1);
	void* marker = sphere.getData();
	ASSERT_NE(marker, nullptr);
	EXPECT_EQ(sphere.getRigidBody()->getUserPointer(), marker);

	ofxBulletBox other;
	other.create(dyn(), ofVec3f(0, 0, 0), 1, 1, 1, 1);
	EXPECT_NE(other.getData(), marker) << "every wrapper has its own marker";

	// The marker is freed here and the caller's pointer is never freed by the wrapper
	// (AddressSanitizer reports either fault).
	sphere.setData(&callerData);
	EXPECT_EQ(sphere.getData(), &callerData);
	EXPECT_EQ(sphere.getRigidBody()->getUserPointer(), &callerData);
	// A caller's pointer is not owned by the wrapper, so remove() and the destructor must leave
	// callerData alone.
	EXPECT_FALSE(sphere.bOwnsUserData);
	sphere.add();
	// The ray runs straight through the sphere at the origin, and the result carries the caller's
	// pointer as its userData.
	const ofxBulletRaycastResult r = physics->raycastTest(ofVec3f(0, 5, 0), ofVec3f(0, -5, 0), -1);
	EXPECT_EQ(r.userData, &callerData);
	sphere.remove();
	EXPECT_EQ(callerData, 7);
}

TEST_F(PhysicsTest, RotationAxisAndAngleOfTheBodyPose) {
	struct Case {
		btQuaternion rotation;
		ofVec3f axis;
		float angle;
	};
	// The angle is never negative: a -90 degree turn about +z is reported as +90 degrees about (0,
	// 0, -1). The identity reports axis (1, 0, 0) and angle 0.
	const Case cases[] = {
	        {btQuaternion::getIdentity(), ofVec3f(1, 0, 0), 0},
	        {btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI), ofVec3f(0, 1, 0), SIMD_HALF_PI},
	        {btQuaternion(btVector3(1, 1, 0).normalized(), 2.0f), ofVec3f(1, 1, 0).getNormalized(), 2.0f},
	        {btQuaternion(btVector3(0, 0, 1), -SIMD_HALF_PI), ofVec3f(0, 0, -1), SIMD_HALF_PI},
	        // So small a turn that its axis cannot be told: reported as (1, 0, 0).
	        {btQuaternion(btVector3(0, 0, 1), 1e-4f), ofVec3f(1, 0, 0), 1e-4f},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "angle " << c.angle << " axis " << c.axis);
		btTransform pose(c.rotation, btVector3(1, 2, 3));
		ofxBulletBox box;
		// This overload of create takes a full pose, and getPosition must still return its
		// translation (1, 2, 3).
		box.create(dyn(), pose, 1, 1, 1, 1);
		expectNear(box.getRotationAxis(), c.axis, 1e-4f);
		EXPECT_NEAR(box.getRotationAngle(), c.angle, 2e-3f);
		expectNear(box.getPosition(), ofVec3f(1, 2, 3), 1e-6f);
	}
}

TEST_F(PhysicsTest, CentralForceAccumulatesWithoutWakingTheBody) {
	ofxBulletSphere sphere;
	sphere.create(dyn(), ofVec3f(0, 0, 0), 2, 1);
	sphere.add();
	// The linear factor (1, 0, 1) zeroes y, so the forces (3, 4, 0) and (1, 0, 0) add up to (3 +
	// 1, 0, 0) = (4, 0, 0).
	sphere.getRigidBody()->setLinearFactor(btVector3(1, 0, 1));
	sphere.setActivationState(ISLAND_SLEEPING);
	sphere.applyCentralForce(ofVec3f(3, 4, 0));
	sphere.applyCentralForce(ofVec3f(1, 0, 0));
	expectNear(ofxBulletToOf(sphere.getRigidBody()->getTotalForce()), ofVec3f(4, 0, 0), 1e-6f);
	// applyCentralForce builds up force but does not wake the sleeping body.
	EXPECT_EQ(sphere.getRigidBody()->getActivationState(), ISLAND_SLEEPING);
}

TEST_F(PhysicsTest, KinematicAfterAddKeepsTheBodyWhereItIsMoved) {
	ofxBulletCapsule capsule;
	capsule.create(dyn(), ofVec3f(0, 0, 0), 0, 0.4f, 0.7f);
	capsule.add();
	capsule.enableKinematic();
	// DISABLE_DEACTIVATION keeps the kinematic body active, so the world reads its motion state on
	// every step.
	capsule.setActivationState(DISABLE_DEACTIVATION);
	EXPECT_TRUE(capsule.getRigidBody()->isKinematicObject());
	btTransform moved(btQuaternion::getIdentity(), btVector3(2, 3, 4));
	// The capsule is moved only through its motion state. After two steps, both the body's world
	// transform and the wrapper's position must have followed it.
	capsule.getRigidBody()->getMotionState()->setWorldTransform(moved);
	stepFrames(2);
	expectNear(ofxBulletToOf(capsule.getRigidBody()->getWorldTransform().getOrigin()), ofVec3f(2, 3, 4), 1e-5f);
	expectNear(capsule.getPosition(), ofVec3f(2, 3, 4), 1e-5f);
}

// Each call is made on wrappers that were never created. Each must only print its line, or nothing
// in the case of add, and must put nothing into the world.
TEST_F(PhysicsTest, MisuseBeforeCreateOnlyLogs) {
	struct Case {
		const char* name;
		std::function<void()> call;
		const char* line;
	};
	ofxBulletSphere sphere;
	ofxBulletBox box;
	ofxBulletCapsule capsule;
	const Case cases[] = {
	        {"activation", [&] { sphere.setActivationState(DISABLE_DEACTIVATION); },
	         "ofxBulletBaseShape :: must call create() first"},
	        {"sphere draw", [&] { sphere.draw(); },
	         "ofxBulletSphere :: draw : must call create() first and add() after"},
	        {"box draw", [&] { box.draw(); }, "ofxBulletBox :: draw : must call create() first and add() after"},
	        {"capsule draw", [&] { capsule.draw(); },
	         "ofxBulletCapsule :: draw : must call create() first and add() after"},
	        // Callers add only created shapes: an uncreated one is left out without a word.
	        {"add", [&] { box.add(); }, nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		testing::internal::CaptureStdout();
		c.call();
		const std::string out = testing::internal::GetCapturedStdout();
		if (c.line) {
			EXPECT_NE(out.find(c.line), std::string::npos) << out;
		} else {
			// An uncreated wrapper's add() must print nothing at all.
			EXPECT_EQ(out, "");
		}
	}
	EXPECT_EQ(dyn()->getNumCollisionObjects(), 0);
}

// There is no fixture here. Creating a box with a null world reports on stderr and leaves the
// wrapper with no body and bCreated false.
TEST(PhysicsShapes, CreateWithoutAWorldBuildsNothing) {
	ofxBulletBox box;
	testing::internal::CaptureStderr();
	box.create(nullptr, ofVec3f(0, 0, 0), 1, 1, 1, 1);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("ofxBulletBaseShape :: create"), std::string::npos) << err;
	EXPECT_FALSE(box.bCreated);
	EXPECT_EQ(box.getRigidBody(), nullptr);
}
