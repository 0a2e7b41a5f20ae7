// Loading model files into scenes without a GL context: the committed models with their callers'
// settings, mesh layouts and index ranges, materials, texture search, refusals and the report.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <sstream>

#include "FbxSceneSupport.h"
#include "TestSupport.h"
#include "ofxFBXMeshMaterial.h"

using namespace fbx_scene_test;

namespace {

// Points the data folder at the test data, so every relative path in these tests, and
// ofToDataPath, resolve there.
class FbxSceneLoad : public ::testing::Test {
protected:
	void SetUp() override { useTestDataFolder(); }
};

// Every triangle's three corners are three numbers of its own, so the index buffer is a
// permutation of 0 .. vertices - 1.
void expectUnsharedCorners(const ofMesh& mesh) {
	// Sorts a copy, leaving the mesh untouched; after sorting, index i equals i exactly when each
	// of 0 .. n - 1 occurs once. ASSERT_EQ in this void helper returns from the helper only, so
	// the calling test carries on after a mismatch.
	std::vector<ofIndexType> indices = mesh.getIndices();
	std::sort(indices.begin(), indices.end());
	for (size_t i = 0; i < indices.size(); ++i) ASSERT_EQ(indices[i], i);
}

} // namespace

// Every committed model builds one mesh in the per-corner layout: three vertices and three indices
// per triangle, all in one range at offset 0. For the dog, 1334 triangles give 4002 vertices and
// 4002 indices.
TEST_F(FbxSceneLoad, CommittedModelsLoadWithTheirCallersSettings) {
	struct Case {
		const char* file;
		ofxFBXSceneSettings settings;
		int triangles;
		bool textured;  // the mesh's material shows a texture
		bool materials; // materials were imported
		size_t animations;
	};
	const Case cases[] = {
	        {"dog7-Texturedsm.fbx", ofxFBXSceneSettings(), 1334, true, true, 1},
	        {"inGameBase.fbx", settings(true, false, true, true, false), 3816, false, false, 0},
	        {"eye.fbx", settings(false, true, true, true, false), 1088, true, true, 0},
	        {"Brain.fbx", settings(false, false, true, true, false), 740, false, false, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file);
		auto scene = loadHeadless(kModels + c.file, c.settings);
		ASSERT_NE(scene->getFBXScene(), nullptr);
		ASSERT_EQ(scene->getMeshes().size(), 1u);
		ofxFBXMesh& mesh = *scene->getMeshes()[0];
		EXPECT_FALSE(mesh.isAllByControlPoint());
		EXPECT_EQ(mesh.getOFMesh().getNumVertices(), size_t(3 * c.triangles));
		EXPECT_EQ(mesh.getOFMesh().getNumIndices(), size_t(3 * c.triangles));
		expectUnsharedCorners(mesh.getOFMesh());
		ASSERT_EQ(mesh.getNumSubMeshes(), 1);
		EXPECT_EQ(mesh.getSubMeshes()[0].indexOffset, 0);
		EXPECT_EQ(mesh.getSubMeshes()[0].indexCount, 3 * c.triangles);
		// Right after loading, the base mesh and the built mesh hold the same vertices.
		EXPECT_EQ(mesh.getBaseMesh().getVertices(), mesh.getOFMesh().getVertices());
		// The scene folder holds the models' images; the cache has one per file texture.
		EXPECT_EQ(scene->textureSlots.size(), scene->getFBXScene()->textures().size());
		ofxFBXMeshMaterial* material = scene->getMaterialOf(mesh.fbxMesh->node(0), 0);
		// The first node's material 0 exists only when materials were imported, and only then is
		// its texture checked.
		EXPECT_EQ(material != nullptr, c.materials);
		if (material) {
			EXPECT_EQ(material->getTexture() != nullptr, c.textured);
		}
		EXPECT_EQ(scene->animations.size(), c.animations);
		// The current animation layer is set exactly when the model has at least one animation.
		EXPECT_EQ(scene->currentAnimLayer != nullptr, c.animations > 0);
	}
}

