// What the rig fixture holds, read back exactly: tree, skeleton roots, mesh layers, skin, pose,
// materials through their template, textures and embedded media, animation and settings.
#include "FbxTestSupport.h"

using namespace fbxtest;
using fbx::Vector4;

// Every test gets a freshly loaded rig scene owned by the fixture; node() reports a missing name
// with EXPECT, since it must return a value, and then returns null.
class FbxRig : public ::testing::Test {
protected:
	void SetUp() override { scene = loadFixture("rig_7400.fbx"); }
	fbx::Node* node(const char* name) {
		fbx::Node* n = scene->findNode(name);
		EXPECT_NE(n, nullptr) << name;
		return n;
	}
	std::unique_ptr<fbx::Scene> scene;
};

TEST_F(FbxRig, TreeAttributesAndSkeletonRoots) {
	fbx::Node* root = scene->rootNode();
	ASSERT_EQ(root->children.size(), 2u);
	EXPECT_EQ(root->children[0]->name, "Armature");
	EXPECT_EQ(root->children[1]->name, "Body");
	fbx::Node* arm = node("Armature");
	fbx::Node* bone = node("Root");
	fbx::Node* child = node("Child");
	EXPECT_EQ(arm->attributeType, fbx::AttributeType::Null);
	EXPECT_EQ(bone->attributeType, fbx::AttributeType::Skeleton);
	EXPECT_EQ(bone->parent, arm);
	EXPECT_EQ(child->parent, bone);
	// The armature is a null, so the top bone counts as the skeleton root; its child does not.
	EXPECT_FALSE(arm->isSkeletonRoot());
	EXPECT_TRUE(bone->isSkeletonRoot());
	EXPECT_FALSE(child->isSkeletonRoot());
	EXPECT_EQ(node("Body")->attributeType, fbx::AttributeType::Mesh);
	EXPECT_EQ(node("Body")->mesh, scene->meshes()[0]);
}

TEST_F(FbxRig, MeshPolygonsAndLayerElements) {
	const fbx::Mesh& m = *scene->meshes()[0];
	ASSERT_EQ(m.controlPoints.size(), 6u);
	EXPECT_TRUE(near(m.controlPoints[4], {1, 2, 0}));
	EXPECT_EQ(m.controlPoints[4].w, 1.0);
	// There are four polygons: polygon 2 has three corners, so its corner 3 gives -1, and polygon
	// 4 is past the last one, which also gives -1.
	ASSERT_EQ(m.polygonCount(), 4);
	EXPECT_EQ(m.polygonVertex(2, 2), 4);
	EXPECT_EQ(m.polygonVertex(2, 3), -1);
	EXPECT_EQ(m.polygonVertex(4, 0), -1);
	ASSERT_EQ(m.normals.size(), 1u);
	// Direct ByPolygonVertex normals are read by overall corner; corner 4 being polygon 1's second
	// corner means polygon 0 has three corners.
	EXPECT_EQ(m.normals[0].mapping, fbx::MappingMode::ByPolygonVertex);
	EXPECT_EQ(m.normals[0].reference, fbx::ReferenceMode::Direct);
	Vector4 n;
	ASSERT_TRUE(m.polygonVertexNormal(1, 1, n)); // corner 4 of the mesh
	EXPECT_TRUE(near(n, {0, 0.6, 0.8}));
	ASSERT_EQ(m.uvSetNames(), std::vector<std::string>{"UVMap"});
	EXPECT_EQ(m.uvs[0].reference, fbx::ReferenceMode::IndexToDirect);
	Vector4 uv;
	ASSERT_TRUE(m.polygonVertexUV(3, 2, "UVMap", uv)); // control point 5 = (0, 2) -> (0, 1)
	EXPECT_TRUE(near(uv, {0, 1, 0}));
	// A UV set name that the mesh lacks makes the lookup return false.
	EXPECT_FALSE(m.polygonVertexUV(3, 2, "Other", uv));
	EXPECT_EQ(m.materials[0].mapping, fbx::MappingMode::ByPolygon);
	EXPECT_EQ(m.polygonMaterial(0), 0);
	EXPECT_EQ(m.polygonMaterial(3), 1);
	EXPECT_EQ(m.node(), node("Body"));
}

