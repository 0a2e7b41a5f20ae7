// Word boxes: groups matched by id, boxes placed and sized from the rectangles, the cap of 200
// and culling behind the camera, every kind of bad "words.svg", and the program's own drawing
// against the lyric labels of its timeline.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppPhysicsWorld.h"
#include "CameraManager.h"
#include "SongManager.h"
#include "WordSmith.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

namespace {

namespace fs = std::filesystem;

std::string rect(float x, float y, float w, float h) {
	return "<rect x=\"" + ofToString(x) + "\" y=\"" + ofToString(y) + "\" width=\"" + ofToString(w) + "\" height=\"" +
	       ofToString(h) + "\" fill=\"#e8a060\" />";
}

class Words : public ::testing::Test {
protected:
	void SetUp() override {
		ofSeedRandom(5);
		dir = fs::temp_directory_path() /
		      ("kelvory_words_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
		       ::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::create_directories(dir);
		ofSetDataPathRoot(dir.string() + "/");
		CameraManager::__instance.getCamera()->setPosition(0, 10, -100);
		world = AppPhysicsWorld::create();
		smith.setup(world);
	}
	void TearDown() override {
		smith.boxes.clear();
		fs::remove_all(dir);
	}
	// Loads the text as "words.svg" and returns what the load printed.
	std::string loadText(const std::string& text, const std::string& name = "words.svg") {
		std::ofstream(dir / name) << text;
		return loadFile(name);
	}
	std::string loadFile(const std::string& name) {
		::testing::internal::CaptureStdout();
		smith.load(name);
		return ::testing::internal::GetCapturedStdout();
	}
	std::vector<float> boxWidths() const {
		std::vector<float> widths;
		for (const auto& b : smith.boxes) widths.push_back(b->box->getSize().x);
		return widths;
	}
	void addWord(const std::string& name, ofVec3f pos = ofVec3f(0, 0, 0), float scale = 1) {
		::testing::internal::CaptureStdout();
		smith.addWord(name, "some text", pos, scale);
		log = ::testing::internal::GetCapturedStdout();
	}

	fs::path dir;
	std::shared_ptr<ofxBulletWorldRigid> world;
	WordSmith smith;
	std::string log;
};

TEST_F(Words, GroupsWhoseIdContainsTheNameInAnyCaseGiveTheirRectanglesInOrder) {
	// Widths tell the rectangles apart.
	const std::string svg = "<?xml version=\"1.0\"?>\n<svg width=\"100\">\n"
	                        "<g id=\"ember\">" +
	                        rect(0, 0, 10, 20) +
	                        "</g>\n"
	                        "<g id=\"Emberlit\">" +
	                        rect(0, 0, 11, 20) + rect(30, 0, 12, 20) +
	                        "</g>\n"
	                        "<g id=\"glow\">" +
	                        rect(0, 0, 13, 20) + rect(0, 30, 14, 20) + rect(0, 60, 15, 20) +
	                        "</g>\n"
	                        "<g id=\"\">" +
	                        rect(0, 0, 16, 20) +
	                        "</g>\n"
	                        "<g>" +
	                        rect(0, 0, 17, 20) +
	                        "</g>\n"
	                        "<g id=\"outer\"><g id=\"nested\">" +
	                        rect(0, 0, 18, 20) +
	                        "</g><circle r=\"4\" /></g>\n"
	                        "</svg>\n";
	EXPECT_EQ(loadText(svg), "");
	ASSERT_EQ(smith.getWords().size(), 6u);

	struct Case {
		const char* name;
		std::vector<float> widths;
	};
	const Case cases[] = {
	        {"ember", {10, 11, 12}}, {"EMBER", {10, 11, 12}},        {"lit", {11, 12}},
	        {"glow", {13, 14, 15}},  {"", {10, 11, 12, 13, 14, 15}}, // every group with an id
	        {"nested", {}},                                          // nested groups are not read
	        {"ashes", {}},
	};
	for (const Case& c : cases) {
		smith.boxes.clear();
		addWord(c.name);
		EXPECT_EQ(boxWidths(), c.widths) << c.name;
		EXPECT_EQ(log, "WordSmith :: addWord : about to add word some text\n") << c.name;
		EXPECT_EQ(world->world->getNumCollisionObjects(), static_cast<int>(c.widths.size())) << c.name;
	}
}

TEST_F(Words, BoxesStandTheWordUprightAboveThePointMirroredToReadAlongZ) {
	const std::string svg = "<svg>"
	                        "<g id=\"one\">" +
	                        rect(100, 50, 20, 40) +
	                        "</g>"
	                        "<g id=\"pair\">" +
	                        rect(0, 0, 20, 20) +
	                        "</g>"
	                        "<g id=\"pairing\">" +
	                        rect(40, 0, 20, 40) +
	                        "</g>"
	                        "</svg>";
	loadText(svg);
	struct Box {
		ofVec3f centre;
		ofVec3f size;
	};
	struct Case {
		const char* name;
		ofVec3f pos;
		float scale;
		std::vector<Box> boxes;
	};
	// One rectangle (x, y, w, h) at scale s: the box centre is pos + (w s / 2, h s, 0).
	// Two groups: anchored on the union of both, each rectangle spanning from its centre.
	const Case cases[] = {
	        {"one", ofVec3f(1, 2, 3), 0.5f, {{ofVec3f(6, 22, 3), ofVec3f(10, 20, 10)}}},
	        {"one", ofVec3f(0, 0, 0), 0.018f, {{ofVec3f(0.18f, 0.72f, 0), ofVec3f(0.36f, 0.72f, 0.36f)}}},
	        {"pair",
	         ofVec3f(0, 0, 0),
	         1,
	         {{ofVec3f(30, 50, 0), ofVec3f(20, 20, 20)}, {ofVec3f(-10, 40, 0), ofVec3f(20, 40, 20)}}},
	        {"PAIR",
	         ofVec3f(0, 1, 7),
	         1,
	         {{ofVec3f(30, 51, 7), ofVec3f(20, 20, 20)}, {ofVec3f(-10, 41, 7), ofVec3f(20, 40, 20)}}},
	};
	for (const Case& c : cases) {
		smith.boxes.clear();
		addWord(c.name, c.pos, c.scale);
		ASSERT_EQ(smith.boxes.size(), c.boxes.size()) << c.name;
		for (size_t i = 0; i < c.boxes.size(); ++i) {
			const ofxBulletBox& body = *smith.boxes[i]->box;
			EXPECT_TRUE(body.getPosition().match(c.boxes[i].centre, 1e-4f)) << c.name << " " << body.getPosition();
			EXPECT_TRUE(body.getSize().match(c.boxes[i].size, 1e-4f)) << c.name << " " << body.getSize();
			EXPECT_GE(body.mass, 0.05f);
			EXPECT_LE(body.mass, 0.12f);
			EXPECT_FALSE(smith.boxes[i]->bRemove);
		}
	}
}

TEST_F(Words, TheNewest200BoxesStayAndBoxesTheCameraPassedGo) {
	std::string svg = "<svg><g id=\"long\">";
	for (int i = 0; i < 250; ++i) svg += rect(static_cast<float>(i % 25) * 30, static_cast<float>(i / 25) * 30, 20, 20);
	svg += "</g><g id=\"dot\">" + rect(0, 0, 20, 20) + "</g></svg>";
	loadText(svg);
	// A word longer than the cap is built whole; the next update keeps its newest 200 boxes.
	addWord("long", ofVec3f(0, 5, 0), 0.018f);
	ASSERT_EQ(smith.boxes.size(), 250u);
	EXPECT_EQ(world->world->getNumCollisionObjects(), 250);
	const WordBox* oldestKept = smith.boxes[50].get();
	const WordBox* newest = smith.boxes.back().get();
	smith.update(1 / 60.0f);
	ASSERT_EQ(smith.boxes.size(), 200u);
	EXPECT_EQ(smith.boxes.front().get(), oldestKept);
	EXPECT_EQ(smith.boxes.back().get(), newest);
	EXPECT_EQ(world->world->getNumCollisionObjects(), 200);

	// A word added in the same frame after it first lets go of what the update would erase: the
	// new word, whole, and the newest 200 before it.
	addWord("long", ofVec3f(0, 5, 0), 0.018f);
	addWord("dot", ofVec3f(0, 5, 0), 0.018f);
	ASSERT_EQ(smith.boxes.size(), 201u);
	EXPECT_EQ(world->world->getNumCollisionObjects(), 201);
	smith.update(1 / 60.0f);
	EXPECT_EQ(smith.boxes.size(), 200u);

	// One box at z 0: kept until the camera is more than 5 past it.
	struct Case {
		float cameraZ;
		size_t kept;
	};
	for (const Case& c : {Case{-30, 1}, Case{4.9f, 1}, Case{5.1f, 0}}) {
		smith.boxes.clear();
		addWord("dot", ofVec3f(0, 5, 0), 0.018f);
		CameraManager::__instance.getCamera()->setPosition(0, 10, c.cameraZ);
		smith.update(1 / 60.0f);
		EXPECT_EQ(smith.boxes.size(), c.kept) << c.cameraZ;
	}
}

// Nothing checks the load: a file that cannot be read, or holds no "svg" element, leaves no
// words, and the loader says nothing of its own.
TEST_F(Words, AMissingOrMalformedFileLeavesNoWordsWithoutALineOfItsOwn) {
	struct Case {
		const char* what;
		const char* text; // nullptr: no file
	};
	const Case cases[] = {
	        {"missing", nullptr},
	        {"empty", ""},
	        {"cut short", "<svg><g id=\"a\"><rect x=\"1\" y=\"1\" width=\"20\""},
	        {"binary", "\x01\x02\xff\xfe<<<"},
	        {"no svg", "<html><g id=\"a\"><rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" /></g></html>"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// A good drawing first: a bad one replaces it.
		loadText("<svg><g id=\"a\">" + rect(0, 0, 20, 20) + "</g></svg>");
		ASSERT_EQ(smith.getWords().size(), 1u);
		fs::remove(dir / "words.svg");
		std::string printed = c.text ? loadText(c.text) : loadFile("words.svg");
		EXPECT_EQ(printed.find("WordSmith"), std::string::npos) << printed;
		EXPECT_TRUE(smith.getWords().empty());
		addWord("a");
		EXPECT_EQ(log, "WordSmith :: addWord : about to add word some text\n");
		EXPECT_TRUE(smith.boxes.empty());
	}
}

// Rectangles are read as they stand, a missing or unreadable attribute as 0, silently; whatever
// they hold, the word's boxes are built, stepped and culled without a fault.
TEST_F(Words, RectanglesAreReadAsTheyStandAndAMissingAttributeIsZero) {
	struct Case {
		const char* what;
		std::string rect;
		ofRectangle read;
	};
	const float inf = std::numeric_limits<float>::infinity();
	const Case cases[] = {
	        {"whole", rect(40, 20, 20, 10), ofRectangle(40, 20, 20, 10)},
	        {"no width", "<rect x=\"1\" y=\"2\" height=\"20\" />", ofRectangle(1, 2, 0, 20)},
	        {"no x", "<rect y=\"2\" width=\"20\" height=\"20\" />", ofRectangle(0, 2, 20, 20)},
	        {"nothing", "<rect />", ofRectangle(0, 0, 0, 0)},
	        {"not numeric", "<rect x=\"0\" y=\"zero\" width=\"20\" height=\"20\" />", ofRectangle(0, 0, 20, 20)},
	        {"negative", "<rect x=\"0\" y=\"0\" width=\"20\" height=\"-20\" />", ofRectangle(0, 0, 20, -20)},
	        {"empty", "<rect x=\"0\" y=\"0\" width=\"0\" height=\"20\" />", ofRectangle(0, 0, 0, 20)},
	        {"huge", "<rect x=\"0\" y=\"0\" width=\"1e30\" height=\"1e30\" />", ofRectangle(0, 0, 1e30f, 1e30f)},
	        {"beyond a float", "<rect x=\"0\" y=\"0\" width=\"1e39\" height=\"2\" />", ofRectangle(0, 0, inf, 2)},
	        {"far away", "<rect x=\"-1e19\" y=\"0\" width=\"20\" height=\"20\" />", ofRectangle(-1e19f, 0, 20, 20)},
	};
	std::string svg = "<svg><g id=\"word\">";
	for (const Case& c : cases) svg += c.rect;
	svg += "</g><g><rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" /></g></svg>";
	EXPECT_EQ(loadText(svg), "");
	ASSERT_EQ(smith.getWords().size(), 2u);
	EXPECT_EQ(smith.getWords()[1].id, ""); // a group without an id is kept, and never matches
	const std::vector<ofRectangle>& read = smith.getWords()[0].rects;
	ASSERT_EQ(read.size(), std::size(cases));
	for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], cases[i].read) << cases[i].what;