TEST_F(FbxSceneLoad, DogRunsOneSixteenFrameClockAtTwentyFourFramesASecond) {
	auto scene = loadHeadless(kModels + "dog7-Texturedsm.fbx");
	ASSERT_EQ(scene->animations.size(), 1u);
	const ofxFBXAnimation& run = scene->animations[0];
	EXPECT_EQ(run.name, "Run");
	EXPECT_EQ(run.fbxStackName, "Run");
	EXPECT_EQ(run.stackIndex, 0);
	// Frame length in ticks: 1924423250 × 24 = 46186158000 ticks per second, and the scene and the
	// animation agree on it.
	EXPECT_EQ(scene->frameTime.ticks, 1924423250);
	EXPECT_EQ(run.frameTime.ticks, 1924423250);
	// 1000 / 24 is 41.67 milliseconds, held as 41.
	EXPECT_EQ(run.frameMillis, 41u);
	EXPECT_EQ(run.startTime.ticks, 0);
	// Sixteen frames at 24 a second last 16 / 24 s, about 0.667 s, and the current time starts at
	// the start time.
	EXPECT_NEAR(run.stopTime.secondsSince(run.startTime), 16.0 / 24.0, 1e-6);
	EXPECT_EQ(run.currentTime, run.startTime);
	EXPECT_EQ(run.getTotalNumFrames(), 16);
	// Animations force bones on: the dog's skin is linked.
	EXPECT_TRUE(scene->settings.importBones);
	EXPECT_FALSE(scene->clusters.empty());
}

TEST_F(FbxSceneLoad, AnimationsForceBonesAndShapesOn) {
	auto scene = loadHeadless("fbx_scene/report.fbx", settings(false, false, false, false, true));
	// Loading rewrites scene->settings: asking for animations turns bones and shapes on, while
	// materials keep the caller's false.
	EXPECT_TRUE(scene->settings.importBones);
	EXPECT_TRUE(scene->settings.importShapes);
	EXPECT_FALSE(scene->settings.importMaterials);
	ASSERT_EQ(scene->animations.size(), 2u);
	EXPECT_EQ(scene->animations[1].name, "Idle");
	EXPECT_EQ(scene->animations[1].stackIndex, 1);
	EXPECT_NEAR(scene->animations[1].stopTime.seconds(), 2.0, 1e-9);
}

// Polygons use materials 1, 0, 2, 1, -1 (the last drawn with the first material).
TEST_F(FbxSceneLoad, MaterialsByPolygonGetTheirOwnIndexRangesInBothLayouts) {
	struct Range {
		int offset, count;
		std::vector<ofIndexType> indices;
	};
	struct Case {
		const char* node;
		bool byControlPoint;
		size_t vertices;
		std::vector<Range> ranges;
	};
	// Trace for PerCorner: polygons 0 to 4 own corners 0-2, 3-5, 6-8, 9-11 and 12-14. Material 0
	// takes polygon 1 and polygon 4 (index -1), giving 3, 4, 5, 12, 13, 14; material 1 takes
	// polygons 0 and 3; material 2 takes polygon 2. Ranges follow material order, and each offset
	// is the sum of the counts before it. PerPoint groups the same way, but its indices are
	// control points.
	const Case cases[] = {
	        {"PerCorner", false, 15, {{0, 6, {3, 4, 5, 12, 13, 14}}, {6, 6, {0, 1, 2, 9, 10, 11}}, {12, 3, {6, 7, 8}}}},
	        {"PerPoint", true, 6, {{0, 6, {0, 2, 3, 3, 2, 5}}, {6, 6, {0, 1, 2, 1, 5, 2}}, {12, 3, {1, 4, 5}}}},
	        // An index array longer than the polygon list, one material for all, or none: one range.
	        {"LongIndex", false, 15, {{0, 15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}}},
	        {"AllSame", false, 15, {{0, 15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}}},
	        {"NoMaterial", false, 15, {{0, 15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}}},
	        // A quad is triangulated before it is built.
	        {"Quad", true, 4, {{0, 6, {0, 1, 2, 0, 2, 3}}}},
	};
	// One load serves every case; each case looks up the mesh by its node's name.
	auto scene = loadHeadless("fbx_scene/layouts.fbx");
	for (const Case& c : cases) {
		SCOPED_TRACE(c.node);
		ofxFBXMesh* mesh = meshNamed(*scene, c.node);
		ASSERT_NE(mesh, nullptr);
		EXPECT_EQ(mesh->isAllByControlPoint(), c.byControlPoint);
		const ofMesh& built = mesh->getOFMesh();
		EXPECT_EQ(built.getNumVertices(), c.vertices);
		ASSERT_EQ(mesh->getSubMeshes().size(), c.ranges.size());
		for (size_t r = 0; r < c.ranges.size(); ++r) {
			const ofxFBXSubMesh& sub = mesh->getSubMeshes()[r];
			EXPECT_EQ(sub.indexOffset, c.ranges[r].offset) << "range " << r;
			ASSERT_EQ(sub.indexCount, c.ranges[r].count) << "range " << r;
			// The range's slice of the built index buffer, compared as a whole.
			std::vector<ofIndexType> got(built.getIndices().begin() + sub.indexOffset,
			                             built.getIndices().begin() + sub.indexOffset + sub.indexCount);
			EXPECT_EQ(got, c.ranges[r].indices) << "range " << r;
		}
	}
}

