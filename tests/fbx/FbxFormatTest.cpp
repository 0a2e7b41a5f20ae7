// What exporters write beyond our own binary 7.4 files: ASCII text, 7.1 to 7.7 headers and
// endings, every value type, empty layer elements, per-vertex blend weights.
#include <algorithm>
#include <sstream>

#include "FbxTestSupport.h"
#include "fbx/Document.h"

using namespace fbxtest;

namespace {

// Everything the rig fixture holds that a model runtime reads, written out as text.
std::string fingerprint(const fbx::Scene& s) {
	// Prints the scene as text so that two loads can be compared as one string; precision 17
	// prints enough digits to tell apart any two doubles.
	std::ostringstream o;
	o.precision(17);
	auto vec = [&](const fbx::Vector4& v) { o << v.x << ' ' << v.y << ' ' << v.z << ' ' << v.w << ';'; };
	// Relies on every node from nodes() having a parent; the global transform is taken at 0.5 s so
	// animated nodes show their animated pose.
	for (const fbx::Node* n : s.nodes()) {
		o << "node " << n->name << " < " << n->parent->name << ' ' << static_cast<int>(n->attributeType) << ' ';
		const fbx::AMatrix g = n->evaluateGlobalTransform(fbx::Time::fromSeconds(0.5));
		vec(g.getT());
		vec(g.getR());
		o << '\n';
		for (const fbx::Material* m : n->materials) o << " material " << m->name << '\n';
	}
	for (const fbx::Mesh* m : s.meshes()) {
		o << "mesh " << m->name;
		for (const auto& p : m->controlPoints) vec(p);
		for (int v : m->polygonVertices) o << v << ',';
		// Normals, UVs and material elements share one loop; each element prints its mapping and
		// reference modes as numbers, then its direct values and its indices.
		for (const auto* list : {&m->normals, &m->uvs, &m->materials})
			for (const fbx::LayerElement& el : *list) {
				o << "\n element " << el.name << ' ' << static_cast<int>(el.mapping) << static_cast<int>(el.reference);
				for (const auto& v : el.direct) vec(v);
				for (int i : el.index) o << i << ',';
			}
		o << '\n';
	}
	for (const fbx::Cluster* c : s.clusters()) {
		o << "cluster " << (c->link ? c->link->name : "-");
		// Weights are read at the same positions as indices, so each cluster needs at least as
		// many weights as indices.
		for (size_t i = 0; i < c->indices.size(); ++i) o << ' ' << c->indices[i] << '/' << c->weights[i];
		vec(c->transform.getT());
		vec(c->transformLink.getT());
		o << '\n';
	}
	for (const fbx::Material* m : s.materials()) {
		fbx::Vector4 c;
		m->getColor("DiffuseColor", c);
		o << "material " << m->name << ' ' << m->shadingModel;
		vec(c);
		// Each texture slot prints its property followed by the file texture's name, else the
		// layered texture's name, else a dash.
		for (const auto& t : m->textures)
			o << ' ' << t.property << (t.file ? t.file->name : t.layered ? t.layered->name : "-");
		o << '\n';
	}
	for (const fbx::Texture* t : s.textures())
		o << "texture " << t->name << ' ' << t->fileName << ' ' << t->relativeFileName << ' ' << t->uvSet << ' '
		  << (t->video ? t->video->content : "") << '\n';
	for (const fbx::AnimCurve* c : s.animCurves()) {
		o << "curve";
		for (const fbx::AnimKey& k : c->keys) o << ' ' << k.time.ticks << '=' << k.value << '/' << k.flags;
		o << '\n';
	}
	fbx::TimeSpan take;
	// takeInfo's true or false is printed before the stop tick, so a missing take also changes the
	// text.
	o << "take " << s.takeInfo("Walk", take) << ' ' << take.stop.ticks << ' ' << s.currentTakeName() << '\n';
	const fbx::GlobalSettings& g = s.globalSettings();
	o << "settings " << g.unitScaleFactor << ' ' << static_cast<int>(g.timeMode) << ' ' << g.axisSystem.upAxis << '\n';
	return o.str();
}

std::string fixtureText(const std::string& name) {
	// Copies the fixture's bytes unchanged into a string, so the ASCII fixtures can be searched
	// and cut as text.
	const std::vector<uint8_t> b = readBytes(name);
	return std::string(b.begin(), b.end());
}

// Loads text that must fail, checks that no nodes are left behind, and returns the error message
// for the caller to search.
std::string refusal(const std::string& text) {
	fbx::Scene scene;
	EXPECT_FALSE(scene.loadFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size())) << text;
	EXPECT_TRUE(scene.nodes().empty());
	return scene.error();
}

} // namespace

