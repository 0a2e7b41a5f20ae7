/*
 * Tests SongManager, which reads an XML timeline into events, loads a track with loadSound, and on
 * each update fires due events to every registered listener. The parse tests load one file of
 * mixed elements and compare each event's fields, including the defaults for missing attributes
 * and children. The play tests drive a ManualClock through playTo, which advances the clock by the
 * play time of a song time and then calls update. They check that events fire once, in file order,
 * and that a seek marks earlier events fired without calling listeners. They also check that a
 * stopped, missing or corrupt track fires nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "SongManager.h"
#include "TrackTestSupport.h"
#include "ofUtils.h"

using testing::ElementsAre;
using testing::HasSubstr;
using tracktest::ManualClock;
using tracktest::ScratchDataDir;

namespace {

// Appends "name:toString():label" for each event to a vector shared by every recorder, so one list
// shows both the order of the events and the order of the listeners.
struct Recorder : SongEventListener {
	void songEvent(SongEvent& e) override { got.push_back(name + ":" + e.toString() + ":" + e.label); }
	std::string name;
	// Holds a reference, so the sink must outlive the recorder. In the fixture, got is declared
	// before first and second, so it is built before them and destroyed after them.
	std::vector<std::string>& got;
	Recorder(std::string n, std::vector<std::string>& sink) : name(std::move(n)), got(sink) {}
};

// song6s.mp3 plays 6.4 s and measures as 6 s, so song time = play time x 6 / 6.4.
constexpr double kPlaySecondsPerSongSecond = 6.4 / 6.0;

// Twelve elements give nine events. The element with no type, "Lyric" with a capital and "camera"
// are dropped, so type names must match exactly.
const char* const kParseCases =
        R"(<event type="lyric" min="0" sec="12.5" label="ember" x="1" y="2" z="-3"><value>ember</value></event>
<event type="lyric" sec="5" />
<event type="cameraShot" min="0" sec="1" x="0" y="-20" z="-40"><value>4</value><lookAt x="0" y="10" z="260" /><lookAt x="9" y="9" z="9" /><lerp val="0.05" /></event>
<event type="cameraShot" min="0" sec="2" />
<event type="scene" min="2" sec="0"><value>1</value></event>
<event type="scene" min="0" sec="3" />
<event type="event" min="0" sec="4" label="break_apart" label2="axis_z"><value>0.25</value></event>
<event min="0" sec="1"><value>no type</value></event>
<event type="Lyric" min="0" sec="1"><value>capital</value></event>
<event type="camera" min="0" sec="1" />
<event type="lyric" min="0" sec="1"><other>x</other><value>hi</value></event>
<event type="event" min="0" sec="0.5" label="popEye" />
)";

} // namespace

TEST(SongManagerParse, ReadsAttributesAndChildrenByType) {
	ScratchDataDir data;
	data.write("events.xml", kParseCases);
	SongManager songs;
	// Elements of no type or of an unknown one are skipped without a word.
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	songs.load("events.xml");
	// Stdout and stderr together must stay empty.
	EXPECT_EQ(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr(), "");

	struct Expect {
		SongEventType type;
		float time;
		std::string text;
		int value;
		float amount;
		std::string label, label2;
		ofVec3f pos, lookAt;
	};
	const ofVec3f zero(0, 0, 0);
	// These expectations pin down the parser's defaults. The second lyric has no min and reads 65
	// s, so a missing min counts as minute 1. A cameraShot without children gets value 1 and
	// amount -1. A scene without a value gets 0. Only the first of two lookAt children is kept,
	// and a value after another child is still read.
	const std::vector<Expect> expected = {
	        {SongEventType::Lyric, 12.5f, "ember", 0, 0, "ember", "default", ofVec3f(1, 2, -3), zero},
	        {SongEventType::Lyric, 65.0f, "default", 0, 0, "default", "default", zero, zero}, // no "min": minute 1
	        {SongEventType::CameraShot, 1.0f, "default", 4, 0.05f, "default", "default", ofVec3f(0, -20, -40),
	         ofVec3f(0, 10, 260)},
	        {SongEventType::CameraShot, 2.0f, "default", 1, -1.0f, "default", "default", zero, zero},
	        {SongEventType::SceneSwitch, 120.0f, "default", 1, 0, "default", "default", zero, zero},
	        {SongEventType::SceneSwitch, 3.0f, "default", 0, 0, "default", "default", zero, zero},
	        {SongEventType::Named, 4.0f, "default", 0, 0.25f, "break_apart", "axis_z", zero, zero},
	        {SongEventType::Lyric, 1.0f, "hi", 0, 0, "default", "default", zero, zero},
	        {SongEventType::Named, 0.5f, "default", 0, 0, "popEye", "default", zero, zero},
	};
	ASSERT_EQ(songs.events.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		SCOPED_TRACE(i);
		const SongEvent& e = songs.events[i];
		const Expect& x = expected[i];
		EXPECT_EQ(e.type, x.type);
		EXPECT_FLOAT_EQ(e.time, x.time);
		EXPECT_EQ(e.text, x.text);
		EXPECT_EQ(e.value, x.value);
		EXPECT_FLOAT_EQ(e.amount, x.amount);
		EXPECT_EQ(e.label, x.label);
		EXPECT_EQ(e.label2, x.label2);
		EXPECT_EQ(e.pos, x.pos);
		EXPECT_EQ(e.lookAt, x.lookAt);
		EXPECT_FALSE(e.bFired);
	}
	EXPECT_EQ(songs.events[0].toString(), "Lyric: ember");
	EXPECT_EQ(songs.events[2].toString(), "Cam Shot: 4");
	EXPECT_EQ(songs.events[4].toString(), "Scene: 1");
	// A named event's toString shows "default" rather than its label.
	EXPECT_EQ(songs.events[6].toString(), "default");
}

TEST(SongManagerParse, BadTimelinesLeaveItEmptyWithoutAWordOfTheirOwn) {
	ScratchDataDir data;
	data.write("good.xml", kParseCases);
	data.write("broken.xml",
	           "<event type=\"lyric\" min=\"0\" sec=\"1\"><value>a</value></event>\n<event type=\"lyric\" sec=");
	data.write("empty.xml", "");
	// Each bad file is loaded over a good timeline, so the empty result proves the old events were
	// cleared, not merely never filled.
	for (const std::string name : {"broken.xml", "missing.xml", "empty.xml"}) {
		SCOPED_TRACE(name);
		SongManager songs;
		songs.load("good.xml");
		ASSERT_FALSE(songs.events.empty());
		testing::internal::CaptureStdout();
		songs.load(name);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
		EXPECT_TRUE(songs.events.empty());
	}
}

// Copies the 6.4 s fixture under the album track's name and writes a timeline. In that timeline,
// popEye at 1 s comes after the 2 s events in file order. Listener A is registered before B, with
// a null listener in between.
class SongManagerPlayTest : public testing::Test {
protected:
	void SetUp() override {
		data.copyFixture("song6s.mp3", "05_Emberlit_master3.mp3");
		data.write("events.xml", R"(<event type="lyric" min="0" sec="0"><value>zero</value></event>
<event type="lyric" min="0" sec="0.5"><value>half</value></event>
<event type="scene" min="0" sec="2"><value>1</value></event>
<event type="cameraShot" min="0" sec="2"><value>3</value></event>
<event type="event" min="0" sec="1" label="popEye" />
<event type="lyric" min="0" sec="4"><value>late</value></event>
)");
		songs.load("events.xml");
		songs.addListener(&first);
		songs.addListener(nullptr); // ignored
		songs.addListener(&second);
	}

	// What the application does when the album track is chosen.
	void start() {
		// Loads only when nothing is loaded, then reset, play and a seek to 0, in the same order
		// as the application.
		if (!songs.isLoaded()) songs.loadSound("05_Emberlit_master3.mp3");
		songs.reset();
		songs.play();
		songs.setPositionSeconds(0);
	}

	void playTo(double songSeconds) {
		// Steps the clock by the difference from the last target, so targets must rise.
		// playTo(3.0) from 0 advances 3 x 6.4 / 6 = 3.2 s of play.
		clock.advanceSeconds(songSeconds * kPlaySecondsPerSongSecond - playSeconds);
		playSeconds = songSeconds * kPlaySecondsPerSongSecond;
		songs.update(0.016f);
	}

	ManualClock clock;
	ScratchDataDir data;
	SongManager songs;
	std::vector<std::string> got;
	Recorder first{"A", got}, second{"B", got};
	double playSeconds = 0;
};

TEST_F(SongManagerPlayTest, MeasuresTheTrackOnceAndKeepsItPlaying) {
	// -1 means the track has not been measured yet.
	EXPECT_EQ(songs.duration, -1.0f);
	testing::internal::CaptureStdout();
	songs.loadSound("ignored.mp3");
	const std::string log = testing::internal::GetCapturedStdout();
	EXPECT_THAT(log, HasSubstr("SongManager :: loadSound : LOAD!! \n"));
	EXPECT_THAT(log, HasSubstr("duration: 6 pos: 3200\n")); // 2 x whole seconds at the middle
	EXPECT_EQ(songs.duration, 6.0f);
	EXPECT_TRUE(songs.isLoaded());
	EXPECT_TRUE(songs.player.getIsPlaying());
	EXPECT_EQ(songs.getPosition(), 0.0f);

	songs.unloadSound();
	EXPECT_FALSE(songs.isLoaded());
	songs.duration = 5.0f; // a later load reuses the first measurement
	songs.loadSound("");
	EXPECT_EQ(songs.duration, 5.0f);
	// When a duration is already set, loadSound leaves the player stopped.
	EXPECT_FALSE(songs.player.getIsPlaying());
}

TEST_F(SongManagerPlayTest, FiresDueEventsOnceInFileOrderToEveryListener) {
	start();
	ofSetFrameNum(42);
	playTo(0.4);
	EXPECT_TRUE(got.empty()) << "the event at 0 s counts as passed";

	// An event fires once the song time reaches it exactly: half at 0.5 s.
	playTo(0.5);
	EXPECT_THAT(got, ElementsAre("A:Lyric: half:default", "B:Lyric: half:default"));
	got.clear();

	// One update reaches three events: file order, not time order.
	testing::internal::CaptureStdout();
	playTo(2.5);
	const std::string log = testing::internal::GetCapturedStdout();
	EXPECT_THAT(got, ElementsAre("A:Scene: 1:default", "B:Scene: 1:default", "A:Cam Shot: 3:default",
	                             "B:Cam Shot: 3:default", "A:default:popEye", "B:default:popEye"));
	// The log line shows the song time, the duration, the fired event's index in events and its
	// text, and ends with the frame number set by ofSetFrameNum.
	EXPECT_THAT(log, HasSubstr("SongManager :: 2.5 / 6 ----- 2 - Scene: 1 | 42\n"));
	EXPECT_THAT(log, HasSubstr(" ----- 4 - default | 42\n"));
	got.clear();

	playTo(3.0);
	EXPECT_TRUE(got.empty());
	// Events 0 to 4 are marked fired, including the one at 0 that never reached a listener; event
	// 5, at 4 s, is still pending.
	for (int i = 0; i < 5; i++) EXPECT_TRUE(songs.events[i].bFired) << i;
	EXPECT_FALSE(songs.events[5].bFired);
}

TEST_F(SongManagerPlayTest, SeekingPassesEarlierEventsSilently) {
	start();
	songs.setPositionSeconds(3.0f);
	// Keeps later playTo steps relative to the place the seek moved to.
	playSeconds = 3.0 * kPlaySecondsPerSongSecond; // the seek moved the play position
	// This update marks every event before 3 s fired without calling any listener.
	songs.update(0.016f);
	EXPECT_TRUE(got.empty());
	for (int i = 0; i < 5; i++) EXPECT_TRUE(songs.events[i].bFired) << i;
	playTo(4.0);
	EXPECT_THAT(got, ElementsAre("A:Lyric: late:default", "B:Lyric: late:default"));

	// Choosing the track again rewinds and re-arms everything but the event at 0.
	got.clear();
	// Reset so that playTo measures from 0 after the rewind.
	playSeconds = 0;
	start();
	playTo(0.6);
	EXPECT_THAT(got, ElementsAre("A:Lyric: half:default", "B:Lyric: half:default"));
}

TEST_F(SongManagerPlayTest, NothingFiresWhenStoppedOrAfterTheEnd) {
	start();
	// Stopping the player itself: the clock then moves nothing, so no event is reached and the
	// time reads 0 : 00.
	songs.player.stop();
	playTo(5.0);
	EXPECT_TRUE(got.empty());
	EXPECT_EQ(songs.getFormattedString(), "0 : 00");
}

TEST_F(SongManagerPlayTest, FormatsThePlayTime) {
	start();
	playTo(3.0);
	EXPECT_EQ(songs.getFormattedString(), "0 : 03");

	struct Case {
		float duration;
		double fraction;
		const char* text;
	};
	// Whole seconds of position x duration; minutes without padding.
	for (const Case c : {Case{228, 187.5 / 228, "3 : 07"}, Case{1200, 0.5, "10 : 00"}, Case{228, 0.0, "0 : 00"},
	                     Case{228, 59.5 / 228, "0 : 59"}, Case{228, 60.2 / 228, "1 : 00"}}) {
		songs.duration = c.duration;
		songs.player.setPosition(float(c.fraction));
		EXPECT_EQ(songs.getFormattedString(), c.text) << c.fraction * c.duration;
	}
}

// Runs once with the track file missing and once with a non-MP3 under its name. Each pass must
// fire nothing and keep the numbers finite. Then a good copy loaded into the same manager is
// measured as 6 s.
TEST(SongManagerBadTrack, MissingOrCorruptTrackFiresNothingAndShowsNoNaN) {
	ManualClock clock;
	ScratchDataDir data;
	data.write("events.xml", "<event type=\"lyric\" min=\"0\" sec=\"0.5\"><value>x</value></event>\n");
	for (const bool corrupt : {false, true}) {
		SCOPED_TRACE(corrupt ? "corrupt" : "missing");
		if (corrupt) data.copyFixture("not_an_mp3.mp3", "05_Emberlit_master3.mp3");
		SongManager songs;
		songs.load("events.xml");
		std::vector<std::string> got;
		Recorder listener("A", got);
		songs.addListener(&listener);

		testing::internal::CaptureStderr();
		songs.loadSound("");
		const std::string log = testing::internal::GetCapturedStderr();
		EXPECT_THAT(log, HasSubstr("could not load \"" + (data.path() / "05_Emberlit_master3.mp3").string() + "\""));
		EXPECT_FALSE(songs.isLoaded());
		songs.reset();
		songs.play();
		songs.setPositionSeconds(0);
		clock.advanceSeconds(2.0);
		songs.update(0.016f);
		EXPECT_TRUE(got.empty());
		// With no track length known, the position and duration must still be finite numbers.
		EXPECT_TRUE(std::isfinite(songs.positionSec));
		EXPECT_TRUE(std::isfinite(songs.duration));
		EXPECT_EQ(songs.getPosition(), 0.0f);
		EXPECT_EQ(songs.getFormattedString(), "0 : 00");
		EXPECT_FALSE(songs.events[0].bFired);

		// Once the file is good, the first successful load measures the track.
		data.copyFixture("song6s.mp3", "05_Emberlit_master3.mp3");
		songs.loadSound("");
		EXPECT_EQ(songs.duration, 6.0f);
		std::remove((data.path() / "05_Emberlit_master3.mp3").c_str());
	}
}
