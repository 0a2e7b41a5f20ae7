// The dog scene's props in a crowded world: a word or a burst that does not fit falls with the
// bodies that fit, one line telling each time the world fills, and lyric words arriving in one
// frame never pile up beyond the newest 200 boxes (and the word being built) in the world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppPhysicsWorld.h"
#include "CameraManager.h"
#include "SparkEmitter.h"
#include "TestSupport.h"
#include "WordSmith.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

namespace {

namespace fs = std::filesystem;

int linesWith(const std::string& log, const std::string& part) {
	int n = 0;
	for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
	return n;
}

class CrowdedWorld : public ::testing::Test {
protected:
	void SetUp() override {
		ofSeedRandom(7);
		dir = fs::temp_directory_path() / ("kelvory_crowded_" + std::to_string(::getpid()) + "_" +
		                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::create_directories(dir);
		ofSetDataPathRoot(dir.string() + "/");
		CameraManager::__instance.getCamera()->setPosition(0, 10, -100);
	}
	void TearDown() override {
		smith.boxes.clear();
		emitter.spheres.clear();
		kelvory_test::CaptureStdout quiet;
		world.reset();
		fs::remove_all(dir);
	}
	// The program's world, whose broadphase holds `room` objects.
	void makeWorld(unsigned short room = ofxBulletWorldRigid::kRoom) {
		kelvory_test::CaptureStdout quiet;
		world = AppPhysicsWorld::create(room);
		smith.setup(world);
		emitter.setup(world);
	}
	// One word of `count` rectangles side by side, named "word".
	void loadWord(int count) {
		std::string svg = "<svg><g id=\"word\">";
		for (int i = 0; i < count; ++i) {
			svg += "<rect x=\"" + ofToString((i % 20) * 12) + "\" y=\"" + ofToString((i / 20) * 12) +
			       "\" width=\"10\" height=\"10\" />";
		}
		std::ofstream(dir / "words.svg") << svg + "</g></svg>";
		kelvory_test::CaptureStdout quiet;
		smith.load("words.svg");
	}
	std::string addWord(ofVec3f at = ofVec3f(0, 2, 0)) {
		kelvory_test::CaptureStdout out;
		smith.addWord("word", "word", at, 0.018f);
		return out.text();
	}
	int objects() const { return world->world->getNumCollisionObjects(); }

	fs::path dir;
	std::shared_ptr<ofxBulletWorldRigid> world;
	WordSmith smith;
	SparkEmitter emitter;
};

TEST_F(CrowdedWorld, AWordOrABurstThatDoesNotFitGoesOnWithWhatFitsWithOneLineEachTimeTheWorldFills) {
	makeWorld(40);
	loadWord(60);
	const std::string log = addWord();
	EXPECT_EQ(smith.boxes.size(), 40u);
	EXPECT_EQ(objects(), 40);
	EXPECT_EQ(linesWith(log, "no room"), 1) << log;
	for (const auto& wordBox : smith.boxes) EXPECT_TRUE(wordBox->box->bAdded);

	// The full world steps, and a burst or a word in it adds nothing, without another line.
	world->update(kelvory_test::kDt, 6);
	{
		kelvory_test::CaptureStdout out;
		emitter.addLargeSparks(10, ofVec3f(0, 5, 0), ofVec3f(0, 1, 0), 45);
		EXPECT_EQ(linesWith(out.text(), "no room"), 0) << out.text();
	}
	EXPECT_TRUE(emitter.spheres.empty());
	EXPECT_EQ(linesWith(addWord(), "no room"), 0);
	EXPECT_EQ(smith.boxes.size(), 40u);

	// Once the word is gone the next burst fits; the next word fills the world again, with a line.
	smith.boxes.clear();
	emitter.addLargeSparks(10, ofVec3f(0, 5, 0), ofVec3f(0, 1, 0), 45);
	EXPECT_EQ(emitter.spheres.size(), 10u);
	EXPECT_EQ(objects(), 10);
	emitter.update(kelvory_test::kDt);
	EXPECT_EQ(emitter.spheres.size(), 10u);
	const std::string again = addWord();
	EXPECT_EQ(linesWith(again, "ofxBulletBox :: add : the world has no room for another body (40 in it)"), 1) << again;
	EXPECT_EQ(smith.boxes.size(), 30u);
	EXPECT_EQ(objects(), 40);
}

TEST_F(CrowdedWorld, WordsArrivingTogetherKeepOnlyTheNewest200BoxesInTheWorld) {
	makeWorld();
	loadWord(27);
	// 300 lyric events at one time, all at one place: the world never holds more than the newest
	// 200 boxes and the word being built.
	std::vector<const WordBox*> built;
	int most = 0;
	for (int i = 0; i < 300; ++i) {
		addWord();
		for (std::size_t k = smith.boxes.size() - 27; k < smith.boxes.size(); ++k)
			built.push_back(smith.boxes[k].get());
		most = std::max(most, objects());
	}
	EXPECT_LE(most, WordSmith::kMaxBoxes + 27);
	world->update(0.1f, 6);
	smith.update(0.1f);
	ASSERT_EQ(smith.boxes.size(), std::size_t(WordSmith::kMaxBoxes));
	EXPECT_EQ(objects(), WordSmith::kMaxBoxes);
	// Exactly the newest 200 stay, oldest first.
	for (std::size_t k = 0; k < smith.boxes.size(); ++k) {
		EXPECT_EQ(smith.boxes[k].get(), built[built.size() - WordSmith::kMaxBoxes + k]) << k;
	}
}

} // namespace
