// The running dog: size and facing, its skeleton and skin, and the run cycle the paw prints follow.

#include <gtest/gtest.h>

#include <map>

#include "ModelTestSupport.h"

namespace {

constexpr double kPlantedZ = 0.07; // below this a paw leaves a print
constexpr int kCycleFrames = 16;
constexpr double kFps = 24.0;

class DogModel : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		scene = models::load("dog7-Texturedsm.fbx").release();
		if (!scene->meshes().empty()) mesh = scene->meshes()[0];
	}
	static void TearDownTestSuite() {
		delete scene;
		scene = nullptr;
		mesh = nullptr;
	}
	void SetUp() override {
		ASSERT_TRUE(scene->isLoaded());
		ASSERT_NE(mesh, nullptr);
	}
	static const fbx::AnimStack* runStack() {
		for (const fbx::AnimStack* s : scene->animStacks())
			if (s->name != "dummyAnimation") return s;
		return nullptr;
	}
	static fbx::Time frame(const fbx::AnimStack* stack, int f) {
		return fbx::Time(stack->localTimeSpan.start.ticks + fbx::Time::fromFrame(f, kFps).ticks);
	}
	static fbx::Vector4 boneAt(const char* bone, fbx::Time t) {
		const fbx::Node* n = scene->findNode(bone);
		return n ? models::inMeshSpace(*mesh, *n, t).getT() : fbx::Vector4();
	}
	static fbx::Scene* scene;
	static const fbx::Mesh* mesh;
};
fbx::Scene* DogModel::scene = nullptr;
const fbx::Mesh* DogModel::mesh = nullptr;

TEST_F(DogModel, StandsOnTheGroundAroundTheOriginFacingMinusY) {
	const auto points = models::modelPoints(*mesh);
	const models::Box box = models::bounds(points);
	EXPECT_GE(box.size().z, 1.2);
	EXPECT_LE(box.size().z, 1.5);
	EXPECT_NEAR(box.min.z, 0.0, 0.03) << "paws on the ground";
	EXPECT_NEAR(box.centre().x, 0.0, 0.05);
	EXPECT_LT(box.min.y, -0.2);
	EXPECT_GT(box.max.y, 0.2);
	// The origin lies between the feet: one hind paw on each side of it.
	EXPECT_LT(boneAt("Foot_L", fbx::Time::infinite()).x * boneAt("Foot_R", fbx::Time::infinite()).x, 0.0);

	// The snout is the front-most point (not a paw or the tail), and the head bone leads the hind feet.
	const fbx::Vector4* front = &points[0];
	for (const fbx::Vector4& p : points)
		if (p.y < front->y) front = &p;
	EXPECT_GT(front->z, 0.7) << "the front-most point should be the snout";
	ASSERT_NE(scene->findNode("Head"), nullptr);
	EXPECT_LT(boneAt("Head", fbx::Time::infinite()).y, boneAt("Foot_L", fbx::Time::infinite()).y - 0.5);
}

TEST_F(DogModel, HasOneSmallSkeletonWithBothFeet) {
	const auto roots = models::skeletonRoots(*scene);
	ASSERT_EQ(roots.size(), 1u);
	for (const char* foot : {"Foot_L", "Foot_R"}) {
		const fbx::Node* n = scene->findNode(foot);
		ASSERT_NE(n, nullptr) << foot;
		EXPECT_TRUE(n->isSkeleton()) << foot;
		EXPECT_EQ(models::skeletonRootOf(n), roots[0]) << foot;
	}
	int bones = 0;
	for (const fbx::Node* n : scene->nodes()) bones += n->isSkeleton();
	EXPECT_LE(bones, 30) << "every dog is skinned on the CPU each frame";
	EXPECT_TRUE(mesh->isTriangleMesh());
	EXPECT_LE(mesh->polygonCount(), 2000);
}