TEST_F(FbxSceneLoad, CornerLayoutCarriesEachCornersPointAndCoordinate) {
	auto scene = loadHeadless("fbx_scene/layouts.fbx");
	const ofMesh& built = meshNamed(*scene, "PerCorner")->getOFMesh();
	ASSERT_EQ(built.getNumTexCoords(), 15u);
	// Triangle 2 is points 1, 4, 5; its UVs are the points' (x / 2, y).
	EXPECT_EQ(built.getVertex(6), ofVec3f(1, 0, 0));
	EXPECT_EQ(built.getVertex(7), ofVec3f(2, 0, 0));
	EXPECT_EQ(built.getVertex(8), ofVec3f(2, 1, 0));
	EXPECT_EQ(built.getTexCoord(8), ofVec2f(1, 1));
	// Coordinates are written only where they were sized for: all corners or none.
	const ofMesh& nameless = meshNamed(*scene, "NamelessUV")->getOFMesh();
	EXPECT_EQ(nameless.getNumIndices(), 15u);
	EXPECT_TRUE(nameless.getNumTexCoords() == 0 || nameless.getNumTexCoords() == nameless.getNumVertices());
	// A corner without a coordinate keeps (0, 0); its neighbours get theirs.
	const ofMesh& unmapped = meshNamed(*scene, "UnmappedCorner")->getOFMesh();
	ASSERT_EQ(unmapped.getNumTexCoords(), 15u);
	EXPECT_EQ(unmapped.getTexCoord(0), ofVec2f(0.25f, 0.75f));
	EXPECT_EQ(unmapped.getTexCoord(1), ofVec2f(0, 0));
	EXPECT_EQ(unmapped.getTexCoord(2), ofVec2f(0.25f, 0.75f));
	// The per-point mesh carries one normal per control point and no texture coordinates.
	const ofMesh& points = meshNamed(*scene, "PerPoint")->getOFMesh();
	EXPECT_EQ(points.getNumNormals(), 6u);
	EXPECT_EQ(points.getNormal(5), ofVec3f(0, 0, 1));
	EXPECT_FALSE(points.hasTexCoords());
}

