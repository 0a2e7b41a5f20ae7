#pragma once
// What the program holds on the tests' private sound server while it runs (live input, its
// pass-through output and the album track), driven as the run loop and the teardown drive them,
// and a fixture with a server of the test's own and every line logged meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "LogLines.h"
#include "PrivatePulseServer.h"
#include "ofLog.h"
#include "ofRtAudioSoundStream.h"
#include "ofSoundPlayer.h"
#include "ofSoundStream.h"

namespace serverstreams {

using Clock = std::chrono::steady_clock;

struct BlockCounter : ofBaseSoundInput, ofBaseSoundOutput {
	void audioIn(float*, int, int) override { ++blocks; }
	void audioOut(float*, int, int) override { ++blocks; }
	std::atomic<long> blocks{0};
};

inline int envOr(const char* name, int fallback) {
	const char* v = std::getenv(name);
	return v && *v ? std::atoi(v) : fallback;
}

inline int lines(const std::string& text) {
	int n = 0;
	for (char c : text) n += c == '\n';
	return n;
}

// Capture and playback streams on the server that answers now.
inline int sourceOutputs() { return lines(PrivatePulseServer::output("pactl list short source-outputs 2>/dev/null")); }
inline int sinkInputs() { return lines(PrivatePulseServer::output("pactl list short sink-inputs 2>/dev/null")); }

inline double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// What the program holds while it runs: live input, its pass-through output and the album track
// ("track.mp3" in the data folder).
struct Streams {
	BlockCounter input, passThrough;
	ofSoundStream in, out;
	ofSoundPlayer player;

	bool open() {
		in.setInput(&input);
		out.setOutput(&passThrough);
		if (!in.setup(0, 2, 44100, 512, 4) || !out.setup(2, 0, 44100, 512, 4)) return false;
		if (!player.loadSound("track.mp3")) return false;
		player.setLoop(true);
		player.play();
		return true;
	}
	// One frame of the run loop; the seconds its sound calls took.
	static double frame() {
		const auto start = Clock::now();
		ofRtAudioSoundStream::reopenLostStreams();
		ofSoundUpdate();
		const double took = secondsSince(start);
		std::this_thread::sleep_for(std::chrono::milliseconds(16));
		return took;
	}
	// Frames until every stream runs on the server that answers now.
	bool allBack(Clock::duration limit) {
		const auto end = Clock::now() + limit;
		while (Clock::now() < end) {
			const long i = input.blocks, o = passThrough.blocks;
			for (int f = 0; f < 10; ++f) frame();
			if (input.blocks > i && passThrough.blocks > o && sourceOutputs() == 1 && sinkInputs() == 2) return true;
		}
		return false;
	}
	// The teardown's order: live input stops and closes, then the pass-through, then the track.
	void exit() {
		in.stop();
		in.close();
		out.close();
		player.unloadSound();
	}
};

// A private server of the test's own, and every line logged meanwhile.
class ServerStreamsTest : public testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(server.start()) << server.lastError();
		previous = ofGetLoggerChannel();
		ofSetLoggerChannel(log);
	}
	void TearDown() override {
		if (previous) ofSetLoggerChannel(previous);
	}

	PrivatePulseServer server;
	std::shared_ptr<LogLines> log = std::make_shared<LogLines>();
	std::shared_ptr<ofBaseLoggerChannel> previous;
};

} // namespace serverstreams
