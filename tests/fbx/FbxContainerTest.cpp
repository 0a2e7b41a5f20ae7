// The binary container: both header widths, both array encodings, and refusal of broken files.
#include <cstring>

#include "FbxTestSupport.h"
#include "fbx/BinaryParser.h"

using namespace fbxtest;

namespace {

// Writes v little-endian at byte offset at, overwriting four bytes in place.
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
	for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each refusal must fail, leave the scene unloaded with no nodes, and return the error text so the
// caller can look for its reason.
std::string refusal(const std::vector<uint8_t>& bytes, const fbx::BinaryParser::Limits& limits = {}) {
	fbx::Scene scene;
	EXPECT_FALSE(scene.loadFromMemory(bytes.data(), bytes.size(), limits));
	EXPECT_FALSE(scene.isLoaded());
	EXPECT_TRUE(scene.nodes().empty());
	return scene.error();
}

} // namespace

// The two fixtures differ in version, 7400 against 7500. The file's comment ties these to the two
// record header widths, so nodes and mesh contents must match one for one.
TEST(FbxContainer, SameSceneFromThirtyTwoAndSixtyFourBitRecords) {
	auto a = loadFixture("rig_7400.fbx");
	auto b = loadFixture("rig_7500.fbx");
	EXPECT_EQ(a->fileVersion(), 7400u);
	EXPECT_EQ(b->fileVersion(), 7500u);
	ASSERT_EQ(a->nodes().size(), b->nodes().size());
	for (size_t i = 0; i < a->nodes().size(); ++i) EXPECT_EQ(a->nodes()[i]->name, b->nodes()[i]->name);
	ASSERT_EQ(a->meshes().size(), 1u);
	ASSERT_EQ(b->meshes().size(), 1u);
	// Compressed (normals, 36 numbers) and plain (material indices, 4) arrays both come through.
	EXPECT_EQ(a->meshes()[0]->normals[0].direct.size(), 12u);
	EXPECT_EQ(a->meshes()[0]->materials[0].index, (std::vector<int>{0, 0, 1, 1}));
	EXPECT_EQ(a->meshes()[0]->normals[0].direct.size(), b->meshes()[0]->normals[0].direct.size());
	EXPECT_EQ(a->meshes()[0]->controlPoints.size(), b->meshes()[0]->controlPoints.size());
}

// Offsets 23, 27 and 31 are the bytes the case names tie to the version, the first record's end
// offset and its property count.
TEST(FbxContainer, RefusesBrokenBytesWithAReason) {
	const std::vector<uint8_t> good = readBytes("rig_7400.fbx");
	ASSERT_GT(good.size(), 1000u);
	struct Case {
		const char* what;
		std::vector<uint8_t> bytes;
		const char* reason;
	};
	std::vector<Case> cases;
	cases.push_back({"empty", {}, "too short"});
	cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "too short"});
	auto badMagic = good;
	badMagic[0] = 'X';
	cases.push_back({"bad magic", badMagic, "bad magic"});
	auto badVersion = good;
	putU32(badVersion, 23, 6100);
	cases.push_back({"old version", badVersion, "unsupported FBX version"});
	auto pastEnd = good;
	putU32(pastEnd, 27, static_cast<uint32_t>(good.size() + 100));
	cases.push_back({"end offset past the file", pastEnd, "past the end"});
	cases.push_back(
	        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), "past the end"});
	auto backwards = good;
	// An end offset of 30 lands before the first record's header has finished, which the reader
	// must refuse rather than loop or read backwards.
	putU32(backwards, 27, 30);
	cases.push_back({"end offset inside its header", backwards, "before its own header"});
	auto manyProps = good;
	putU32(manyProps, 31, 1000000);
	cases.push_back({"property count beyond its bytes", manyProps, "more properties"});
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// refusal is called a second time only to print the text when the reason is missing.
		EXPECT_NE(refusal(c.bytes).find(c.reason), std::string::npos) << refusal(c.bytes);
	}
	// Only the version's refusal says so, and keeps the version it refused.
	fbx::Scene scene;
	// One Scene is reused across three loads, so status and version must reset each time. They go
	// from InvalidFileVersion with 6100, to Failure with 0, to Success with 7400.
	ASSERT_FALSE(scene.loadFromMemory(badVersion.data(), badVersion.size()));
	EXPECT_EQ(scene.status(), fbx::LoadStatus::InvalidFileVersion);
	EXPECT_EQ(scene.fileVersion(), 6100u);
	ASSERT_FALSE(scene.loadFromMemory(badMagic.data(), badMagic.size()));
	EXPECT_EQ(scene.status(), fbx::LoadStatus::Failure);
	EXPECT_EQ(scene.fileVersion(), 0u);
	ASSERT_TRUE(scene.loadFromMemory(good.data(), good.size()));
	EXPECT_EQ(scene.status(), fbx::LoadStatus::Success);
	EXPECT_EQ(scene.fileVersion(), 7400u);
}

