// What every model file must be so the runtime loads it without converting anything, and the two
// small models (the popped eye and the brain).

#include <gtest/gtest.h>

#include <filesystem>

#include "ModelTestSupport.h"
#include "ofImage.h"
#include "ofPixels.h"

using models::load;

namespace {

const char* const kModels[] = {"dog7-Texturedsm.fbx", "inGameBase.fbx", "eye.fbx", "Brain.fbx"};

TEST(ModelFiles, NeedNoConversionAtLoad) {
	for (const char* name : kModels) {
		SCOPED_TRACE(name);
		auto scene = load(name);
		ASSERT_TRUE(scene->isLoaded());
		const fbx::GlobalSettings& gs = scene->globalSettings();
		// Y up, front +Z, right-handed: the reader's own target, so no axis conversion runs.
		EXPECT_TRUE(gs.axisSystem == fbx::AxisSystem::yUpRightHanded())
		        << "up " << gs.axisSystem.upAxis * gs.axisSystem.upSign << " front "
		        << gs.axisSystem.frontAxis * gs.axisSystem.frontSign;
		EXPECT_EQ(gs.unitScaleFactor, 1.0);
		ASSERT_FALSE(scene->rootNode()->children.empty());
		for (const fbx::Node* top : scene->rootNode()->children) {
			SCOPED_TRACE(top->name);
			EXPECT_TRUE(top->evaluateGlobalTransform().isNear(fbx::AMatrix(), 1e-9));
			EXPECT_TRUE(top->geometricTransform().isNear(fbx::AMatrix(), 1e-9));
		}
	}
}

// Textures are found by the bare file name next to the model; Linux file names are case-sensitive,
// so the name in the file must be exactly the name on disk (the eye's is read from the material).
TEST(ModelFiles, TexturesArePngsNextToTheFile) {
	const struct {
		const char* model;
		const char* texture;
	} cases[] = {
	        {"eye.fbx", "eye.png"},
	        {"dog7-Texturedsm.fbx", "dog7-Textured-multi.png"},
	        {"Brain.fbx", "Brain.png"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.model);
		auto scene = load(c.model);
		ASSERT_FALSE(scene->meshes().empty());
		const fbx::Node* node = scene->meshes()[0]->node();
		ASSERT_NE(node, nullptr);
		ASSERT_NE(node->material(0), nullptr);
		auto textures = node->material(0)->fileTextures("DiffuseColor");
		ASSERT_EQ(textures.size(), 1u);
		EXPECT_EQ(textures[0]->relativeFileName, c.texture);
		EXPECT_TRUE(std::filesystem::exists(models::dataPath(c.texture)));
	}
}

TEST(EyeModel, IsOneUnskinnedSphereOfRadiusTenLookingTowardsMinusY) {
	auto scene = load("eye.fbx");
	ASSERT_EQ(scene->meshes().size(), 1u);
	const fbx::Mesh& mesh = *scene->meshes()[0];
	EXPECT_TRUE(mesh.skins.empty());
	EXPECT_TRUE(models::skeletonRoots(*scene).empty());

	const auto points = models::modelPoints(mesh);
	EXPECT_TRUE(models::near(models::bounds(points).centre(), {0, 0, 0}, 0.3));
	for (const fbx::Vector4& p : points) EXPECT_NEAR(p.length3(), 10.0, 0.5);

	// The pupil: the texel under the front pole is dark, the texels around the sides are not.
	ofPixels tex;
	ASSERT_TRUE(ofLoadImage(tex, models::dataPath("eye.png")));
	ASSERT_EQ(mesh.uvSetNames().size(), 1u);
	const std::string set = mesh.uvSetNames()[0];
	auto lumaAt = [&](const fbx::Vector4& uv) {
		int x = std::clamp(static_cast<int>(uv.x * tex.getWidth()), 0, static_cast<int>(tex.getWidth()) - 1);
		int y = std::clamp(static_cast<int>((1.0 - uv.y) * tex.getHeight()), 0, static_cast<int>(tex.getHeight()) - 1);
		ofColor c = tex.getColor(x, y);
		return (c.r + c.g + c.b) / 3.0;
	};
	double front = 1e9, sideSum = 0;
	int sides = 0;
	for (int p = 0; p < mesh.polygonCount(); ++p)
		for (int k = 0; k < mesh.polygonSize(p); ++k) {
			const fbx::Vector4& pos = points[mesh.polygonVertex(p, k)];
			fbx::Vector4 uv;
			ASSERT_TRUE(mesh.polygonVertexUV(p, k, set, uv));
			if (pos.y < -9.9) front = std::min(front, lumaAt(uv));
			if (std::abs(pos.y) < 2.0) {
				sideSum += lumaAt(uv);
				++sides;
			}
		}
	ASSERT_GT(sides, 0);
	ASSERT_LT(front, 1e9) << "no vertex at the front pole";
	EXPECT_LT(front, 0.5 * sideSum / sides) << "the front pole should show the pupil";
}

TEST(BrainModel, IsASmallCentredTexturedMeshAtIdentity) {
	auto scene = load("Brain.fbx");
	ASSERT_FALSE(scene->meshes().empty());
	const fbx::Mesh& mesh = *scene->meshes()[0];
	ASSERT_NE(mesh.node(), nullptr);
	EXPECT_TRUE(mesh.node()->evaluateGlobalTransform().isNear(fbx::AMatrix(), 1e-9));

	const models::Box box = models::bounds(models::modelPoints(mesh));
	EXPECT_TRUE(models::near(box.centre(), {0, 0, 0}, 0.05));
	for (int i = 0; i < 3; ++i) {
		EXPECT_GT(box.size()[i], 0.6) << "axis " << i;
		EXPECT_LT(box.size()[i], 1.3) << "axis " << i;
	}

	EXPECT_TRUE(mesh.isTriangleMesh());
	// One network node per 4 vertices, each drawing a sphere: a few hundred triangles.
	EXPECT_GE(mesh.polygonCount(), 100);
	EXPECT_LE(mesh.polygonCount(), 1200);

	ASSERT_FALSE(mesh.normals.empty());
	ASSERT_FALSE(mesh.uvSetNames().empty());
	const std::string set = mesh.uvSetNames()[0];
	for (int p = 0; p < mesh.polygonCount(); ++p)
		for (int k = 0; k < mesh.polygonSize(p); ++k) {
			fbx::Vector4 n, uv;
			ASSERT_TRUE(mesh.polygonVertexNormal(p, k, n));
			EXPECT_NEAR(n.length3(), 1.0, 1e-3);
			ASSERT_TRUE(mesh.polygonVertexUV(p, k, set, uv));
			EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << uv.x << ", " << uv.y;
		}
}

} // namespace