TEST_F(DogModel, EveryVertexHasAtMostFourNormalisedInfluences) {
	ASSERT_EQ(mesh->skins.size(), 1u);
	std::map<int, std::pair<int, double>> perPoint; // count, sum
	for (const fbx::Cluster* c : mesh->skins[0]->clusters) {
		ASSERT_EQ(c->indices.size(), c->weights.size());
		for (size_t i = 0; i < c->indices.size(); ++i) {
			if (c->weights[i] == 0) continue;
			EXPECT_GT(c->weights[i], 0.0);
			auto& e = perPoint[c->indices[i]];
			++e.first;
			e.second += c->weights[i];
		}
	}
	EXPECT_EQ(perPoint.size(), mesh->controlPoints.size()) << "every vertex follows some bone";
	for (const auto& [point, e] : perPoint) {
		EXPECT_LE(e.first, 4) << "vertex " << point;
		EXPECT_NEAR(e.second, 1.0, 1e-3) << "vertex " << point;
	}
}

TEST_F(DogModel, UVsStayInsideOneAtlasCell) {
	ASSERT_FALSE(mesh->uvSetNames().empty());
	const std::string set = mesh->uvSetNames()[0];
	for (int p = 0; p < mesh->polygonCount(); ++p)
		for (int k = 0; k < mesh->polygonSize(p); ++k) {
			fbx::Vector4 uv;
			ASSERT_TRUE(mesh->polygonVertexUV(p, k, set, uv));
			ASSERT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << uv.x << ", " << uv.y;
		}
}

TEST_F(DogModel, HasOneSeamlessRunCycle) {
	ASSERT_EQ(scene->animStacks().size(), 1u);
	const fbx::AnimStack* run = runStack();
	ASSERT_NE(run, nullptr) << "the only stack is the exporter's dummy";
	scene->setCurrentAnimStack(run);
	EXPECT_DOUBLE_EQ(scene->globalSettings().frameRate(), kFps);
	const fbx::Time start = run->localTimeSpan.start, stop = run->localTimeSpan.stop;
	EXPECT_NEAR(stop.secondsSince(start), kCycleFrames / kFps, 1e-6);
	for (const fbx::Node* n : scene->nodes()) {
		if (!n->isSkeleton()) continue;
		EXPECT_TRUE(n->evaluateLocalTransform(start).isNear(n->evaluateLocalTransform(stop), 1e-5)) << n->name;
	}
	// It moves: a looping stack that stands still would pass the check above.
	EXPECT_GT(models::distance(boneAt("Foot_L", start), boneAt("Foot_L", frame(run, 8))), 0.1);
}

// The gait the model was animated with: each hind paw is planted for the first 36% of its step,
// the left one from frame 0, the right one from 10% of the cycle later; then it swings forward.
TEST_F(DogModel, HindPawsArePlantedAndLiftedWhenTheGaitSays) {
	const struct {
		const char* bone;
		std::vector<int> planted;
		std::vector<int> swing;
	} feet[] = {
	        {"Foot_L", {0, 1, 2, 3, 4, 5}, {7, 8, 9, 10, 11, 12, 13, 14, 15}},
	        {"Foot_R", {2, 3, 4, 5, 6, 7}, {9, 10, 11, 12, 13, 14, 15, 0}},
	};
	const fbx::AnimStack* run = runStack();
	ASSERT_NE(run, nullptr);
	scene->setCurrentAnimStack(run);
	auto at = [&](int f) { return frame(run, f); };
	for (const auto& foot : feet) {
		SCOPED_TRACE(foot.bone);
		ASSERT_NE(scene->findNode(foot.bone), nullptr);
		for (int f : foot.planted) {
			EXPECT_LT(boneAt(foot.bone, at(f)).z, kPlantedZ) << "frame " << f;
			EXPECT_GT(boneAt(foot.bone, at(f)).z, 0.0) << "frame " << f << ": below the ground";
		}
		// The planted paw stays put on the ground while the body runs on towards -Y.
		EXPECT_GT(boneAt(foot.bone, at(foot.planted.back())).y, boneAt(foot.bone, at(foot.planted.front())).y + 0.1);
		double highest = 0;
		for (int f : foot.swing) {
			EXPECT_GT(boneAt(foot.bone, at(f)).z, kPlantedZ + 0.03) << "frame " << f;
			highest = std::max(highest, boneAt(foot.bone, at(f)).z);
		}
		EXPECT_GT(highest, 0.2);
	}
}

} // namespace
