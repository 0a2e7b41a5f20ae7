// The program with the album track selected, on a clock that follows the frames: the timeline
// fires its events at their song times and the track detector sends beats of all three bands.
#include "RecordingApp.h"

#include "CameraManager.h"
#include "ofSoundClockPlayhead.h"
#include "ofTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

TEST(AlbumTrackRun, TheTimelineFiresOnTimeAndBeatsOfAllThreeBandsReachTheScene) {
	RecordingApp::resetStatics();
	const fs::path config = fs::temp_directory_path() / ("kelvory-run-" + std::to_string(::getpid()));
	setenv("XDG_CONFIG_HOME", config.c_str(), 1);
	// The settings window would route devices: never on a sound server this test did not start.
	setenv("PULSE_SERVER", "unix:/nonexistent/kelvory-app-test", 1);
	unsetenv("USER");
	// The track plays on the frame clock, so 40 s of song take as long as their frames do.
	ofSoundSetPlayheadFactory([](std::shared_ptr<const ofSoundPcm> pcm) {
		return std::make_unique<ofSoundClockPlayhead>(pcm->sampleRate, [] { return ofGetElapsedTimeMicros(); });
	});

	const double frameTime = 1.0 / 60.0;
	ofTestDriver driver(frameTime, 1400, 868);
	auto* app = new RecordingApp();
	ASSERT_TRUE(driver.setup(app));
	app->onInputTypeChange(InputType::AlbumTrack);
	ASSERT_TRUE(app->songManager.isLoaded()) << "the album track is missing from the data folder";
	ASSERT_EQ(app->beatDetection, &app->mp3BeatDetection);
	app->journal->clear();

	std::map<size_t, float> firedAt; // event index -> song time when it fired
	std::map<size_t, int> shotAfter; // camera event index -> the rig's shot after its frame
	testing::internal::CaptureStdout();
	driver.runFrames(41 * 60, [&] {
		const auto& events = app->songManager.events;
		for (size_t i = 0; i < events.size(); ++i) {
			if (events[i].bFired && !firedAt.count(i)) {
				firedAt[i] = app->songManager.positionSec;
				if (events[i].type == SongEventType::CameraShot) shotAfter[i] = CameraManager::__instance.camShot;
			}
		}
	});
	const std::string log = testing::internal::GetCapturedStdout();
	// The driver deletes the app at exit: keep what is checked below.
	const std::vector<SongEvent> events = app->songManager.events;
	const std::vector<std::string> journal = *app->journal;
	driver.exit();
	ofSoundSetPlayheadFactory({});
	fs::remove_all(config);

	size_t due = 0, forTheScene = 0, shots = 0;
	for (size_t i = 0; i < events.size(); ++i) {
		const SongEvent& e = events[i];
		if (e.time <= 0 || e.time > 40.5f) continue;
		++due;
		ASSERT_TRUE(firedAt.count(i)) << "event " << i << " at " << e.time << " s never fired";
		EXPECT_GE(firedAt[i], e.time) << "event " << i;
		EXPECT_LT(firedAt[i], e.time + 2 * frameTime + 0.01) << "event " << i;
		if (e.type == SongEventType::Lyric || e.type == SongEventType::Named) ++forTheScene;
		if (e.type == SongEventType::CameraShot) {
			++shots;
			EXPECT_EQ(shotAfter[i], e.value) << "camera event " << i << " sets the rig's shot";
		}
	}
	EXPECT_GE(due, 8u);
	EXPECT_GE(shots, 3u);
	EXPECT_GE(forTheScene, 4u);
	// Lyrics and named events reach the active scene (the dog scene: no switch in the first 40 s).
	EXPECT_EQ(std::count(journal.begin(), journal.end(), "dog.song"), static_cast<long>(forTheScene));
	EXPECT_EQ(std::count(journal.begin(), journal.end(), "head.song"), 0);

	// Each event routed is reported by one line of its own.
	size_t lines = 0;
	for (size_t at = log.find("ofApp::songEvent\n"); at != std::string::npos;
	     at = log.find("ofApp::songEvent\n", at + 1)) {
		if (at == 0 || log[at - 1] == '\n') ++lines;
	}
	EXPECT_EQ(lines, due);

	std::map<std::string, int> beats;
	for (const std::string& entry : journal) {
		if (entry.rfind("dog.beat", 0) == 0) ++beats[entry];
	}
	for (const char* band : {"dog.beat0", "dog.beat1", "dog.beat2"}) {
		EXPECT_GT(beats[band], 10) << band;
	}
}
