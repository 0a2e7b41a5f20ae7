// The sound server dies while the program plays: on a private PulseAudio server that the test
// kills. The album track must play on from where it was heard (no jump of the song position, no
// burst of timeline events) with one log line; live input must stop without spinning and come
// back when a new server starts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <sstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PrivatePulseServer.h"
#include "TestSupport.h"
#include "SongManager.h"
#include "TrackTestSupport.h"
#include "ofLog.h"
#include "ofRtAudioSoundStream.h"
#include "ofSoundStream.h"

using namespace std::chrono_literals;

namespace {

class LogLines : public ofBaseLoggerChannel {
public:
	void log(ofLogLevel, const std::string& module, const std::string& message) override {
		std::lock_guard<std::mutex> lock(mutex);
		lines.push_back(module + ": " + message);
	}
	int count(const std::string& text) {
		std::lock_guard<std::mutex> lock(mutex);
		int n = 0;
		for (const auto& l : lines) n += l.find(text) != std::string::npos;
		return n;
	}
	std::size_t size() {
		std::lock_guard<std::mutex> lock(mutex);
		return lines.size();
	}

private:
	std::mutex mutex;
	std::vector<std::string> lines;
};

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
	for (int i = 0; i < 25 && songs.player.getPositionMS() < 500; ++i) run(200ms, false);
	const int positionBefore = songs.player.getPositionMS();
	ASSERT_GE(positionBefore, 500) << "the output stream plays";
	run(2000ms, true);
	const int positionAfter = songs.player.getPositionMS();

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
	waitFor(300ms, 1000000);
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