TEST(FbxFormats, EveryVersionEndingAndEncodingGivesTheSameScene) {
	auto reference = loadFixture("rig_7400.fbx");
	const std::string expected = fingerprint(*reference);
	// The reference must hold a curve key at tick 0 with value 0 and flags 4, so the comparisons
	// below cover animation and not just an empty curve list.
	ASSERT_NE(expected.find("curve 0=0/4"), std::string::npos) << expected;
	// Binary files whose top level simply ends, or runs into the footer without a null record.
	std::vector<uint8_t> bare = readBytes("rig_7400.fbx"), footerOnly = bare;
	const uint8_t footerId[] = {0xfa, 0xbc, 0xab, 0x09};
	// The cut point is 13 bytes before the first occurrence of footerId; were it fewer than 13
	// bytes from the start, the unsigned subtraction would wrap, and the ASSERT_LT below stops the
	// test.
	const size_t footer =
	        static_cast<size_t>(std::search(bare.begin(), bare.end(), footerId, footerId + 4) - bare.begin()) - 13;
	ASSERT_LT(footer, bare.size());
	// Those 13 bytes must all be zero; bare drops them and everything after, while footerOnly
	// removes just those 13 and keeps the footer.
	ASSERT_EQ(std::vector<uint8_t>(bare.begin() + footer, bare.begin() + footer + 13), std::vector<uint8_t>(13, 0));
	bare.resize(footer);
	footerOnly.erase(footerOnly.begin() + footer, footerOnly.begin() + footer + 13);
	// ASCII with a byte-order mark, and without the header comment (the version comes from the header record).
	const std::string ascii = fixtureText("ascii_rig_7400.fbx");
	const std::string bom = "\xEF\xBB\xBF" + ascii;
	// Cutting everything before the first FBXHeaderExtension removes the leading comment line.
	const std::string noComment = ascii.substr(ascii.find("FBXHeaderExtension"));
	const struct {
		const char* what;
		std::vector<uint8_t> bytes;
		uint32_t version;
	} cases[] = {
	        {"binary 7.5", readBytes("rig_7500.fbx"), 7500},
	        {"binary 7.7", readBytes("rig_7700.fbx"), 7700},
	        {"binary 7.1 without footer", readBytes("rig_7100_no_footer.fbx"), 7100},
	        {"binary, no null record, no footer", bare, 7400},
	        {"binary, footer without null record", footerOnly, 7400},
	        {"ASCII 7.4", readBytes("ascii_rig_7400.fbx"), 7400},
	        {"ASCII 7.7", readBytes("ascii_rig_7700.fbx"), 7700},
	        {"ASCII 7.1 with CRLF line ends", readBytes("ascii_rig_7100_crlf.fbx"), 7100},
	        {"ASCII with a byte-order mark", std::vector<uint8_t>(bom.begin(), bom.end()), 7400},
	        {"ASCII without the header comment", std::vector<uint8_t>(noComment.begin(), noComment.end()), 7400},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		fbx::Scene scene;
		// Each variant must load, report its own version and print exactly the fingerprint of the
		// binary 7.4 reference.
		ASSERT_TRUE(scene.loadFromMemory(c.bytes.data(), c.bytes.size())) << scene.error();
		EXPECT_EQ(scene.fileVersion(), c.version);
		EXPECT_EQ(fingerprint(scene), expected);
		// The file's object records are gone once the scene is built; the scene keeps what it needs.
		EXPECT_TRUE(scene.document().section("Objects")->children.empty());
		EXPECT_EQ(scene.document().objects()[0].element, nullptr);
	}
}