TEST_F(FbxRig, SkinClustersAndBindPose) {
	const fbx::Mesh& m = *scene->meshes()[0];
	ASSERT_EQ(m.skins.size(), 1u);
	const fbx::Skin& skin = *m.skins[0];
	EXPECT_EQ(skin.skinningType, fbx::SkinningType::Linear);
	EXPECT_EQ(skin.geometry, &m);
	ASSERT_EQ(skin.clusters.size(), 2u);
	// Cluster 1 binds Child to control points 2 to 5; its transform is the identity matrix, and
	// transformLink carries Child's bind translation (0, 1, 0.5).
	const fbx::Cluster& c = *skin.clusters[1];
	EXPECT_EQ(c.link, node("Child"));
	EXPECT_EQ(c.linkMode, fbx::LinkMode::Normalize);
	EXPECT_EQ(c.indices, (std::vector<int>{2, 3, 4, 5}));
	EXPECT_EQ(c.weights, (std::vector<double>{0.5, 0.5, 1.0, 1.0}));
	EXPECT_TRUE(near(c.transformLink.getT(), {0, 1, 0.5}));
	EXPECT_TRUE(c.transform == fbx::AMatrix());
	// The bind matrix agrees with the evaluated unanimated pose.
	EXPECT_TRUE(c.transformLink.isNear(node("Child")->evaluateGlobalTransform(), 1e-12));
	ASSERT_EQ(scene->poses().size(), 1u);
	const fbx::Pose& pose = *scene->poses()[0];
	EXPECT_TRUE(pose.bindPose);
	// The pose holds three nodes; Child's entry is a global matrix, and the Armature null is not
	// in the pose, so find gives -1 for it.
	EXPECT_EQ(pose.count(), 3u);
	const int i = pose.find(node("Child"));
	ASSERT_GE(i, 0);
	EXPECT_FALSE(pose.isLocalMatrix(static_cast<size_t>(i)));
	EXPECT_TRUE(near(pose.matrix(static_cast<size_t>(i)).getT(), {0, 1, 0.5}));
	EXPECT_EQ(pose.find(node("Armature")), -1);
}

TEST_F(FbxRig, MaterialsThroughTemplateAndDefaults) {
	fbx::Node* body = node("Body");
	ASSERT_EQ(body->materials.size(), 2u);
	// Property lookups fall through the material's own value, then the file's template, then a
	// standard default, and a name that none of them knows returns false.
	const fbx::Material& red = *body->material(0);
	const fbx::Material& blue = *body->material(1);
	EXPECT_EQ(red.name, "Red");
	EXPECT_EQ(red.shadingModel, "phong");
	// An index past the node's two materials gives null.
	EXPECT_EQ(body->material(2), nullptr);
	Vector4 c;
	double f = 0;
	ASSERT_TRUE(red.getColor("DiffuseColor", c));
	EXPECT_TRUE(near(c, {1, 0.5, 0}));
	ASSERT_TRUE(red.getDouble("DiffuseFactor", f));
	EXPECT_EQ(f, 0.5); // its own value
	ASSERT_TRUE(blue.getDouble("DiffuseFactor", f));
	EXPECT_EQ(f, 1.0); // the file's template
	ASSERT_TRUE(red.getColor("SpecularColor", c));
	EXPECT_TRUE(near(c, {0.3, 0.3, 0.3})); // template again
	ASSERT_TRUE(blue.getDouble("ShininessExponent", f));
	EXPECT_EQ(f, 25.0);
	ASSERT_TRUE(red.getColor("EmissiveColor", c));
	EXPECT_TRUE(near(c, {0, 0, 0.25}));
	ASSERT_TRUE(blue.getColor("EmissiveColor", c)); // neither: the standard default
	EXPECT_TRUE(near(c, {0, 0, 0}));
	EXPECT_FALSE(red.getColor("NoSuchColor", c));
}

