// Blend-shape channels with an in-between target: the segment each weight falls in, and the
// offsets showing in a player's skinned vertices in both mesh layouts.

#include <gtest/gtest.h>

#include <vector>

#include "PlayerTestSupport.h"
#include "fbx/BlendShapeChannel.h"
#include "fbx/Shape.h"
#include "ofxFBXSkinning.h"

namespace {

// Point 1 rises by 1 at the in-between (full weight 50) and by 3 at the full target (100).
struct Channel {
	fbx::Shape half, full;
	fbx::BlendShapeChannel channel;
	Channel() {
		half.indices = {1, 5}; // 5 is past the points: skipped
		half.offsets = {{0, 1, 0}, {9, 9, 9}};
		full.indices = {1};
		full.offsets = {{0, 3, 0}};
		channel.targets = {&half, &full};
		channel.fullWeights = {50, 100};
	}
};

TEST(BlendShapeChannels, WeightsBelowBetweenAndAboveTheInBetween) {
	struct Case {
		double weight;
		bool applies;
		double rise;
	};
	const std::vector<Case> cases = {
	        {-10, false, 0},
	        {0, false, 0},
	        {25, true, 0.5},
	        {50, true, 1},
	        {75, true, 2},
	        // Held at the full target's own weight the channel shows that target, not the base.
	        {100, true, 3},
	        // Past the last full weight the channel is skipped.
	        {100.5, false, 0},
	        {150, false, 0},
	};
	Channel c;
	for (const Case& k : cases) {
		std::vector<fbx::Vector4> points(2, fbx::Vector4(0, 0, 0, 1));
		player::CaptureStdout quiet;
		EXPECT_EQ(ofxFBXAddBlendShapeChannel(c.channel, k.weight, points.data(), points.size()), k.applies) << k.weight;
		EXPECT_TRUE(player::near(points[1], {0, k.rise, 0}, 1e-9)) << k.weight;
		EXPECT_TRUE(player::near(points[0], {0, 0, 0}, 0)) << k.weight;
	}
}

TEST(BlendShapeChannels, ReportTheFactorAndTheSegment) {
	Channel c;
	std::vector<fbx::Vector4> points(2);
	player::CaptureStdout out;
	for (double weight : {25.0, 75.0, 0.0, 150.0, 100.0})
		ofxFBXAddBlendShapeChannel(c.channel, weight, points.data(), points.size());
	// A skipped channel prints nothing.
	EXPECT_EQ(out.text(), "updateMesh : weight = 0.5\nupdateMesh : weight = 0.5 lStartWeight 50 lEndWeight 100\n"
	                      "updateMesh : weight = 1 lStartWeight 50 lEndWeight 100\n");
}

// The fixture's quad: its bone lifts it by 1 in z, and the channel (0 at 0 s to 150 at 1 s) pulls
// point 2 (1, 1, 0) along y by 1 at weight 50 and by 3 at weight 100.
class ShapesUnderSkin : public ::testing::TestWithParam<const char*> {};

TEST_P(ShapesUnderSkin, OffsetsShowInTheSkinnedVertices) {
	auto scene = player::load(player::fixturePath(GetParam()));
	ASSERT_EQ(scene->getMeshes().size(), 1u);
	ofxFBXManager p;
	p.setup(scene.get());
	ASSERT_NE(p.animLayer, nullptr) << "the player starts on the scene's current layer";
	struct Case {
		double seconds;
		float rise;
	};
	// At 0.8 s the weight, 120, is past the last full weight: the channel is skipped.
	for (const Case& k : std::vector<Case>{{0.0, 0.0f}, {1.0 / 6, 0.5f}, {0.5, 2.0f}, {0.8, 0.0f}}) {
		p.getCurrentAnimation().currentTime = fbx::Time::fromSeconds(k.seconds);
		p.getCurrentAnimation().bPlaying = false;
		player::CaptureStdout quiet;
		p.update();
		p.lateUpdate();
		const ofMesh& copy = p.getMeshes()[0];
		const ofMesh& base = scene->getMeshes()[0]->getOFMesh();
		ASSERT_EQ(copy.getNumVertices(), base.getNumVertices());
		for (size_t v = 0; v < copy.getNumVertices(); ++v) {
			ofVec3f expected = base.getVertex(v) + ofVec3f(0, 0, 1);
			if (base.getVertex(v).distance(ofVec3f(1, 1, 0)) < 1e-6f) expected.y += k.rise;
			EXPECT_TRUE(player::near(copy.getVertex(v), expected, 1e-5f))
			        << GetParam() << " t=" << k.seconds << " v" << v;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ShapesUnderSkin, ::testing::Values("shapes_points.fbx", "shapes_corners.fbx"));

} // namespace