	// Not a number is read as the number reader gives it.
	loadText("<svg><g id=\"nan\"><rect x=\"nan\" y=\"0\" width=\"inf\" height=\"20\" /></g></svg>");
	ASSERT_EQ(smith.getWords().size(), 1u);
	EXPECT_TRUE(std::isnan(smith.getWords()[0].rects[0].x));
	EXPECT_EQ(smith.getWords()[0].rects[0].width, inf);

	// Built, stepped for a second and culled: nothing faults or hangs.
	loadText(svg);
	for (const char* name : {"word", "nan"}) {
		if (std::string(name) == "nan")
			loadText("<svg><g id=\"nan\"><rect x=\"nan\" y=\"0\" width=\"inf\" height=\"20\" />" + rect(0, 0, 20, 20) +
			         "</g></svg>");
		addWord(name, ofVec3f(0, 1, 0), 0.018f);
		for (int i = 0; i < 60; ++i) {
			world->update(1 / 60.0f, 6);
			smith.update(1 / 60.0f);
		}
		CameraManager::__instance.getCamera()->setPosition(0, 10, 1e6f);
		smith.update(1 / 60.0f);
		CameraManager::__instance.getCamera()->setPosition(0, 10, -100);
		smith.boxes.clear();
	}
	// The world is none the worse: a sound word added after them falls as ever.
	loadText("<svg><g id=\"word\">" + rect(0, 0, 20, 20) + "</g></svg>");
	addWord("word", ofVec3f(0, 1, 0), 0.018f);
	ASSERT_EQ(smith.boxes.size(), 1u);
	for (int i = 0; i < 30; ++i) world->update(1 / 60.0f, 6);
	const ofVec3f fell = smith.boxes[0]->box->getPosition();
	EXPECT_TRUE(std::isfinite(fell.x) && std::isfinite(fell.y) && std::isfinite(fell.z));
	EXPECT_LT(fell.y, 1.36f);
}

TEST_F(Words, EveryLyricOfTheTimelineNamesOneGroupOfTheProgramsDrawing) {
	ofSetDataPathRoot(std::string(KELVORY_SOURCE_DIR) + "/data/");
	EXPECT_EQ(loadFile("words.svg"), ""); // nothing left out
	ASSERT_FALSE(smith.getWords().empty());
	for (const WordSmith::Word& w : smith.getWords()) {
		EXPECT_FALSE(w.id.empty());
		EXPECT_FALSE(w.rects.empty()) << w.id;
		EXPECT_LE(w.rects.size(), 200u) << w.id;
	}
	SongManager song;
	song.load("events.xml");
	std::set<std::string> labels;
	for (const SongEvent& e : song.events)
		if (e.type == SongEventType::Lyric) labels.insert(e.label);
	ASSERT_FALSE(labels.empty());
	for (const std::string& label : labels) {
		int groups = 0;
		for (const WordSmith::Word& w : smith.getWords())
			if (ofIsStringInString(ofToLower(w.id), ofToLower(label))) ++groups;
		EXPECT_EQ(groups, 1) << label;
	}
}

} // namespace