TEST_F(FbxSceneLoad, MaterialsTakeColoursTimesFactorsAndTheirFirstTexture) {
	ScopedLogCapture log;
	auto scene = loadHeadless("fbx_scene/materials.fbx");
	auto materialOf = [&](const char* node) {
		return scene->getMaterialOf(meshNamed(*scene, node)->fbxMesh->node(0), 0);
	};

	ofxFBXMeshMaterial* factors = materialOf("Factors");
	ASSERT_NE(factors, nullptr);
	EXPECT_EQ(factors->getName(), "Factors");
	EXPECT_EQ(factors->getDiffuseColor(), ofFloatColor(0.5f, 0.25f, 0.0f, 1.0f));
	EXPECT_EQ(factors->getAmbientColor(), ofFloatColor(0.2f, 0.4f, 0.6f, 1.0f));
	EXPECT_EQ(factors->getSpecularColor(), ofFloatColor(0.25f, 0.25f, 0.25f, 1.0f));
	EXPECT_EQ(factors->getEmissiveColor(), ofFloatColor(0.0f, 0.0f, 1.0f, 1.0f));
	EXPECT_FLOAT_EQ(factors->getShininess(), 12.5f);
	EXPECT_EQ(factors->getTexture(), nullptr);
	// Lambert has no specular colour: black.
	EXPECT_EQ(materialOf("Lambert")->getSpecularColor(), ofFloatColor(0, 0, 0, 1));

	struct Case {
		const char* node;
		const char* texture; // the file texture whose cached texture it shows; null: none
	};
	// A material with both an emissive and a diffuse map shows the emissive map; a layered texture
	// shows its file layer, and without one the material gets no texture.
	const Case cases[] = {
	        {"EmissiveAndDiffuse", "EmissiveMap"},
	        {"LayeredWithFile", "LayerBase"},
	        {"LayeredWithoutFile", nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.node);
		ofxFBXMeshMaterial* material = materialOf(c.node);
		ASSERT_NE(material, nullptr);
		if (!c.texture) {
			EXPECT_EQ(material->getTexture(), nullptr);
			continue;
		}
		const fbx::Texture* file = textureNamed(*scene, c.texture);
		ASSERT_NE(file, nullptr);
		EXPECT_NE(material->getTexture(), nullptr);
		// The material shows the very texture cached for that file texture's id, and its textures
		// are left enabled.
		EXPECT_EQ(material->getTexture(), scene->getCachedTexture(file->id));
		EXPECT_TRUE(material->areTexturesEnabled());
	}

	// One material on two nodes: built once, shared.
	EXPECT_EQ(materialOf("SharedA"), materialOf("SharedB"));
	// One slot per reader material, so a material shared by two nodes is not built twice.
	EXPECT_EQ(scene->materialSlots.size(), scene->getFBXScene()->materials().size());
}

TEST_F(FbxSceneLoad, TexturesAreFoundWhereTheModelIsAndOnlyInLowerCaseFormats) {
	struct Case {
		const char* texture;
		const char* foundAt; // relative to the data folder; null: not cached
		ofLogLevel level;
		const char* module;
	};
	// Absolute paths from another machine, Windows paths and bare names all resolve in the model's
	// folder, and a relative path resolves under its maps folder. An upper-case extension is never
	// found, a corrupt image is found but fails to load, and a missing one is not found.
	const Case cases[] = {
	        {"ForeignAbsolute", "fbx_scene/cell_a.png", OF_LOG_VERBOSE, "Loaded the texture from "},
	        {"WindowsPath", "fbx_scene/cell_b.png", OF_LOG_VERBOSE, "Loaded the texture from "},
	        {"BareName", "fbx_scene/cell_c.png", OF_LOG_VERBOSE, "Loaded the texture from "},
	        {"RelativeOnly", "fbx_scene/maps/cell_e.png", OF_LOG_VERBOSE, "Loaded the texture from "},
	        {"UpperCase", nullptr, OF_LOG_WARNING, "Could not find texture "},
	        {"Corrupt", nullptr, OF_LOG_WARNING, "Failed to load texture for "},
	        {"Missing", nullptr, OF_LOG_WARNING, "Could not find texture "},
	};
	ScopedLogCapture log;
	auto scene = loadHeadless("fbx_scene/textures.fbx");
	// The absolute data folder; a found texture's log line names its full path under it.
	const std::string folder = ofToDataPath("", true);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.texture);
		const fbx::Texture* file = textureNamed(*scene, c.texture);
		ASSERT_NE(file, nullptr);
		ofxFBXMeshMaterial* material = scene->getMaterialOf(meshNamed(*scene, c.texture)->fbxMesh->node(0), 0);
		ASSERT_NE(material, nullptr);
		if (c.foundAt) {
			EXPECT_NE(scene->getCachedTexture(file->id), nullptr);
			EXPECT_EQ(material->getTexture(), scene->getCachedTexture(file->id));
			EXPECT_TRUE(log->has(c.level, c.module, folder + c.foundAt));
		} else {
			EXPECT_EQ(scene->getCachedTexture(file->id), nullptr);
			EXPECT_EQ(material->getTexture(), nullptr);
			// Failures are logged as warnings naming the file name the model gave.
			EXPECT_TRUE(log->has(c.level, c.module, file->fileName));
		}
	}
}

