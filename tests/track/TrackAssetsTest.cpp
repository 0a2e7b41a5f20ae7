// What the program needs of the committed album track, timeline and word drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CameraManager.h"
#include "SceneType.h"
#include "SongManager.h"
#include "TrackTestSupport.h"
#include "ofMp3Decoder.h"
#include "ofUtils.h"
#include "ofxXmlSettings.h"

namespace {

const std::string kData = std::string(KELVORY_SOURCE_DIR) + "/data/";

struct WordGroup {
	std::string id;
	int rects = 0;
	bool rectsLargeEnough = true;
};

std::vector<WordGroup> readWordGroups() {
	ofxXmlSettings svg;
	EXPECT_TRUE(svg.load(kData + "words.svg"));
	EXPECT_TRUE(svg.pushTag("svg"));
	std::vector<WordGroup> groups;
	for (int g = 0; g < svg.getNumTags("g"); g++) {
		WordGroup group;
		group.id = svg.getAttribute("g", "id", std::string(), g);
		svg.pushTag("g", g);
		group.rects = svg.getNumTags("rect");
		for (int r = 0; r < group.rects; r++) {
			const double w = svg.getAttribute("rect", "width", 0.0, r), h = svg.getAttribute("rect", "height", 0.0, r);
			group.rectsLargeEnough = group.rectsLargeEnough && w >= 10 && h >= 10;
		}
		svg.popTag();
		groups.push_back(group);
	}
	return groups;
}

} // namespace

TEST(TrackAssets, AlbumTrackIsStereoAndExactly228Seconds) {
	ofSoundPcm pcm;
	ofMp3Decoder decoder;
	ASSERT_TRUE(decoder.decode(kData + "05_Emberlit_master3.mp3", pcm)) << decoder.getError();
	EXPECT_EQ(pcm.channels, 2);
	EXPECT_EQ(pcm.sampleRate, 44100);
	// An even number of whole seconds, encoder delay and padding taken off: the timeline's
	// measurement of the length (twice the whole seconds at the middle) is then the true length.
	EXPECT_EQ(pcm.getNumFrames(), size_t(228) * 44100);
	const double seconds = double(pcm.getNumFrames()) / pcm.sampleRate;

	for (const char* name : {"kick_times.txt", "mid_times.txt", "high_times.txt"}) {
		SCOPED_TRACE(name);
		const std::vector<double> times = tracktest::groundTruth(name);
		ASSERT_GT(times.size(), 100u);
		EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
		EXPECT_GE(times.front(), 0.0);
		EXPECT_LT(times.back(), seconds);
	}
	// At least one stretch of more than 3 s without a kick, followed by a kick: a beat break.
	const std::vector<double> kicks = tracktest::groundTruth("kick_times.txt");
	bool pause = false;
	for (size_t i = 1; i < kicks.size(); i++) pause = pause || kicks[i] - kicks[i - 1] > 3.0;
	EXPECT_TRUE(pause);
}

TEST(TrackAssets, TimelineFitsTheTrackTheWordsAndTheScenes) {
	tracktest::ManualClock clock;
	ofSetDataPathRoot(kData);
	SongManager songs;
	songs.load("events.xml");
	ASSERT_FALSE(songs.events.empty());

	const std::vector<WordGroup> groups = readWordGroups();
	ASSERT_FALSE(groups.empty());
	for (const WordGroup& g : groups) {
		SCOPED_TRACE(g.id);
		EXPECT_FALSE(g.id.empty());
		EXPECT_GT(g.rects, 0);
		EXPECT_LE(g.rects, 80);
		EXPECT_TRUE(g.rectsLargeEnough);
	}

	const std::set<std::string> headGroups = {"jaw", "neck", "left_eye", "right_eye"};
	bool switchesToHead = false, lyrics = false, offsetShots = false;
	std::set<int> fixedShots;
	for (const SongEvent& e : songs.events) {
		SCOPED_TRACE(e.toString() + " at " + ofToString(e.time));
		EXPECT_GE(e.time, 0.0f);
		EXPECT_LT(e.time, 228.0f);
		if (e.type == SongEventType::Lyric) {
			lyrics = true;
			EXPECT_EQ(headGroups.count(e.label), 0u);
			int holders = 0;
			for (const WordGroup& g : groups) {
				if (ofIsStringInString(ofToLower(g.id), ofToLower(e.label))) holders++;
			}
			EXPECT_EQ(holders, 1) << "the label names exactly one word drawing";
		} else if (e.type == SongEventType::CameraShot && e.value >= toNumber(CamShot::Offset)) {
			offsetShots = true;
			EXPECT_NE(e.pos, ofVec3f(0, 0, 0));
			EXPECT_NE(e.lookAt, ofVec3f(0, 0, 0));
			EXPECT_GT(e.pos.distance(e.lookAt), 150.0f) << "the head is framed from a distance";
		} else if (e.type == SongEventType::CameraShot) {
			fixedShots.insert(e.value);
		} else if (e.type == SongEventType::SceneSwitch && e.value == toNumber(SceneType::Head)) {
			switchesToHead = true;
		}
	}
	EXPECT_TRUE(lyrics);
	EXPECT_TRUE(switchesToHead);
	EXPECT_TRUE(offsetShots);
	EXPECT_EQ(fixedShots, (std::set<int>{toNumber(CamShot::Overhead), toNumber(CamShot::Behind),
	                                     toNumber(CamShot::Side), toNumber(CamShot::Front)}));

	// The track measures as 228 s, the length the timeline and the time text assume.
	songs.loadSound("");
	EXPECT_EQ(songs.duration, 228.0f);
}

// Events reach the listeners on the first 1/60 s frame at or past their time in the music (the
// player's own position in the decoded track), from the first minute to the last.
TEST(TrackAssets, TimelineFiresWithinAFrameOfItsTimeInTheMusic) {
	tracktest::ManualClock clock;
	ofSetDataPathRoot(kData);
	SongManager songs;
	songs.load("events.xml");
	struct Fired : SongEventListener {
		void songEvent(SongEvent& e) override { at.push_back({e.time, double(player->getPositionMS()) / 1000.0}); }
		const ofSoundPlayer* player = nullptr;
		std::vector<std::pair<double, double>> at; // song time, play time
	} fired;
	fired.player = &songs.player;
	songs.addListener(&fired);
	songs.loadSound("");
	ASSERT_TRUE(songs.isLoaded());

	const double frame = 1.0 / 60.0;
	// The first lyric, the head scene, the eye pops, the break-apart, the song word, the buttons.
	for (const double t : {22.5, 120.0, 135.0, 145.0, 162.5, 215.0, 222.0}) {
		SCOPED_TRACE(t);
		songs.reset();
		songs.play();
		// A second before, at a phase that puts the event time between two frames.
		songs.setPositionSeconds(float(t - 1.0 - 0.37 * frame));
		fired.at.clear();
		for (int f = 0; f < 120 && fired.at.empty(); f++) {
			clock.advanceSeconds(frame);
			songs.update(float(frame));
		}
		ASSERT_FALSE(fired.at.empty()) << "the event fires";
		EXPECT_DOUBLE_EQ(fired.at.front().first, t);
		EXPECT_GE(fired.at.front().second, t - 0.001); // whole milliseconds, cut
		EXPECT_LE(fired.at.front().second, t + frame);
	}
}
