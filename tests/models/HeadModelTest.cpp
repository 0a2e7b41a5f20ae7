// The head: the bones the head scene drives, its skin, and where the skull, nose and eyes sit.

#include <gtest/gtest.h>

#include <set>

#include "ModelTestSupport.h"

namespace {

// The head's bone map, in the order the head scene addresses them.
const char* const kBones[] = {"Jaw",   "EyeLidTop_R", "EyeLidBottom_R", "EyeLidTop_L", "EyeLidBottom_L", "Eye_R",
                              "Eye_L", "Neck"};

class HeadModel : public ::testing::Test {
protected:
	static void SetUpTestSuite() { scene = models::load("inGameBase.fbx").release(); }
	static void TearDownTestSuite() {
		delete scene;
		scene = nullptr;
	}
	void SetUp() override {
		ASSERT_TRUE(scene->isLoaded());
		ASSERT_FALSE(scene->meshes().empty());
	}
	static const fbx::Mesh& skin() { return *scene->meshes()[0]; }
	static fbx::AMatrix rest(const fbx::Node* n) { return models::inMeshSpace(skin(), *n, fbx::Time::infinite()); }
	static fbx::Scene* scene;
};
fbx::Scene* HeadModel::scene = nullptr;

TEST_F(HeadModel, DrivenBonesAreInSkeletonZeroUnderAParentBone) {
	const auto roots = models::skeletonRoots(*scene);
	ASSERT_FALSE(roots.empty());
	for (const char* name : kBones) {
		SCOPED_TRACE(name);
		const fbx::Node* bone = scene->findNode(name);
		ASSERT_NE(bone, nullptr);
		EXPECT_TRUE(bone->isSkeleton());
		EXPECT_EQ(models::skeletonRootOf(bone), roots[0]);
		// A bone without a parent bone is never turned by the head scene.
		ASSERT_NE(bone->parent, nullptr);
		EXPECT_TRUE(bone->parent->isSkeleton());
	}
}

TEST_F(HeadModel, SkinFollowsTheDrivenBonesAndHasNormals) {
	const fbx::Mesh& mesh = skin();
	ASSERT_EQ(mesh.skins.size(), 1u);
	ASSERT_FALSE(mesh.normals.empty());
	EXPECT_TRUE(mesh.isTriangleMesh());
	EXPECT_GE(mesh.polygonCount(), 1000);
	EXPECT_LE(mesh.polygonCount(), 8000);
	std::set<std::string> weighted;
	for (const fbx::Cluster* c : mesh.skins[0]->clusters) {
		ASSERT_NE(c->link, nullptr);
		for (double w : c->weights)
			if (w > 0) weighted.insert(c->link->name);
	}
	// The eyeballs are separate models seated on the eye bones; everything else moves skin.
	for (const char* name : {"Jaw", "EyeLidTop_R", "EyeLidBottom_R", "EyeLidTop_L", "EyeLidBottom_L", "Neck"})
		EXPECT_EQ(weighted.count(name), 1u) << name;
}

TEST_F(HeadModel, StandsOnTheNeckBaseWithTheFaceTowardsMinusY) {
	const auto points = models::modelPoints(skin());
	const models::Box box = models::bounds(points);
	EXPECT_GE(box.size().z, 170.0);
	EXPECT_LE(box.size().z, 230.0);
	EXPECT_NEAR(box.min.z, 0.0, 5.0) << "origin at the base of the neck";
	EXPECT_NEAR(box.centre().x, 0.0, 5.0);

	// The nose is the front-most point.
	const fbx::Vector4* nose = &points[0];
	for (const fbx::Vector4& p : points)
		if (p.y < nose->y) nose = &p;
	EXPECT_TRUE(models::near(*nose, {0, -100, 110}, 15.0));

	// The cranium the brain is seated in: about 70 to either side at its centre's height.
	const fbx::Vector4 cranium{0, -24, 100};
	double left = 0, right = 0;
	for (const fbx::Vector4& p : points)
		if (std::abs(p.y - cranium.y) < 10 && std::abs(p.z - cranium.z) < 10) {
			left = std::max(left, p.x);
			right = std::max(right, -p.x);
		}
	EXPECT_NEAR(left, 70.0, 20.0);
	EXPECT_NEAR(right, 70.0, 20.0);
}

TEST_F(HeadModel, BoneFramesTurnTheWayTheHeadSceneExpects) {
	// The eyes look out of the face along their local +X.
	for (const char* name : {"Eye_R", "Eye_L"}) {
		const fbx::Node* eye = scene->findNode(name);
		ASSERT_NE(eye, nullptr) << name;
		fbx::Vector4 out = rest(eye).multR({1, 0, 0});
		EXPECT_TRUE(models::near(out / out.length3(), {0, -1, 0}, 1e-3)) << name;
	}
	// Jaw, lids and neck turn about their parent's y: that must be the left-right hinge.
	for (const char* name : {"Jaw", "EyeLidTop_R", "EyeLidBottom_R", "EyeLidTop_L", "EyeLidBottom_L", "Neck"}) {
		const fbx::Node* bone = scene->findNode(name);
		ASSERT_NE(bone, nullptr) << name;
		ASSERT_NE(bone->parent, nullptr) << name;
		fbx::Vector4 hinge = rest(bone->parent).multR({0, 1, 0});
		hinge = hinge / hinge.length3();
		EXPECT_NEAR(std::abs(hinge.x), 1.0, 1e-3) << name;
	}
}

} // namespace