// Material 3 of a node with one material: the table grows to four records, the two between hold
// nothing, and the last has no program material, so it draws without one.
TEST_F(FbxSceneLoad, AMaterialIndexPastTheNodesMaterialsGetsItsOwnRangeWithoutAMaterial) {
	auto scene = loadHeadless("fbx_scene/past_materials.fbx");
	ofxFBXMesh* mesh = meshNamed(*scene, "PastMaterials");
	ASSERT_NE(mesh, nullptr);
	const std::vector<ofxFBXSubMesh>& records = mesh->getSubMeshes();
	ASSERT_EQ(records.size(), 4u);
	// Empty records 1 and 2 sit at offset 6, where the next non-empty range begins, and the last
	// record holds the six indices drawn for material 3.
	const int expected[4][2] = {{0, 6}, {6, 0}, {6, 0}, {6, 6}}; // offset, count
	for (size_t r = 0; r < 4; ++r) {
		EXPECT_EQ(records[r].indexOffset, expected[r][0]) << "record " << r;
		EXPECT_EQ(records[r].indexCount, expected[r][1]) << "record " << r;
	}
	const fbx::Node* node = mesh->fbxMesh->node(0);
	ASSERT_EQ(node->materials.size(), 1u);
	EXPECT_NE(scene->getMaterialOf(node, 0), nullptr);
	// The node has one material, so indices 1 to 3 find none.
	for (int i = 1; i < 4; ++i) EXPECT_EQ(scene->getMaterialOf(node, i), nullptr) << i;
}

TEST_F(FbxSceneLoad, TexturePathsNeedAFileWithALowerCaseImageExtension) {
	struct Case {
		std::string path;
		bool valid;
	};
	const Case cases[] = {
	        {"fbx_scene/cell_a.png", true},   {std::string(KELVORY_TEST_DATA_DIR) + "/fbx_scene/cell_a.png", true},
	        {"fbx_scene/CELL_D.PNG", false},  {"fbx_scene/missing.png", false},
	        {"fbx_scene/layouts.fbx", false}, {"fbx_scene", false},
	};
	// Valid only for an existing file with a lower-case image extension, given either relative to
	// the data folder or absolute. A directory, another file type, a missing file or an upper-case
	// extension fail.
	for (const Case& c : cases) EXPECT_EQ(ofxFBXScene::isValidTexturePath(c.path), c.valid) << c.path;
}

TEST_F(FbxSceneLoad, UnreadableFilesAreRefusedWithTheSceneError) {
	std::vector<std::string> files = {"fbx_scene/no_such_model.fbx", "fbx_scene/cell_a.png"};
	if (DIR* d = opendir(kReaderFixtures.c_str())) {
		while (dirent* e = readdir(d)) {
			const std::string n = e->d_name;
			// Adds every bad_*.fbx from the reader's fixture folder; the size check keeps the
			// suffix comparison inside the name.
			if (n.rfind("bad_", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".fbx") == 0)
				files.push_back(kReaderFixtures + n);
		}
		closedir(d);
	}
	// More than the two fixed entries means the folder scan found at least one broken fixture.
	ASSERT_GT(files.size(), 2u) << "the reader's broken fixtures are missing";
	for (const std::string& file : files) {
		SCOPED_TRACE(file);
		ScopedLogCapture log;
		// The importer's failure goes to stdout and the scene's error goes to the log, so both are
		// captured for each file.
		testing::internal::CaptureStdout();
		auto scene = loadHeadless(file);
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_TRUE(log->has(OF_LOG_ERROR, "ofxFBXScene", "An error occurred while loading the scene... :("));
		EXPECT_NE(out.find("Call to FbxImporter::Initialize() failed."), std::string::npos);
		EXPECT_TRUE(scene->getMeshes().empty());
		EXPECT_TRUE(scene->animations.empty());
		// A refused file leaves no meshes, animations or texture slots.
		EXPECT_TRUE(scene->textureSlots.empty());
	}
}