TEST_F(FbxRig, FileLayeredAndEmbeddedTextures) {
	const fbx::Material& red = *node("Body")->material(0);
	const fbx::Material& blue = *node("Body")->material(1);
	// fileTextures and layeredTextures take a property name and return that kind of texture
	// connected to it; the other kind or another property gives an empty list.
	const auto files = red.fileTextures("DiffuseColor");
	ASSERT_EQ(files.size(), 1u);
	EXPECT_TRUE(red.fileTextures("EmissiveColor").empty());
	EXPECT_TRUE(red.layeredTextures("DiffuseColor").empty());
	const fbx::Texture& t = *files[0];
	// The absolute and the relative file names are kept apart, exactly as stored.
	EXPECT_EQ(t.fileName, "C:/elsewhere/textures/skin.png");
	EXPECT_EQ(t.relativeFileName, "textures/skin.png");
	EXPECT_EQ(t.uvSet, "UVMap");
	ASSERT_NE(t.video, nullptr);
	EXPECT_EQ(t.video->fileName, "C:/elsewhere/textures/skin.png");
	// The video content is held as a std::string with its length, so it keeps every embedded byte.
	EXPECT_EQ(t.video->content, std::string("\x89PNG\r\n\x1a\nnot really an image"));
	const auto layered = blue.layeredTextures("DiffuseColor");
	ASSERT_EQ(layered.size(), 1u);
	ASSERT_EQ(layered[0]->layers.size(), 2u);
	EXPECT_EQ(layered[0]->layers[0]->fileName, "base.png");
	EXPECT_EQ(layered[0]->layers[1]->fileName, "overlay.png");
	// blendModes and alphas line up with layers, one entry per layer.
	EXPECT_EQ(layered[0]->blendModes, (std::vector<int>{0, 1}));
	EXPECT_EQ(layered[0]->alphas, (std::vector<double>{1.0, 0.5}));
	EXPECT_TRUE(blue.fileTextures("DiffuseColor").empty());
	// Three matches the file texture plus the two layers of the layered texture.
	EXPECT_EQ(scene->textures().size(), 3u);
	EXPECT_EQ(scene->videos().size(), 1u);
}

TEST_F(FbxRig, AnimationStackTakesAndSettings) {
	ASSERT_EQ(scene->animStacks().size(), 1u);
	const fbx::AnimStack& s = *scene->animStacks()[0];
	EXPECT_EQ(s.name, "Walk");
	EXPECT_EQ(scene->currentAnimStack(), &s);
	EXPECT_EQ(scene->findAnimStack("Walk"), &s);
	EXPECT_EQ(scene->findAnimStack("Run"), nullptr);
	// Two seconds in ticks is the length shared by the stack, the take and the timeline below.
	EXPECT_EQ(s.localTimeSpan.stop.ticks, 2 * fbx::Time::kTicksPerSecond);
	ASSERT_EQ(s.layers.size(), 1u);
	fbx::TimeSpan take;
	ASSERT_TRUE(scene->takeInfo("Walk", take));
	EXPECT_EQ(take.stop.ticks, 2 * fbx::Time::kTicksPerSecond);
	EXPECT_FALSE(scene->takeInfo("Run", take));
	EXPECT_EQ(scene->currentTakeName(), "Walk");
	// Curves are found by node id, property and channel; Child animates Z rotation with three keys
	// and has no curve on X.
	const fbx::AnimCurve* z = s.layers[0]->curve(node("Child")->id, "Lcl Rotation", 2);
	ASSERT_NE(z, nullptr);
	EXPECT_EQ(z->keys.size(), 3u);
	EXPECT_EQ(s.layers[0]->curve(node("Child")->id, "Lcl Rotation", 0), nullptr);
	const fbx::GlobalSettings& g = scene->globalSettings();
	EXPECT_EQ(g.axisSystem, fbx::AxisSystem::yUpRightHanded());
	EXPECT_EQ(g.unitScaleFactor, 1.0);
	EXPECT_EQ(g.timeMode, fbx::TimeMode::Frames24);
	EXPECT_EQ(g.frameRate(), 24.0);
	EXPECT_EQ(g.timelineDefaultSpan.stop.ticks, 2 * fbx::Time::kTicksPerSecond);
}
