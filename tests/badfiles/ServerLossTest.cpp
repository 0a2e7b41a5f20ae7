// The sound server dies while the program plays: on a private PulseAudio server that the test
// kills. The album track must play on from where it was heard (no jump of the song position, no
// burst of timeline events) with one log line, and be heard again once a new server starts; live
// input must stop without spinning and come back when a new server starts; devices set after
// that are set on the new server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioDeviceManager.h"
#include "PrivatePulseServer.h"
#include "PulseAudioBackend.h"
#include "ScriptedAudioBackend.h"
#include "TestSupport.h"
#include "SongManager.h"
#include "TrackTestSupport.h"
#include "LogLines.h"
#include "ofLog.h"
#include "ofRtAudioSoundStream.h"
#include "ofSoundStream.h"

using namespace std::chrono_literals;

namespace {

class ServerLossTest : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(server.start()) << server.lastError();
		previous = ofGetLoggerChannel();
		ofSetLoggerChannel(log);
	}
	void TearDown() override { ofSetLoggerChannel(previous); }

	PrivatePulseServer server;
	std::shared_ptr<LogLines> log = std::make_shared<LogLines>();
	std::shared_ptr<ofBaseLoggerChannel> previous;
};

class Counter : public SongEventListener {
public:
	void songEvent(SongEvent&) override { ++fired; }
	int fired = 0;
};

class BlockCounter : public ofBaseSoundInput {
public:
	void audioIn(float*, int, int) override { ++blocks; }
	std::atomic<long> blocks{0};
};

} // namespace

TEST_F(ServerLossTest, TheTrackPlaysOnFromWhereItWasHeard) {
	tracktest::ScratchDataDir dir;
	dir.copyFixture("song6s.mp3", "05_Emberlit_master3.mp3");
	std::string events;
	for (int i = 2; i <= 11; ++i) { // every half second from 1 s on
		events += "<event type=\"lyric\" min=\"0\" sec=\"" + std::to_string(i * 0.5) + "\"><value>w</value></event>\n";
	}
	dir.write("events.xml", events);
	SongManager songs;
	songs.load("events.xml");
	Counter listener;
	songs.addListener(&listener);
	const kelvory_test::CaptureStdout quiet; // the timeline prints every event
	songs.loadSound("");
	songs.reset();
	songs.play();
	songs.setPositionSeconds(0);
	ASSERT_TRUE(songs.player.getIsPlaying());

	// Plays through the server for a while, then the server dies under it.
	const auto frame = 20ms;
	auto run = [&](std::chrono::milliseconds length, bool killHalfway) {
		const auto start = std::chrono::steady_clock::now();
		auto last = start;
		float lastPosition = songs.player.getPosition() * songs.duration;
		bool killed = !killHalfway;
		while (std::chrono::steady_clock::now() - start < length) {
			std::this_thread::sleep_for(frame);
			if (!killed && std::chrono::steady_clock::now() - start > length / 2) {
				server.stop();
				killed = true;
			}
			const int before = listener.fired;
			songs.update(1.0f / 60);
			const auto now = std::chrono::steady_clock::now();
			const float position = songs.player.getPosition() * songs.duration;
			const double wall = std::chrono::duration<double>(now - last).count();
			EXPECT_LE(position - lastPosition, wall * 1.5 + 0.25) << "the song position jumped";
			EXPECT_LE(listener.fired - before, 1) << "several timeline events fired at once";
			last = now;
			lastPosition = position;
		}
	};
	// The server may hold the first blocks back for a while.
	ASSERT_TRUE(kelvory_test::waitUntil([&] {
		if (songs.player.getPositionMS() >= 500) return true;
		run(200ms, false);
		return false;
	})) << "the output stream plays";
	const int positionBefore = songs.player.getPositionMS();
	run(2000ms, true);
	const int positionAfter = songs.player.getPositionMS();
	// The player reports the loss from the frame that finds it; frames go on until it has.
	EXPECT_TRUE(kelvory_test::waitUntil([&] {
		songs.update(1.0f / 60);
		return log->count("sound server") > 0;
	})) << "the loss is reported";

	EXPECT_TRUE(songs.player.getIsPlaying()) << "the track is not over";
	EXPECT_GT(positionAfter - positionBefore, 1200) << "it plays on, on the clock";
	EXPECT_LT(positionAfter - positionBefore, 2800);
	EXPECT_EQ(log->count("sound server"), 1);
	songs.unloadSound();
}

TEST_F(ServerLossTest, LiveInputStopsWithoutSpinningAndComesBackWithANewServer) {
	BlockCounter input;
	ofSoundStream stream;
	stream.setInput(&input);
	ASSERT_TRUE(stream.setup(0, 2, 44100, 512, 4));
	const auto waitFor = [&](std::chrono::milliseconds limit, long moreBlocks) {
		const long from = input.blocks;
		const auto end = std::chrono::steady_clock::now() + limit;
		while (std::chrono::steady_clock::now() < end && input.blocks - from < moreBlocks) {
			ofRtAudioSoundStream::reopenLostStreams(); // what the run loop does every frame
			std::this_thread::sleep_for(20ms);
		}
		return input.blocks - from;
	};
	ASSERT_GE(waitFor(60000ms, 10), 10) << "the input stream runs";

	server.stop();
	// The run loop's next look at the lost stream reports it.
	ASSERT_TRUE(kelvory_test::waitUntil([&] {
		ofRtAudioSoundStream::reopenLostStreams();
		return log->count("sound server") > 0;
	})) << "the loss is reported";
	const std::size_t linesAfterLoss = log->size();
	// A second without a server: about 86 blocks would be real time; a spinning stream makes
	// thousands and a line for each.
	EXPECT_LE(waitFor(1000ms, 1000000), 5) << "the stream spins";
	EXPECT_EQ(log->count("sound server"), 1);
	EXPECT_LE(log->size(), linesAfterLoss + 1);
	EXPECT_LE(log->size(), 10u);

	ASSERT_TRUE(server.start()) << server.lastError();
	EXPECT_GE(waitFor(60000ms, 20), 20) << "the stream is back with the new server";
	EXPECT_EQ(log->count("answers again"), 1);
	stream.close();
}

