// Skins (link modes, associate models, skinning types, blend weights), blend shapes with
// in-between targets, control-point mapping and triangulation.
#include "FbxTestSupport.h"

using namespace fbxtest;
using fbx::Vector4;

namespace {

// Returns the one skin of a node's mesh; it checks with EXPECT because ASSERT cannot be used in a
// function that returns a value, so failures are reported and the test goes on.
const fbx::Skin& skinOf(const fbx::Scene& scene, const char* node) {
	const fbx::Node* n = scene.findNode(node);
	EXPECT_NE(n, nullptr);
	EXPECT_NE(n->mesh, nullptr);
	EXPECT_EQ(n->mesh->skins.size(), 1u);
	return *n->mesh->skins[0];
}

} // namespace

TEST(FbxSkin, LinkModesAssociateModelsAndSkinningTypes) {
	auto scene = loadFixture("skinning.fbx");
	// The two clusters of AdditiveMesh differ: the first has an associate model with its matrix,
	// translated by (0, 0, 2), and points back to its skin; the second has neither associate model
	// nor matrix.
	const fbx::Skin& additive = skinOf(*scene, "AdditiveMesh");
	EXPECT_EQ(additive.skinningType, fbx::SkinningType::Linear);
	ASSERT_EQ(additive.clusters.size(), 2u);
	const fbx::Cluster& a0 = *additive.clusters[0];
	EXPECT_EQ(a0.linkMode, fbx::LinkMode::Additive);
	EXPECT_EQ(a0.link, scene->findNode("BoneA"));
	EXPECT_EQ(a0.associateModel, scene->findNode("Associate"));
	EXPECT_TRUE(a0.hasAssociateModelMatrix);
	EXPECT_TRUE(near(a0.transformAssociateModel.getT(), {0, 0, 2}));
	EXPECT_EQ(a0.skin, &additive);
	const fbx::Cluster& a1 = *additive.clusters[1];
	EXPECT_EQ(a1.link, scene->findNode("BoneB"));
	EXPECT_EQ(a1.associateModel, nullptr);
	EXPECT_FALSE(a1.hasAssociateModelMatrix);
	EXPECT_EQ(a1.weights, (std::vector<double>{0.75, 1.0}));

	// The other meshes each cover one link mode or skinning type; the Blend skin also carries
	// blend weights 0, 0.5 and 1 for control points 0, 1 and 2.
	EXPECT_EQ(skinOf(*scene, "TotalMesh").clusters[0]->linkMode, fbx::LinkMode::TotalOne);
	EXPECT_EQ(skinOf(*scene, "DQMesh").skinningType, fbx::SkinningType::DualQuaternion);
	EXPECT_EQ(skinOf(*scene, "DQMesh").clusters[0]->linkMode, fbx::LinkMode::Normalize);
	const fbx::Skin& blend = skinOf(*scene, "BlendMesh");
	EXPECT_EQ(blend.skinningType, fbx::SkinningType::Blend);
	EXPECT_EQ(blend.controlPointIndices, (std::vector<int>{0, 1, 2}));
	EXPECT_EQ(blend.blendWeights, (std::vector<double>{0.0, 0.5, 1.0}));
	EXPECT_EQ(scene->clusters().size(), 5u);
	// BoneA is the top bone under a null; BoneB hangs below it.
	EXPECT_TRUE(scene->findNode("BoneA")->isSkeletonRoot());
	EXPECT_FALSE(scene->findNode("BoneB")->isSkeletonRoot());
	EXPECT_TRUE(near(scene->findNode("BoneB")->evaluateGlobalTransform().getT(), {1, 1, 0}));
}

TEST(FbxBlendShape, InBetweenTargetsAndAnimatedWeight) {
	auto scene = loadFixture("blend_shape.fbx");
	const fbx::Mesh& m = *scene->findNode("Face")->mesh;
	ASSERT_EQ(m.blendShapes.size(), 1u);
	// shapeCount is 2 though there is one channel, so it counts the in-between targets rather than
	// the channels.
	EXPECT_EQ(m.shapeCount(), 2);
	const fbx::BlendShape& b = *m.blendShapes[0];
	EXPECT_EQ(b.name, "Smile");
	ASSERT_EQ(b.channels.size(), 1u);
	const fbx::BlendShapeChannel& ch = *b.channels[0];
	// fullWeights lines up with targets: SmileHalf is reached fully at 50 and the second target at
	// 100.
	EXPECT_EQ(ch.fullWeights, (std::vector<double>{50.0, 100.0}));
	EXPECT_EQ(ch.deformPercent, 25.0);
	ASSERT_EQ(ch.targets.size(), 2u);
	EXPECT_EQ(ch.targets[0]->name, "SmileHalf");
	const std::vector<Vector4> half = ch.targets[0]->controlPoints(m);
	const std::vector<Vector4> full = ch.targets[1]->controlPoints(m);
	ASSERT_EQ(half.size(), 4u);
	EXPECT_TRUE(near(half[0], {0, 0, 0}));
	EXPECT_TRUE(near(half[1], {1, 0.5, 0}));
	EXPECT_TRUE(near(full[2], {1, 2, 0}));
	const fbx::AnimLayer& layer = *scene->currentAnimStack()->layers[0];
	// The channel stores DeformPercent as 25, but a curve found by the channel's id animates it
	// and reads 50 at 0.5 s.
	const fbx::AnimCurve* weight = layer.curve(ch.id, "DeformPercent");
	ASSERT_NE(weight, nullptr);
	EXPECT_DOUBLE_EQ(weight->evaluate(fbx::Time::fromSeconds(0.5)), 50.0);
	// At Time::infinite() evaluateProperty yields 25; the fallback passed in is also 25, so this
	// value alone does not tell the two apart.
	EXPECT_EQ(scene->evaluateProperty(ch.id, "DeformPercent", fbx::Time::infinite(), {25, 0, 0}).x, 25.0);
}