// A file of a version the reader does not read names both versions after the refusal; other
// refusals do not.
TEST_F(FbxSceneLoad, AnUnsupportedVersionIsReportedWithBothVersions) {
	const struct {
		const char* file;
		const char* reason;
	} cases[] = {
	        {"fbx_scene/old_version.fbx", "unsupported FBX version 6100 (at byte 23)"},
	        {"fbx_scene/old_version_ascii.fbx", "unsupported FBX version 6100 (ASCII FBX 7.x is read)"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.file);
		ScopedLogCapture log;
		testing::internal::CaptureStdout();
		auto scene = loadHeadless(c.file);
		const std::string out = testing::internal::GetCapturedStdout();
		const std::string path = ofToDataPath(c.file);
		// The whole stdout is compared: the reader's name line, the failure, and the reason after
		// the path as ofToDataPath gives it. It then names the supported format 7.7.0 and the
		// file's 6.1.0.
		EXPECT_EQ(out, "Autodesk FBX SDK version Kelvory FBX reader 0.1\n"
		               "Call to FbxImporter::Initialize() failed.\n"
		               "Error returned: " +
		                       path + ": " + c.reason +
		                       "\n\n"
		                       "FBX file format version for this FBX SDK is 7.7.0\n"
		                       "FBX file format version for file '" +
		                       path + "' is 6.1.0\n\n");
		EXPECT_TRUE(log->has(OF_LOG_ERROR, "ofxFBXScene", "An error occurred while loading the scene... :("));
		EXPECT_TRUE(scene->getMeshes().empty());
	}
	testing::internal::CaptureStdout();
	// A file broken in another way prints an error line but no version lines.
	auto broken = loadHeadless(kReaderFixtures + "bad_cycle.fbx");
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("Error returned: "), std::string::npos);
	EXPECT_EQ(out.find("FBX file format version"), std::string::npos) << out;
}

TEST_F(FbxSceneLoad, ASecondLoadIsRefusedAndChangesNothing) {
	ScopedLogCapture log;
	auto scene = loadHeadless("fbx_scene/layouts.fbx");
	const size_t meshes = scene->getMeshes().size();
	const size_t materials = scene->materialSlots.size();
	fbx::Scene* document = scene->getFBXScene();
	// A scene takes only one load; the second is refused, and its mesh and material counts and its
	// document pointer stay as before.
	EXPECT_FALSE(scene->load("fbx_scene/report.fbx"));
	EXPECT_EQ(scene->getMeshes().size(), meshes);
	EXPECT_EQ(scene->materialSlots.size(), materials);
	EXPECT_EQ(scene->getFBXScene(), document);
	// An empty animation list shows that nothing from report.fbx was added.
	EXPECT_TRUE(scene->animations.empty());
	bool refused = false;
	for (const LogLine& l : log->lines)
		refused |= l.level == OF_LOG_ERROR && l.module == "ofxFBXScene" &&
		           l.message.find("report.fbx") != std::string::npos;
	EXPECT_TRUE(refused);
}

TEST_F(FbxSceneLoad, ConsoleReportOfALoadAndItsEnd) {
	testing::internal::CaptureStdout();
	{
		auto scene = loadHeadless("fbx_scene/report.fbx");
		EXPECT_EQ(scene->getMeshes().size(), 1u);
	}
	std::string out = testing::internal::GetCapturedStdout();
	std::string golden = kelvory_test::readTextFile(std::string(KELVORY_TEST_DATA_DIR) + "/fbx_scene/report.golden");
	ASSERT_FALSE(golden.empty());
	const std::string placeholder = "<data>/";
	// The golden file holds <data>/ where the data folder goes; only its first occurrence is
	// replaced.
	golden.replace(golden.find(placeholder), placeholder.size(), ofToDataPath(""));
	EXPECT_EQ(out, golden);
}

TEST_F(FbxSceneLoad, ConfigureMeshMakesAnExactCopy) {
	auto scene = loadHeadless("fbx_scene/layouts.fbx");
	ofxFBXMesh& mesh = *meshNamed(*scene, "PerCorner");
	ofMesh copy;
	// The copy is given a stray vertex first, so equality shows configureMesh replaces its
	// contents rather than appending to them.
	copy.addVertex(ofVec3f(9, 9, 9));
	mesh.configureMesh(copy);
	EXPECT_EQ(copy.getVertices(), mesh.getOFMesh().getVertices());
	EXPECT_EQ(copy.getTexCoords(), mesh.getOFMesh().getTexCoords());
	EXPECT_EQ(copy.getIndices(), mesh.getOFMesh().getIndices());
	EXPECT_EQ(copy.getMode(), OF_PRIMITIVE_TRIANGLES);
}