namespace {

int playingStreams() {
	const std::string list = PrivatePulseServer::output("pactl list short sink-inputs 2>/dev/null");
	return int(std::count(list.begin(), list.end(), '\n'));
}

// The loudest sample on the speakers' monitor over about half a second.
float outputPeak() {
	return PrivatePulseServer::peakOf(
	        PrivatePulseServer::output("timeout 0.6 parec -d speakers.monitor --raw --format=float32le --channels=1 "
	                                   "--rate=44100 --latency-msec=20 2>/dev/null"));
}

} // namespace

// The server dies and a new one starts while the track plays: the track is heard again through
// the new server, from the song position the clock kept, within a few seconds.
TEST_F(ServerLossTest, TheTrackIsHeardAgainOnANewServer) {
	tracktest::ScratchDataDir dir;
	dir.copyFixture("song6s.mp3", "05_Emberlit_master3.mp3");
	SongManager songs;
	std::ostringstream quiet;
	std::streambuf* const out = std::cout.rdbuf(quiet.rdbuf());
	struct Restore {
		std::streambuf* out;
		~Restore() { std::cout.rdbuf(out); }
	} restore{out};
	songs.loadSound("");
	songs.player.setLoop(true); // long enough for a server to die and come back
	songs.reset();
	songs.play();
	songs.setPositionSeconds(0);
	ASSERT_TRUE(songs.player.getIsPlaying());

	// What the run loop does each frame; the song position never jumps.
	float lastPosition = 0;
	auto last = std::chrono::steady_clock::now();
	const auto frames = [&](std::chrono::steady_clock::duration length, const std::function<bool()>& done) {
		const auto end = std::chrono::steady_clock::now() + length;
		while (std::chrono::steady_clock::now() < end && !done()) {
			std::this_thread::sleep_for(20ms);
			ofSoundUpdate();
			songs.update(1.0f / 60);
			const auto now = std::chrono::steady_clock::now();
			const float position = float(songs.player.getPositionMS()) / 1000;
			const double wall = std::chrono::duration<double>(now - last).count();
			if (position >= lastPosition) { // the loop wraps at the end
				EXPECT_LE(position - lastPosition, wall * 1.5 + 0.25) << "the song position jumped";
			}
			last = now;
			lastPosition = position;
		}
		return done();
	};
	ASSERT_TRUE(frames(kelvory_test::kDeadline, [&] { return songs.player.getPositionMS() > 500; }))
	        << "the output stream plays";
	EXPECT_EQ(playingStreams(), 1);

	server.stop();
	ASSERT_TRUE(frames(kelvory_test::kDeadline, [&] { return log->count("stopped answering") > 0; }))
	        << "the loss is reported";
	ASSERT_TRUE(server.start()) << server.lastError();
	EXPECT_TRUE(frames(kelvory_test::kDeadline, [&] { return log->count("answers again") > 0; }))
	        << "the track came back";
	EXPECT_EQ(log->count("stopped answering"), 1);
	EXPECT_EQ(log->count("answers again"), 1);
	EXPECT_EQ(playingStreams(), 1) << "a stream on the new server";
	float peak = 0;
	for (int i = 0; i < 6 && peak < 0.01f; ++i) peak = outputPeak();
	EXPECT_GT(peak, 0.01f) << "the track is heard";
	EXPECT_TRUE(songs.player.getIsPlaying());
	songs.unloadSound();
	// Closed in the background: an idle null sink takes a while to let a stream go.
	EXPECT_TRUE(kelvory_test::waitUntil([] { return playingStreams() == 0; }));
}

// Devices set at exit are set on the server that answers then, not on the one that went away.
TEST_F(ServerLossTest, DevicesAreRestoredOnTheServerThatIsThereThen) {
	auto backend = std::make_shared<PulseAudioBackend>();
	ASSERT_TRUE(backend->isConnected());
	AudioDeviceManager::setBackend(backend);
	const unsigned long speakers = AudioDeviceManager::getDefaultDeviceId(false);
	const unsigned long soundflower = AudioDeviceManager::getAudioDevice("Soundflower (2ch)", false).id;
	ASSERT_NE(speakers, 0xFFFFFFFFul);
	ASSERT_NE(soundflower, speakers);

	testing::internal::CaptureStdout();
	server.stop();
	EXPECT_TRUE(kelvory_test::waitUntil([&] { return !backend->isConnected(); })) << "the loss is seen";
	EXPECT_FALSE(AudioDeviceManager::setDefaultDevice(soundflower, false)) << "no server, nothing set";
	ASSERT_TRUE(server.start()) << server.lastError();

	// At exit the program sets the devices it found at start: the ids hold on the new server.
	const bool restored =
	        kelvory_test::waitUntil([&] { return AudioDeviceManager::setDefaultDevice(soundflower, false); });
	const std::string said = testing::internal::GetCapturedStdout();
	EXPECT_TRUE(restored) << said;
	EXPECT_EQ(AudioDeviceManager::getDefaultDeviceId(false), soundflower);
	EXPECT_NE(PrivatePulseServer::output("pactl get-default-sink").find("soundflower"), std::string::npos);
	EXPECT_NE(said.find("answers again"), std::string::npos) << said;
	AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
}
