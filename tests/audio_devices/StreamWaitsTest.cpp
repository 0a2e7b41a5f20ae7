// Devices that give no blocks for a while, and streams that close slowly, on the tests' private
// PulseAudio server with a microphone ("mic", a null source) beside its null sinks. A suspended
// source (a user switching to another login suspends every device) leaves the server answering:
// the stream waits for it without a line and goes on by itself, and no threads pile up. A capture
// on an idle loopback monitor closes only at the monitor's next block, a second or two away: such
// a close goes on in the background, without a line, and holds no caller.
//
// KELVORY_SUSPEND_SECONDS (default 8) and KELVORY_SWITCHES (default 6) make the long runs: 120 s
// and 20 switches.
#include "LogLines.h"
#include "PulseServerTest.h"
#include "TestSupport.h"
#include "ofRtAudioSoundStream.h"
#include "ofSoundServerCheck.h"
#include "ofSoundStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int envOr(const char* name, int fallback) {
	const char* v = std::getenv(name);
	return v && *v ? std::atoi(v) : fallback;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int threads() {
	const std::filesystem::directory_iterator tasks("/proc/self/task");
	return int(std::distance(begin(tasks), end(tasks)));
}

struct BlockCounter : ofBaseSoundInput {
	void audioIn(float*, int, int) override { ++blocks; }
	std::atomic<long> blocks{0};
};

// One frame of the run loop.
void frame() {
	ofRtAudioSoundStream::reopenLostStreams();
	std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

bool framesUntil(const std::function<bool()>& done) {
	return kelvory_test::waitUntil([&] {
		frame();
		return done();
	});
}

class StreamWaits : public PulseServerTest {
protected:
	static void SetUpTestSuite() {
		PulseServerTest::SetUpTestSuite();
		ASSERT_TRUE(server->addNullSource("mic", "Microphone"));
	}
	void SetUp() override {
		PulseServerTest::SetUp();
		previous = ofGetLoggerChannel();
		ofSetLoggerChannel(log);
	}
	void TearDown() override {
		if (previous) ofSetLoggerChannel(previous);
	}

	std::shared_ptr<LogLines> log = std::make_shared<LogLines>();
	std::shared_ptr<ofBaseLoggerChannel> previous;
};

TEST_F(StreamWaits, AStreamOnASuspendedSourceWaitsWithoutALineAndGoesOnWhenItResumes) {
	const int seconds = envOr("KELVORY_SUSPEND_SECONDS", 8);
	BlockCounter input;
	ofSoundStream in;
	const int mic = in.findDeviceID("Microphone");
	ASSERT_GE(mic, 0);
	in.setDeviceID(mic);
	in.setInput(&input);
	ASSERT_TRUE(in.setup(0, 2, 44100, 512, 4));
	ASSERT_TRUE(framesUntil([&] { return input.blocks > 10; })) << "the input stream runs";
	const int before = threads();

	ASSERT_EQ(server->run({"pactl", "suspend-source", "mic", "1"}), 0);
	const auto suspendedAt = Clock::now();
	const uint64_t suspendedMicros = ofSoundServerCheck::nowMicros();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	const long suspendedBlocks = input.blocks;
	int most = before;
	while (secondsSince(suspendedAt) < seconds) {
		frame();
		most = std::max(most, threads());
	}
	const long blocksWhileSuspended = input.blocks - suspendedBlocks;
	ASSERT_EQ(server->run({"pactl", "suspend-source", "mic", "0"}), 0);
	const auto resumedAt = Clock::now();
	const bool goesOn = framesUntil([&] { return input.blocks > suspendedBlocks + blocksWhileSuspended + 10; });
	const double back = secondsSince(resumedAt);
	const int after = threads();
	std::cout << "suspended " << seconds << " s: threads " << before << " before, at most " << most << " during, "
	          << after << " after; input going again " << back << " s after the resume" << std::endl;

	EXPECT_LE(blocksWhileSuspended, 2) << "the source was suspended";
	EXPECT_GT(ofSoundServerCheck::latest().answeredMicros, suspendedMicros) << "the stall asked the server";
	EXPECT_TRUE(goesOn);
	EXPECT_LT(back, 10.0) << "within 2 s on an idle machine: the margin is for a busy one";
	EXPECT_LE(most, before + 4);
	EXPECT_EQ(log->count("sound server"), 0) << log->all();
	in.close();
}

TEST_F(StreamWaits, SwitchingBetweenTheLoopbackMonitorAndTheMicrophoneHoldsNoCallerAndGivesNothingUp) {
	const int switches = envOr("KELVORY_SWITCHES", 6);
	BlockCounter input;
	double longestSetup = 0, longestClose = 0;
	{
		ofSoundStream in;
		const int monitor = in.findDeviceID("Monitor of Soundflower (2ch)");
		const int mic = in.findDeviceID("Microphone");
		ASSERT_GE(monitor, 0);
		ASSERT_GE(mic, 0);
		const auto timed = [&](double& longest, const std::function<void()>& call) {
			const auto start = Clock::now();
			call();
			longest = std::max(longest, secondsSince(start));
		};
		for (int i = 0; i < switches; ++i) {
			SCOPED_TRACE("switch " + std::to_string(i));
			timed(longestClose, [&] { in.close(); });
			in.setDeviceID(i % 2 == 0 ? monitor : mic);
			in.setInput(&input);
			bool opened = false;
			timed(longestSetup, [&] { opened = in.setup(0, 2, 44100, 512, 4); });
			ASSERT_TRUE(opened);
			const long from = input.blocks;
			ASSERT_TRUE(framesUntil([&] { return input.blocks > from + 2; })) << "the new input runs";
		}
		timed(longestClose, [&] { in.close(); });
	} // the closes still in flight are settled here: the server answers, so they are only slow
	std::cout << switches << " switches: the longest setup() took " << longestSetup << " s, the longest close() "
	          << longestClose << " s" << std::endl;
	// setup() waits at most kAnsweredWaitSeconds, and that only while the server answers: the
	// margin is for a busy machine. close() never waits.
	EXPECT_LT(longestSetup, ofSoundServerCheck::kAnsweredWaitSeconds + 0.5);
	EXPECT_LT(longestClose, 0.5);
	EXPECT_EQ(log->count("given up"), 0) << log->all();
	EXPECT_EQ(log->count("sound server"), 0) << log->all();
}

} // namespace