TEST(FbxFormats, BrokenAsciiIsRefusedWithItsLine) {
	const std::string h = "; FBX 7.4.0 project file\n";
	// deep opens 100 blocks one inside another and never closes them.
	std::string deep = h;
	for (int i = 0; i < 100; ++i) deep += "N: {\n";
	const struct {
		const char* what;
		std::string text;
		const char* reason;
	} cases[] = {
	        {"file ends in a block", h + "Objects:  {\n\tModel: 1, \"Model::A\", \"Null\" {\n",
	         "file ends inside the block opened at line 3"},
	        {"string never closed", h + "Creator: \"half\nA: 1\n", "string without its closing quote"},
	        {"fewer values than counted", h + "V: *3 {\n\ta: 1,2\n}\n", "array of 3 values holds 2"},
	        {"values with a count of 0", h + "V: *0 {\n\ta: 1\n}\n", "array of 0 values holds more"},
	        {"absurd count", h + "V: *99999999999 {\n\ta: 1\n}\n", "too large"},
	        {"count out of range", h + "V: *999999999999999999999999 {\n}\n", "out of range"},
	        {"stray closing brace", h + "A: 1\n}\n", "line 3: \"}\" without a block"},
	        {"control byte", h + "A: 1\n\x01\n", "unexpected character 0x01"},
	        {"two values without a comma", h + "A: 1 2\n", "expected a record name"},
	        {"not a number", h + "A: 1x3\n", "\"1x3\" is not a number"},
	        {"nested too deeply", deep, "nested too deeply"},
	        {"FBX 6.1", "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n}\n", "unsupported FBX version 6100"},
	        {"text without a version", "Name: \"value\"\n", "no FBX version"},
	        {"text that is no FBX", "just some words, and nothing more to read here\n", "bad magic"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		// Only a piece of the message is matched with find, so wording around it may change
		// without breaking the test.
		const std::string why = refusal(c.text);
		EXPECT_NE(why.find(c.reason), std::string::npos) << why;
	}
}

TEST(FbxFormats, ValuesKeepTheirTypeAndWidth) {
	// Read as a document: the records stay, so every value can be looked at as stored.
	const std::vector<uint8_t> bytes = readBytes("all_types.fbx");
	fbx::Document doc;
	ASSERT_TRUE(doc.load(bytes.data(), bytes.size())) << doc.error();
	const fbx::Element* mesh = nullptr;
	const fbx::Element* model = nullptr;
	// Objects are sorted by type: Geometry goes to mesh and any other type to model, and the last
	// one of each kind wins.
	for (const fbx::Object& o : doc.objects()) (o.type == "Geometry" ? mesh : model) = o.element;
	ASSERT_TRUE(mesh && model);
	const struct {
		const char* record;
		char code;
		size_t count;
	} arrays[] = {{"Vertices", 'f', 12},
	              {"PolygonVertexIndex", 'i', 4},
	              {"KelvoryLongs", 'l', 2},
	              {"KelvoryChars", 'c', 4},
	              {"KelvoryFlags", 'b', 9}};
	// For each array the type code and element count must match, and the bytes held must equal the
	// count times the code's array width.
	for (const auto& a : arrays) {
		SCOPED_TRACE(a.record);
		const fbx::Property& p = mesh->child(a.record)->properties.at(0);
		EXPECT_EQ(p.code(), a.code);
		EXPECT_EQ(p.arraySize(), a.count);
		EXPECT_EQ(p.heldBytes(), a.count * static_cast<size_t>(fbx::Property::arrayWidth(a.code)));
	}
	// The 64-bit array keeps 1 << 40, which is beyond 32 bits, and the char array reads back as
	// the letters' codes.
	EXPECT_EQ(mesh->childInts("KelvoryLongs"), (std::vector<int64_t>{1ll << 40, -1}));
	EXPECT_EQ(mesh->childInts("KelvoryChars"), (std::vector<int64_t>{'Y', 'N', 'Y', 'N'}));
	const fbx::Element& s = *mesh->child("KelvoryScalars");
	const std::string codes = "YCILFDSR";
	ASSERT_EQ(s.properties.size(), codes.size());
	// The scalar record has one property per letter of codes, in that order; the first four read
	// as integers, the next two as doubles and the last two as strings, the last one holding a
	// zero byte and 0xff, so its length of 5 must be kept.
	for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(s.properties[i].code(), codes[i]);
	EXPECT_EQ(s.intAt(0), -2);
	EXPECT_EQ(s.intAt(1), 1);
	EXPECT_EQ(s.intAt(2), -3);
	EXPECT_EQ(s.intAt(3), 1ll << 40);
	EXPECT_EQ(s.doubleAt(4), 0.5);
	EXPECT_EQ(s.doubleAt(5), 0.25);
	EXPECT_EQ(s.stringAt(6), "text");
	EXPECT_EQ(s.stringAt(7), std::string("\0raw\xff", 5));
	EXPECT_EQ(model->childInt("Shading"), 'Y'); // a char is a letter, not a flag

	// The same file as a scene: float points and normals, 32-bit indices; 16-bit ones elsewhere.
	auto typed = loadFixture("all_types.fbx");
	ASSERT_EQ(typed->meshes().size(), 1u);
	EXPECT_TRUE(near(typed->meshes()[0]->controlPoints[2], {1, 1, 0}));
	EXPECT_TRUE(near(typed->nodes()[0]->transform.translation, {1.5, 2, 3}));
	auto shorts = loadFixture("short_arrays.fbx");
	fbx::Vector4 uv;
	ASSERT_TRUE(shorts->meshes()[0]->polygonVertexUV(0, 0, "UVMap", uv));
	EXPECT_TRUE(near(uv, {0, 1, 0}));
}

TEST(FbxFormats, EmptyLayerElementsAndPerVertexBlendWeights) {
	auto sheet = loadFixture("layers_empty.fbx");
	const fbx::Mesh& m = *sheet->meshes()[0];
	ASSERT_EQ(m.normals.size(), 1u); // the empty element before it is left out
	EXPECT_EQ(m.normals[0].direct.size(), 6u);
	ASSERT_EQ(m.uvSetNames(), std::vector<std::string>{""}); // nameless, kept; the empty "Empty" is not
	fbx::Vector4 uv;
	EXPECT_TRUE(m.polygonVertexUV(1, 2, "", uv));
	EXPECT_TRUE(near(uv, {0, 1, 0}));
	EXPECT_TRUE(m.materials.empty());
	EXPECT_EQ(m.polygonMaterial(0), -1);
	// An index mode without an index array: the values are read directly.
	ASSERT_EQ(sheet->meshes().size(), 2u);
	ASSERT_TRUE(sheet->meshes()[1]->polygonVertexUV(0, 2, "map", uv));
	EXPECT_TRUE(near(uv, {0.5, 1, 0}));

	// This fixture stores blend weights per vertex, yet its one channel still ends up with two
	// targets and full weights of 40 and 100.
	auto face = loadFixture("blender_weights.fbx");
	ASSERT_EQ(face->blendShapeChannels().size(), 1u);
	const fbx::BlendShapeChannel& c = *face->blendShapeChannels()[0];
	EXPECT_EQ(c.targets.size(), 2u);
	EXPECT_EQ(c.fullWeights, (std::vector<double>{40.0, 100.0}));
}
