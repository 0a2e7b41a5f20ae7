// The preview tool's own logic: the blank-picture check the previews test relies on, and the
// model player posing the models for it.

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "PreviewApp.h"
#include "PreviewModel.h"

namespace {

TEST(PreviewBlankCheck, NeedsMoreThanAFewStrayPixels) {
	const ofColor bg(38, 42, 50);
	const struct {
		const char* what;
		int square; // side of a drawn square in a 100 x 100 picture
		ofColor colour;
		bool blank;
	} cases[] = {
	        {"background only", 0, bg, true},
	        {"a few stray pixels", 2, ofColor(255), true},
	        {"a colour close to the background", 60, ofColor(40, 44, 52), true},
	        {"a small model", 10, ofColor(200, 150, 100), false},
	        {"a dark model", 40, ofColor(0), false},
	};
	for (const auto& c : cases) {
		ofPixels pixels;
		pixels.allocate(100, 100, 4);
		for (int y = 0; y < 100; ++y)
			for (int x = 0; x < 100; ++x) pixels.setColor(x, y, x < c.square && y < c.square ? c.colour : bg);
		EXPECT_EQ(PreviewApp::isBlank(pixels, bg), c.blank) << c.what;
	}
}

TEST(PreviewPosing, TheRestPoseGivesBackTheMeshAndTheRunMovesIt) {
	PreviewModel model;
	ASSERT_TRUE(model.load(models::dataPath("dog7-Texturedsm.fbx"), false)) << model.error();
	ASSERT_TRUE(model.isAnimated());

	fbx::Scene scene;
	ASSERT_TRUE(scene.load(models::dataPath("dog7-Texturedsm.fbx")));
	const fbx::Mesh& mesh = *scene.meshes()[0];
	const auto points = models::modelPoints(mesh);

	// Bones at rest sit where they were bound: the skinned mesh is the stored one.
	model.pose(-1);
	const std::vector<ofVec3f> rest = model.vertices();
	ASSERT_EQ(rest.size(), static_cast<size_t>(mesh.polygonCount()) * 3);
	for (int p = 0; p < mesh.polygonCount(); ++p)
		for (int k = 0; k < 3; ++k) {
			const ofVec3f& v = rest[p * 3 + k];
			const fbx::Vector4& want = points[mesh.polygonVertex(p, k)];
			ASSERT_TRUE(models::near({v.x, v.y, v.z}, want, 1e-4)) << "polygon " << p;
		}
	// The atlas cell: texture coordinates stay in the top-left cell (the top of the v range).
	for (const ofVec2f& t : model.texCoords()) ASSERT_TRUE(t.x >= 0 && t.x <= 0.25f && t.y >= 0.75f && t.y <= 1.0f);

	// Mid-stride the left hind paw is in the air: the lowest vertex near that paw has risen.
	model.pose(11);
	const std::vector<ofVec3f> running = model.vertices();
	ASSERT_EQ(running.size(), rest.size());
	float restLow = 1e9f, runLow = 1e9f;
	for (size_t i = 0; i < rest.size(); ++i) {
		const ofVec3f& a = rest[i];
		if (a.x > 0.06f && a.y > 0.2f && a.z < 0.1f) {
			restLow = std::min(restLow, a.z);
			runLow = std::min(runLow, running[i].z);
		}
	}
	ASSERT_LT(restLow, 0.05f);
	EXPECT_GT(runLow, restLow + 0.15f);
}

} // namespace
