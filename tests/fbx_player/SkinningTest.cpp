// The deformation kernels on hand-made influence tables, and skin tables built from small
// in-memory meshes.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PlayerTestSupport.h"
#include "fbx/Quaternion.h"
#include "fbx/Skin.h"
#include "ofMesh.h"
#include "ofxFBXSkinning.h"

namespace {

using fbx::AMatrix;
using fbx::DualQuaternion;
using fbx::LinkMode;
using fbx::Quaternion;
using fbx::Vector4;

AMatrix rotation(const Vector4& axis, double degrees) {
	return AMatrix::rotation(Quaternion::fromAxisAngle(axis, degrees));
}
AMatrix translation(double x, double y, double z) { return AMatrix::translation(Vector4(x, y, z)); }
DualQuaternion toDQ(const AMatrix& m) { return DualQuaternion::fromRotationTranslation(m.getQ(), m.getT()); }

// One point per row of `weights`; weights[i][c] is its share of cluster c (0: none).
ofxFBXInfluenceTable table(const std::vector<std::vector<double>>& weights) {
	ofxFBXInfluenceTable t;
	t.start.push_back(0);
	for (const auto& row : weights) {
		for (size_t c = 0; c < row.size(); ++c)
			if (row[c] != 0.0) t.influences.push_back({static_cast<int>(c), row[c]});
		t.start.push_back(static_cast<int>(t.influences.size()));
	}
	return t;
}

struct Skinned {
	std::vector<Vector4> linear, dual;
};

Skinned skin(LinkMode mode, const std::vector<std::vector<double>>& weights, const std::vector<AMatrix>& transforms,
             const std::vector<Vector4>& points) {
	const ofxFBXInfluenceTable t = table(weights);
	std::vector<DualQuaternion> dqs;
	for (const AMatrix& m : transforms) dqs.push_back(toDQ(m));
	Skinned out{points, points};
	ofxFBXLinearSkin(mode, t, transforms.data(), points.data(), out.linear.data());
	ofxFBXDualQuaternionSkin(mode, t, dqs.data(), points.data(), out.dual.data());
	return out;
}

TEST(SkinningKernels, HalfTwistCollapsesLinearButKeepsTheRadiusWithDualQuaternions) {
	// A ring around the x axis, weighted half to an unmoved bone and half to one turned 180 degrees.
	const std::vector<AMatrix> transforms = {AMatrix(), rotation({1, 0, 0}, 180)};
	std::vector<Vector4> ring;
	std::vector<std::vector<double>> weights;
	for (int i = 0; i < 8; ++i) {
		const double a = i * M_PI / 4;
		ring.push_back({0.5, std::cos(a), std::sin(a), 1});
		weights.push_back({0.5, 0.5});
	}
	const Skinned s = skin(LinkMode::Normalize, weights, transforms, ring);
	for (size_t i = 0; i < ring.size(); ++i) {
		EXPECT_NEAR(std::hypot(s.linear[i].y, s.linear[i].z), 0.0, 1e-9) << "linear blending collapses the twist";
		EXPECT_NEAR(std::hypot(s.dual[i].y, s.dual[i].z), 1.0, 1e-9) << "dual quaternions keep the radius";
		EXPECT_NEAR(s.dual[i].x, 0.5, 1e-9);
	}
}

// Both methods carry a point equally far for a weight; they differ only in how turns blend.
TEST(SkinningKernels, LinkModesPlaceAPartlyWeightedPointAsTheDeformersDo) {
	const Vector4 p(1, 1, 1, 1);
	const AMatrix move = translation(2, 0, 0);
	const AMatrix turn = rotation({0, 0, 1}, 90);
	struct Case {
		const char* name;
		LinkMode mode;
		std::vector<double> weights;
		std::vector<AMatrix> transforms;
		Vector4 expected;
	};
	const std::vector<Case> cases = {
	        // The weight is divided out: a point weighted 0.5 lands where the cluster alone takes it.
	        {"normalize, one cluster at 0.5", LinkMode::Normalize, {0.5}, {move}, {3, 1, 1}},
	        {"normalize, two clusters at 0.25", LinkMode::Normalize, {0.25, 0.25}, {move, move}, {3, 1, 1}},
	        // The rest of the weight stays with the source: halfway.
	        {"total one, one cluster at 0.5", LinkMode::TotalOne, {0.5}, {move}, {2, 1, 1}},
	        {"total one, full weight", LinkMode::TotalOne, {1.0}, {move}, {3, 1, 1}},
	        {"additive, one cluster at 0.5", LinkMode::Additive, {0.5}, {move}, {2, 1, 1}},
	        // Additive influences multiply, the later cluster applied last: move, then turn.
	        {"additive, move then turn", LinkMode::Additive, {1.0, 1.0}, {move, turn}, {-1, 3, 1}},
	};
	for (const Case& c : cases) {
		const Skinned s = skin(c.mode, {c.weights}, c.transforms, {p});
		EXPECT_TRUE(player::near(s.linear[0], c.expected, 1e-9)) << c.name << " (linear)";
		EXPECT_TRUE(player::near(s.dual[0], c.expected, 1e-9)) << c.name << " (dual quaternion)";
	}
}

TEST(SkinningKernels, UninfluencedPointsKeepTheirRestPosition) {
	const std::vector<Vector4> points = {{1, 2, 3, 1}, {4, 5, 6, 1}};
	for (LinkMode mode : {LinkMode::Normalize, LinkMode::Additive, LinkMode::TotalOne}) {
		const Skinned s = skin(mode, {{}, {1.0}}, {translation(0, 0, 1)}, points);
		EXPECT_EQ(s.linear[0], points[0]);
		EXPECT_EQ(s.dual[0], points[0]);
		EXPECT_TRUE(player::near(s.linear[1], {4, 5, 7}, 1e-12));
	}
}

TEST(SkinningKernels, BlendWeightsBelongToTheListedPoints) {
	const std::vector<Vector4> linear = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
	const std::vector<Vector4> dual = {{0, 10, 0}, {1, 10, 0}, {2, 10, 0}, {3, 10, 0}};
	std::vector<Vector4> out(4);
	// Listed out of order, with one entry past the points; point 3 is not listed.
	ofxFBXBlendSkin({2, 0, 1, 7}, {1.0, 0.0, 0.5, 1.0}, linear.data(), dual.data(), out.data(), out.size());
	const std::vector<Vector4> expected = {{0, 0, 0}, {1, 5, 0}, {2, 10, 0}, {3, 0, 0}};
	for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(player::near(out[i], expected[i], 1e-12)) << i;
}

// An in-memory mesh: a triangle and one more point, one bone at (0, 0, 1) moved to (0, 0, 2).
struct RiggedTriangle {
	fbx::Node root, bone, meshNode; // a node without a parent is the scene root
	fbx::Mesh mesh;
	std::vector<std::unique_ptr<fbx::Skin>> skins;
	std::vector<std::unique_ptr<fbx::Cluster>> clusters;