// Each fixture must be refused with a message naming the offending numbers, such as the vertex
// index, key counts or array size.
TEST(FbxContainer, RefusesHostileFixtures) {
	const struct {
		const char* file;
		const char* reason;
	} cases[] = {
	        {"bad_cycle.fbx", "cyclic connections"},
	        {"bad_polygon_index.fbx", "polygon vertex 7 outside"},
	        {"bad_uv_index.fbx", "index 5 is outside"},
	        {"bad_shape_index.fbx", "moves control point 9"},
	        {"bad_zlib_bomb.fbx", "more data than its count"},
	        {"bad_huge_array.fbx", "too large"},
	        {"bad_count_mismatch.fbx", "does not match its count"},
	        {"bad_curve.fbx", "3 key times but 2 values"},
	        {"bad_deep.fbx", "nested too deeply"},
	        {"bad_bool_bomb.fbx", "array of 70000000 values is too large"},
	        {"bad_empty_array_payload.fbx", "array of 0 values carries a payload"},
	        {"bad_material_index.fbx", "uses material 65536, beyond the largest material index 65535"},
	        {"bad_material_ranges.fbx", "meshes name 4259840 material ranges together, more than 4194304"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.file);
		const std::string why = refusal(readBytes(c.file));
		EXPECT_NE(why.find(c.reason), std::string::npos) << why;
	}
}

// Each limit is tightened alone on default Limits and checked against both the binary and the
// ASCII rig. With the 1000-byte file limit, the message reports 0 MB.
TEST(FbxContainer, EveryLimitHoldsInBothFormats) {
	using Limits = fbx::BinaryParser::Limits;
	const struct {
		const char* what;
		void (*tighten)(Limits&);
		const char* reason;
	} limits[] = {
	        {"total decoded size", [](Limits& l) { l.maxTotalBytes = 200; }, "total size limit"},
	        {"one array", [](Limits& l) { l.maxArrayBytes = 100; }, "is too large"},
	        {"file size", [](Limits& l) { l.maxFileBytes = 1000; }, "larger than the 0 MB limit"},
	        {"nesting", [](Limits& l) { l.maxDepth = 2; }, "nested too deeply"},
	};
	for (const char* file : {"rig_7400.fbx", "ascii_rig_7400.fbx"})
		for (const auto& c : limits) {
			SCOPED_TRACE(std::string(file) + ", " + c.what);
			Limits tight;
			c.tighten(tight);
			const std::string why = refusal(readBytes(file), tight);
			EXPECT_NE(why.find(c.reason), std::string::npos) << why;
		}
}

// Every seventh cut length is tried, starting with empty input. Loads that succeed are accepted;
// any failure must still give a non-empty error.
TEST(FbxContainer, EveryTruncationIsRefusedOrReadSafely) {
	// Cutting the file anywhere must never read past the buffer (the sanitizer pass checks).
	for (const char* file : {"skinning.fbx", "ascii_rig_7400.fbx"}) {
		const std::vector<uint8_t> good = readBytes(file);
		ASSERT_FALSE(good.empty()) << file;
		for (size_t cut = 0; cut < good.size(); cut += 7) {
			std::vector<uint8_t> part(good.begin(), good.begin() + cut);
			fbx::Scene scene;
			if (!scene.loadFromMemory(part.data(), part.size())) {
				EXPECT_FALSE(scene.error().empty());
			}
		}
	}
}

TEST(FbxContainer, MissingFileOrFolderIsRefused) {
	const struct {
		std::string path;
		const char* reason;
	} cases[] = {{fixturePath("no_such_file.fbx"), "No such file"}, {fixturePath(""), "not a regular file"}};
	for (const auto& c : cases) {
		fbx::Scene scene;
		EXPECT_FALSE(scene.load(c.path));
		EXPECT_NE(scene.error().find(c.reason), std::string::npos) << scene.error();
	}
}
