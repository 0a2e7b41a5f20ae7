// Node transforms against hand-worked points and matrices: pivots, offsets, pre/post rotation,
// rotation order, inherit types, geometric transforms, animated channels and conversions.
#include <cmath>

#include "FbxTestSupport.h"
#include "fbx/AMatrix.h"
#include "fbx/DualQuaternion.h"

using namespace fbxtest;
using fbx::AMatrix;
using fbx::Time;
using fbx::Vector4;

TEST(FbxMatrix, TrsMatchesHandWrittenRows) {
	// Translate (1, 2, 3), turn 90 degrees about Z, scale x by 2: rows are the images of the axes.
	const AMatrix m = AMatrix::trs({1, 2, 3}, {0, 0, 90}, {2, 1, 1});
	// Rows 0 to 2 are the images of the x, y and z axes and row 3 is the translation: x scaled to
	// (2, 0, 0) turns to (0, 2, 0), and y turns to (-1, 0, 0).
	const double expected[16] = {0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
	EXPECT_TRUE(m.isNear(AMatrix::fromRows(expected), 1e-12));
	// (1, 0, 0) scales to (2, 0, 0), turns to (0, 2, 0), then moves by (1, 2, 3) to (1, 4, 3).
	EXPECT_TRUE(near(m.multT({1, 0, 0}), {1, 4, 3}));
	EXPECT_TRUE(near(m.getS(), {2, 1, 1}));
	EXPECT_TRUE(near(m.getR(), {0, 0, 90}, 1e-9));
	// The inverse undoes the steps in reverse order. Read right to left, it moves back first, then
	// turns by -90, then scales x by 0.5.
	EXPECT_TRUE(m.inverse().isNear(AMatrix::scaling({0.5, 1, 1}) * AMatrix::rotation({0, 0, -90}) *
	                                       AMatrix::translation({-1, -2, -3}),
	                               1e-12));
	// a * b applies b first.
	const AMatrix t = AMatrix::translation({1, 0, 0}), r = AMatrix::rotation({0, 0, 90});
	// r * t moves the origin to (1, 0, 0) and then turns it to (0, 1, 0). t * r turns the origin
	// in place, where it stays at the origin, and then moves it to (1, 0, 0).
	EXPECT_TRUE(near((r * t).multT({0, 0, 0}), {0, 1, 0}));
	EXPECT_TRUE(near((t * r).multT({0, 0, 0}), {1, 0, 0}));
}

TEST(FbxMatrix, QuaternionAndDualQuaternionAgreeWithMatrices) {
	const AMatrix m = AMatrix::trs({3, -1, 2}, {30, -45, 60}, {1, 1, 1});
	const fbx::Quaternion q = m.getQ();
	EXPECT_TRUE(AMatrix::rotation(q).isNear(AMatrix::rotation({30, -45, 60}), 1e-12));
	EXPECT_TRUE(near(fbx::quaternionToEulerXYZ(q), {30, -45, 60}, 1e-9));
	fbx::DualQuaternion d = fbx::DualQuaternion::fromRotationTranslation(q, m.getT());
	// Scaling by 2 breaks unit length, so normalize must restore it before deform can match the
	// matrix.
	d = d * 2.0;
	d.normalize();
	EXPECT_TRUE(near(d.deform({1, 2, 3}), m.multT({1, 2, 3}), 1e-12));
}

TEST(FbxMatrix, EveryRotationOrderMatchesQuaternionProducts) {
	const Vector4 e(30, -45, 60);
	const fbx::Quaternion q[3] = {fbx::Quaternion::fromAxisAngle({1, 0, 0}, e.x),
	                              fbx::Quaternion::fromAxisAngle({0, 1, 0}, e.y),
	                              fbx::Quaternion::fromAxisAngle({0, 0, 1}, e.z)};
	const struct {
		fbx::RotationOrder order;
		int first, second, third;
	} cases[] = {
	        {fbx::RotationOrder::XYZ, 0, 1, 2}, {fbx::RotationOrder::XZY, 0, 2, 1}, {fbx::RotationOrder::YZX, 1, 2, 0},
	        {fbx::RotationOrder::YXZ, 1, 0, 2}, {fbx::RotationOrder::ZXY, 2, 0, 1}, {fbx::RotationOrder::ZYX, 2, 1, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(static_cast<int>(c.order));
		// A quaternion product applies its right-hand factor first, so the order's first axis sits
		// rightmost. For example, ZXY gives q[1] * q[0] * q[2].
		const fbx::Quaternion turned = q[c.third] * q[c.second] * q[c.first]; // first applied first
		const Vector4 p(0.3, -1.2, 2.5);
		EXPECT_TRUE(near(AMatrix::rotation(e, c.order).multT(p), turned.rotate(p), 1e-12));
	}
}

TEST(FbxTransform, PivotsOffsetsRotationsAndInheritTypes) {
	// Each case sends one point through one node's global transform, and each node in the fixture
	// exercises a single transform property.
	auto scene = loadFixture("pivots.fbx");
	const struct {
		const char* node;
		Vector4 point, expected;
	} cases[] = {
	        {"RotPivot", {1, 0, 0}, {1, 0, 0}}, // the pivot stays put
	        {"RotPivot", {2, 0, 0}, {1, 1, 0}},    {"ScalePivot", {1, 1, 1}, {1, 1, 1}},
	        {"ScalePivot", {2, 1, 1}, {3, 1, 1}},  {"Offsets", {0, 0, 0}, {1, 1, 1}},
	        {"PreRot", {0, 0, 1}, {1, 0, 0}},      // X by 90 first, then the pre-rotation Z by 90
	        {"PostRot", {1, 0, 0}, {0, -1, 0}},    // the inverse of the post-rotation
	        {"PreInactive", {1, 0, 0}, {1, 0, 0}}, // rotation inactive: pre-rotation ignored
	        {"OrderZYX", {1, 0, 0}, {0, 1, 0}},    // Z, then Y, then X (XYZ would give 0, 0, -1)
	        {"ChildRSrs", {1, 0, 0}, {2, 1, 0}},   // plain product
	        {"ChildRrSs", {1, 0, 0}, {2, 2, 0}},   // parent scale after the child's rotation
	        {"ChildRrs", {1, 0, 0}, {2, 1, 0}},    // parent's own scale ignored
	        {"Geo", {0, 1, 0}, {0, 1, 1}},         // the geometric transform is not part of it
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.node);
		const fbx::Node* n = scene->findNode(c.node);
		ASSERT_NE(n, nullptr);
		EXPECT_TRUE(near(n->evaluateGlobalTransform().multT(c.point), c.expected, 1e-9));
	}
	const fbx::Node* geo = scene->findNode("Geo");
	// Put on the right, the geometric transform is applied first, so the same (0, 1, 0) lands at
	// (0, 2, 6) instead of (0, 1, 1).
	EXPECT_TRUE(near((geo->evaluateGlobalTransform() * geo->geometricTransform()).multT({0, 1, 0}), {0, 2, 6}, 1e-12));
	// Local equals global for nodes under the root, and a child's local ignores its parent.
	const fbx::Node* child = scene->findNode("ChildRSrs");
	// The child's local transform alone gives (1, 1, 0), and the parent's part maps that on to the
	// (2, 1, 0) of the global transform.
	EXPECT_TRUE(near(child->evaluateLocalTransform().multT({1, 0, 0}), {1, 1, 0}, 1e-12));
}

TEST(FbxTransform, AnimatedChannelsAndTheUnanimatedPose) {
	auto scene = loadFixture("rig_7400.fbx");
	const fbx::Node* child = scene->findNode("Child");
	const fbx::Node* root = scene->findNode("Root");
	const Time half = Time::fromSeconds(0.5), one = Time::fromSeconds(1.0);
	// At 0.5 s the linear rotation curve is at 45 degrees about z, while the constant translation
	// curve keeps its earlier key until 1 s.
	EXPECT_TRUE(near(child->localRotation(half), {0, 0, 45}, 1e-9)); // linear
	EXPECT_TRUE(near(root->localTranslation(half), {0, 0, 0}));      // constant: holds the key
	EXPECT_TRUE(near(root->localTranslation(one), {1, 0, 0}));
	const AMatrix g = child->evaluateGlobalTransform(one);
	EXPECT_TRUE(near(g.getT(), {1, 1, 0.5}, 1e-12));
	EXPECT_TRUE(near(g.multR({1, 0, 0}), {0, 1, 0}, 1e-12));
	// Time::infinite() gives the unanimated pose: without the root's animated x of 1, the child's
	// global translation is (0, 1, 0.5), and its rotation falls back to zero.
	EXPECT_TRUE(near(child->evaluateGlobalTransform(Time::infinite()).getT(), {0, 1, 0.5}));
	EXPECT_TRUE(near(child->localRotation(Time::infinite()), {0, 0, 0}));
	// With no current stack nothing is animated, so even at 1 s the rotation reads as unanimated.
	scene->setCurrentAnimStack(nullptr);
	EXPECT_TRUE(near(child->localRotation(one), {0, 0, 0}));
}

TEST(FbxTransform, AxisAndUnitConversionKeepSkinningConsistent) {
	auto scene = loadFixture("zup_metres.fbx");
	const fbx::GlobalSettings& g = scene->globalSettings();
	EXPECT_EQ(g.axisSystem.upAxis, 2);
	EXPECT_EQ(g.axisSystem.frontSign, -1);
	EXPECT_TRUE(g.axisSystem.isRightHanded());
	EXPECT_EQ(g.unitScaleFactor, 100.0);
	const fbx::Node* box = scene->findNode("Box");
	const fbx::Node* bone = scene->findNode("Bone");
	const fbx::Node* mesh = scene->findNode("Point");
	const fbx::Cluster& c = *scene->clusters()[0];
	// The skin matrix is the inverse of the mesh's global, times the bone's global, times the
	// inverse of the link's bind matrix, times the cluster transform. At the bind pose it is the
	// identity, and both conversions must keep it so.
	auto skinMatrix = [&] {
		return mesh->evaluateGlobalTransform().inverse() * bone->evaluateGlobalTransform() * c.transformLink.inverse() *
		       c.transform;
	};
	EXPECT_TRUE(skinMatrix().isNear(AMatrix(), 1e-12));

	EXPECT_TRUE(scene->convertAxisSystem(fbx::AxisSystem::yUpRightHanded()));
	// A second conversion to the system already in use returns false.
	EXPECT_FALSE(scene->convertAxisSystem(fbx::AxisSystem::yUpRightHanded()));   // already there
	// The turn takes up (0, 0, 1) to (0, 1, 0) and front (0, -1, 0) to (0, 0, 1), so (x, y, z)
	// becomes (x, z, -y). For example, (1, 2, 3) becomes (1, 3, -2).
	EXPECT_TRUE(near(box->evaluateGlobalTransform().getT(), {1, 3, -2}, 1e-12)); // z up becomes y up
	EXPECT_TRUE(near(box->evaluateLocalTransform().getT(), {1, 3, -2}, 1e-12));
	EXPECT_TRUE(near(bone->evaluateLocalTransform().getT(), {0, 0, 0}));
	// Cluster bind matrices and pose matrices are turned along with the node transforms. Without
	// that, the skin matrix would stop being the identity.
	EXPECT_TRUE(near(c.transformLink.getT(), {1, 3, -2}, 1e-12));
	EXPECT_TRUE(near(scene->poses()[0]->matrix(0).getT(), {1, 3, -2}, 1e-12));

	// Going from a factor of 100 to 1 multiplies positions by 100, so the bone's (1, 3, -2)
	// becomes (100, 300, -200). A repeat call returns false.
	EXPECT_TRUE(scene->convertUnit(1.0));
	EXPECT_FALSE(scene->convertUnit(1.0));
	EXPECT_TRUE(near(bone->evaluateGlobalTransform().getT(), {100, 300, -200}, 1e-9));
	// The mesh's local point (0, 0, 1) comes out along y and 100 times as far.
	EXPECT_TRUE(near(mesh->evaluateGlobalTransform().multT({0, 0, 1}), {0, 100, 0}, 1e-9));
	EXPECT_EQ(scene->globalSettings().unitScaleFactor, 1.0);
	EXPECT_TRUE(skinMatrix().isNear(AMatrix(), 1e-9));
}

TEST(FbxTransform, AxisSystemConversionTable) {
	const struct {
		fbx::AxisSystem from;
		Vector4 upInFile;
	} cases[] = {
	        {{2, 1, 1, -1, 0, 1}, {0, 0, 1}},  // Z up, front -Y
	        {{1, 1, 2, 1, 0, 1}, {0, 1, 0}},   // already Y up
	        {{1, 1, 2, -1, 0, -1}, {0, 1, 0}}, // Y up facing the other way
	        {{0, -1, 2, 1, 1, 1}, {-1, 0, 0}}, // -X up
	};
	const fbx::AxisSystem target = fbx::AxisSystem::yUpRightHanded();
	for (const auto& c : cases) {
		// Each file's up direction must map to +y and its front direction to +z.
		const AMatrix m = c.from.conversionTo(target);
		EXPECT_TRUE(near(m.multR(c.upInFile), {0, 1, 0}, 1e-12));
		Vector4 front;
		// The front direction is built from frontAxis and frontSign. For example, axis 1 with sign
		// -1 gives (0, -1, 0).
		front[c.from.frontAxis] = c.from.frontSign;
		EXPECT_TRUE(near(m.multR(front), {0, 0, 1}, 1e-12));
	}
}