	RiggedTriangle() {
		bone.parent = meshNode.parent = &root;
		bone.name = "Bone";
		bone.attributeType = fbx::AttributeType::Skeleton;
		bone.transform.translation = {0, 0, 2};
		meshNode.mesh = &mesh;
		mesh.nodes.push_back(&meshNode);
		mesh.controlPoints = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
		mesh.polygonVertices = {0, 1, 2};
		mesh.polygonStarts = {0, 3};
	}
	fbx::Skin* addSkin(fbx::SkinningType type = fbx::SkinningType::Linear) {
		skins.push_back(std::make_unique<fbx::Skin>());
		skins.back()->skinningType = type;
		mesh.skins.push_back(skins.back().get());
		return skins.back().get();
	}
	fbx::Cluster* addCluster(fbx::Skin* skin, fbx::LinkMode mode, std::vector<int> indices,
	                         std::vector<double> weights) {
		clusters.push_back(std::make_unique<fbx::Cluster>());
		fbx::Cluster* c = clusters.back().get();
		c->linkMode = mode;
		c->link = &bone;
		c->transformLink = translation(0, 0, 1);
		c->indices = std::move(indices);
		c->weights = std::move(weights);
		skin->clusters.push_back(c);
		return c;
	}
	std::vector<ofVec3f> deform(bool controlPointLayout) {
		ofxFBXSkinning skinning;
		skinning.setup(&mesh, controlPointLayout);
		ofMesh target;
		for (size_t i = 0; i < (controlPointLayout ? mesh.controlPoints.size() : 3); ++i) target.addVertex(ofVec3f());
		skinning.update(&target, fbx::Time::infinite(), nullptr, nullptr);
		return target.getVertices();
	}
};

TEST(SkinTables, BadClusterEntriesAreSkippedAndTheRestSkinned) {
	RiggedTriangle rig;
	fbx::Skin* skin = rig.addSkin();
	// Negative, past the end, zero weight, and a weights array shorter than the indices.
	rig.addCluster(skin, LinkMode::Normalize, {-1, 0, 99, 1, 2, 3}, {1.0, 1.0, 1.0, 0.0, 1.0});
	const std::vector<ofVec3f> v = rig.deform(true);
	EXPECT_TRUE(player::near(v[0], {0, 0, 1}, 1e-6f));
	EXPECT_TRUE(player::near(v[1], {1, 0, 0}, 1e-6f)) << "a zero weight leaves the point";
	EXPECT_TRUE(player::near(v[2], {0, 1, 1}, 1e-6f));
	EXPECT_TRUE(player::near(v[3], {1, 1, 0}, 1e-6f)) << "no weight listed for it";
}

TEST(SkinTables, AnEmptyFirstSkinTakesTheLinkModeFromTheNextOne) {
	RiggedTriangle rig;
	rig.addSkin();
	fbx::Skin* second = rig.addSkin();
	rig.addCluster(second, LinkMode::TotalOne, {0, 1, 2}, {0.5, 0.5, 1.0});
	ofxFBXSkinning skinning;
	skinning.setup(&rig.mesh, true);
	EXPECT_EQ(skinning.getLinkMode(), LinkMode::TotalOne);
	const std::vector<ofVec3f> v = rig.deform(true);
	EXPECT_TRUE(player::near(v[0], {0, 0, 0.5f}, 1e-6f));
	EXPECT_TRUE(player::near(v[2], {0, 1, 1}, 1e-6f));
}

TEST(SkinTables, TheFirstSkinGivesTheMethodAndItsFirstClusterTheLinkModeLinkedOrNot) {
	// The first skin's only cluster has no link: it moves nothing, yet its skin's method and its
	// link mode decide how the second skin's cluster (point 0 at 0.5) is applied.
	struct Case {
		const char* name;
		fbx::SkinningType first, second;
		bool secondSkin;
		const char* line;
		float z0;
	};
	const Case cases[] = {
	        {"dual quaternion first", fbx::SkinningType::DualQuaternion, fbx::SkinningType::Linear, true,
	         "ofxFBXMesh :: computeSkinDeformation :: eDualQuaternion \n", 0.5f},
	        {"blend first", fbx::SkinningType::Blend, fbx::SkinningType::DualQuaternion, true,
	         "ofxFBXMesh :: computeSkinDeformation :: eBlend \n", 0.5f},
	        {"linear first", fbx::SkinningType::Linear, fbx::SkinningType::DualQuaternion, true, "", 0.5f},
	        // Only unlinked clusters: the method still runs, and nothing moves.
	        {"no linked cluster", fbx::SkinningType::DualQuaternion, fbx::SkinningType::Linear, false,
	         "ofxFBXMesh :: computeSkinDeformation :: eDualQuaternion \n", 0.0f},
	};
	for (const Case& c : cases) {
		RiggedTriangle rig;
		fbx::Skin* first = rig.addSkin(c.first);
		first->controlPointIndices = {0};
		first->blendWeights = {1.0};
		rig.addCluster(first, LinkMode::TotalOne, {1}, {1.0})->link = nullptr;
		if (c.secondSkin) rig.addCluster(rig.addSkin(c.second), LinkMode::Normalize, {0}, {0.5});
		ofxFBXSkinning skinning;
		skinning.setup(&rig.mesh, true);
		EXPECT_EQ(skinning.getSkinningType(), c.first) << c.name;
		EXPECT_EQ(skinning.getLinkMode(), LinkMode::TotalOne) << c.name;
		player::CaptureStdout out;
		const std::vector<ofVec3f> v = rig.deform(true);
		EXPECT_EQ(out.text(), c.line) << c.name;
		EXPECT_TRUE(player::near(v[0], {0, 0, c.z0}, 1e-6f)) << c.name << ": total-one halfway";
		EXPECT_TRUE(player::near(v[1], {1, 0, 0}, 1e-6f)) << c.name << ": the unlinked cluster moves nothing";
	}
}

TEST(SkinTables, ClustersOfEverySkinAccumulateIntoOnePoint) {
	// Two skins each give point 0 half its weight: the second must not restart the blend.
	for (fbx::SkinningType type : {fbx::SkinningType::Linear, fbx::SkinningType::DualQuaternion}) {
		RiggedTriangle rig;
		rig.addCluster(rig.addSkin(type), LinkMode::TotalOne, {0}, {0.5});
		rig.addCluster(rig.addSkin(type), LinkMode::TotalOne, {0}, {0.5});
		player::CaptureStdout quiet;
		const std::vector<ofVec3f> v = rig.deform(true);
		EXPECT_TRUE(player::near(v[0], {0, 0, 1}, 1e-6f)) << static_cast<int>(type);
	}
}

TEST(SkinTables, PerCornerLayoutWritesEveryCornerFromItsControlPoint) {
	RiggedTriangle rig;
	rig.addCluster(rig.addSkin(), LinkMode::Normalize, {0, 1, 2}, {1.0, 1.0, 1.0});
	rig.mesh.polygonVertices = {2, 0, 1};
	const std::vector<ofVec3f> v = rig.deform(false);
	ASSERT_EQ(v.size(), 3u);
	EXPECT_TRUE(player::near(v[0], {0, 1, 1}, 1e-6f));
	EXPECT_TRUE(player::near(v[1], {0, 0, 1}, 1e-6f));
	EXPECT_TRUE(player::near(v[2], {1, 0, 1}, 1e-6f));
}

} // namespace