TEST(FbxMesh, ControlPointMappingAndAllSameMaterial) {
	auto scene = loadFixture("blend_shape.fbx");
	const fbx::Mesh& m = *scene->findNode("Face")->mesh;
	// With ByControlPoint normals the per-corner lookup goes through the corner's control point,
	// and here corner 2 of polygon 0 gives the same (0, 0.6, 0.8) as control point 2 read
	// directly.
	EXPECT_EQ(m.normals[0].mapping, fbx::MappingMode::ByControlPoint);
	Vector4 v;
	ASSERT_TRUE(m.controlPointNormal(2, v));
	EXPECT_TRUE(near(v, {0, 0.6, 0.8}));
	ASSERT_TRUE(m.polygonVertexNormal(0, 2, v));
	EXPECT_TRUE(near(v, {0, 0.6, 0.8}));
	ASSERT_TRUE(m.polygonVertexUV(0, 3, "Main", v)); // control point 3 goes through index 4
	EXPECT_TRUE(near(v, {0.5, 0.5, 0}));
	EXPECT_EQ(m.materials[0].mapping, fbx::MappingMode::AllSame);
	EXPECT_EQ(m.polygonMaterial(0), 0);
	EXPECT_EQ(scene->findNode("Face")->material(0)->shadingModel, "lambert");
	double shininess = 0;
	EXPECT_FALSE(scene->findNode("Face")->material(0)->getDouble("ShininessExponent", shininess));
}

TEST(FbxMesh, TriangulateFansPolygonsAndCarriesLayerElements) {
	// polygonStarts holds each polygon's first corner plus the end, so {0, 4, 7} makes a quad on
	// corners 0 to 3 and a triangle on corners 4 to 6.
	fbx::Mesh m;
	m.controlPoints = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {2, 0, 0, 1}};
	m.polygonVertices = {0, 1, 2, 3, 1, 4, 2}; // a quad and a triangle
	m.polygonStarts = {0, 4, 7};
	fbx::LayerElement normals;
	normals.mapping = fbx::MappingMode::ByPolygonVertex;
	// Each per-corner normal stores its own corner number in z, so after triangulation z tells
	// which old corner a new corner came from.
	for (int i = 0; i < 7; ++i) normals.direct.push_back({0, 0, static_cast<double>(i)});
	m.normals.push_back(normals);
	fbx::LayerElement materials;
	materials.mapping = fbx::MappingMode::ByPolygon;
	materials.reference = fbx::ReferenceMode::IndexToDirect;
	materials.index = {3, 5};
	m.materials.push_back(materials);
	ASSERT_FALSE(m.isTriangleMesh());
	m.triangulate();
	ASSERT_TRUE(m.isTriangleMesh());
	ASSERT_EQ(m.polygonCount(), 3);
	// The quad fans from its first corner into (0, 1, 2) and (0, 2, 3), so its corners 0 and 2 now
	// appear twice; the triangle stays (1, 4, 2).
	EXPECT_EQ(m.polygonVertices, (std::vector<int>{0, 1, 2, 0, 2, 3, 1, 4, 2}));
	Vector4 n;
	ASSERT_TRUE(m.polygonVertexNormal(1, 2, n)); // old corner 3 of the quad
	EXPECT_EQ(n.z, 3.0);
	ASSERT_TRUE(m.polygonVertexNormal(2, 0, n)); // first corner of the old triangle
	EXPECT_EQ(n.z, 4.0);
	// Materials are indexed per polygon, 3 for the quad and 5 for the triangle, and both triangles
	// cut from the quad keep its 3.
	EXPECT_EQ(m.polygonMaterial(0), 3);
	EXPECT_EQ(m.polygonMaterial(1), 3);
	EXPECT_EQ(m.polygonMaterial(2), 5);
	// Material indices are not held to any node's materials: one past them draws without one.
	// Negative ones mean none; only an index past any material ID an exporter writes is refused.
	std::string why;
	for (int index : {-7, 0, 5, fbx::LayerElement::kMaxMaterialIndex}) {
		m.materials[0].index = {3, index};
		EXPECT_TRUE(m.validate(why)) << index << ": " << why;
	}
	m.materials[0].index = {3, fbx::LayerElement::kMaxMaterialIndex + 1};
	EXPECT_FALSE(m.validate(why));
	EXPECT_NE(why.find("uses material 65536, beyond the largest material index 65535"), std::string::npos) << why;
	// A material array shorter than the polygons is read; the polygons past it have none.
	m.materials[0].index = {3};
	EXPECT_TRUE(m.validate(why)) << why;
	EXPECT_EQ(m.polygonMaterial(0), 3);
	// Only polygon 0 has an entry in the one-item array, so polygon 2 reads -1.
	EXPECT_EQ(m.polygonMaterial(2), -1);
}
