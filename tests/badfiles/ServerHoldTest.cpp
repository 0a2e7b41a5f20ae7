// The sound server stops answering (held with SIGSTOP: a hung server, a stuck driver) while the
// program runs. RtAudio's PulseAudio calls would wait on it for as long as it is held; the show
// must go on meanwhile as it does without a server (streams waiting, the album track on its clock),
// every stream must come back once the server answers, and the exit must end in time.
//
// KELVORY_HOLD_SECONDS (default 6) makes the long run: 60.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ServerStreams.h"
#include "TestSupport.h"
#include "TrackTestSupport.h"
#include "ofSoundServerCheck.h"

using namespace std::chrono_literals;
using namespace serverstreams;

namespace {

using ServerHoldTest = ServerStreamsTest;

// The song's position in seconds since a start, across the loop's wraps (looked at every frame).
class SongClock {
public:
	explicit SongClock(const ofSoundPlayer& player) : player(player), last(now()) {}
	void look() {
		const double at = now();
		if (at < last - 3.0) total += kLength; // wrapped
		total += at - last;
		last = at;
	}
	double seconds() const { return total; }

private:
	static constexpr double kLength = 6.4; // song6s.mp3
	double now() const { return player.getPositionMS() / 1000.0; }
	const ofSoundPlayer& player;
	double last;
	double total = 0;
};

} // namespace

TEST_F(ServerHoldTest, TheShowGoesOnThroughAHoldAndEveryStreamComesBackAfterIt) {
	const double hold = envOr("KELVORY_HOLD_SECONDS", 6);
	tracktest::ScratchDataDir dir;
	dir.copyFixture("song6s.mp3", "track.mp3");
	Streams streams;
	ASSERT_TRUE(streams.open());
	ASSERT_TRUE(streams.allBack(kelvory_test::kDeadline)) << "the streams run";

	server.hold(true);
	const auto heldAt = Clock::now();
	SongClock song(streams.player);
	double longestFrame = 0;
	int frames = 0;
	while (secondsSince(heldAt) < hold) {
		longestFrame = std::max(longestFrame, Streams::frame());
		song.look();
		++frames;
	}
	const double wall = secondsSince(heldAt);
	const double drift = wall - song.seconds();
	server.hold(false);
	const auto resumedAt = Clock::now();
	const long input = streams.input.blocks, passThrough = streams.passThrough.blocks;
	const bool back = kelvory_test::waitUntil([&] {
		for (int f = 0; f < 5; ++f) Streams::frame();
		return streams.input.blocks > input && streams.passThrough.blocks > passThrough &&
		       log->count("the sound server answers again") == 3 && sourceOutputs() == 1 && sinkInputs() == 2;
	});
	const double backAfter = secondsSince(resumedAt);
	std::cout << "held " << wall << " s: " << frames << " frames, the longest frame's sound calls " << longestFrame
	          << " s, the song " << drift << " s behind the wall clock; every stream back " << backAfter
	          << " s after the server went on" << std::endl;

	EXPECT_LT(longestFrame, 1.0) << "a frame waited on the held server";
	EXPECT_LT(std::fabs(drift), 1.0) << "the song kept the wall clock";
	EXPECT_TRUE(back) << log->all();
	// Within 3 s on an idle machine: the margin is for a busy one.
	EXPECT_LT(backAfter, 10.0);
	EXPECT_EQ(log->count("ofRtAudioSoundStream: the sound server stopped answering"), 2) << log->all();
	EXPECT_EQ(log->count("ofRtAudioSoundStream: the sound server answers again: stream reopened"), 2) << log->all();
	EXPECT_EQ(log->count("ofSoundPlayer: the sound server answers again: the track plays on through it"), 1)
	        << log->all();
	EXPECT_EQ(log->count("ofSoundPlayer: the sound server stopped answering: playing on silently, on the clock"), 1)
	        << log->all();
	EXPECT_EQ(log->count("given up"), 0) << log->all();
}

// An input switch while the server is held: the device list is the one found last, and the new
// stream opens once the server answers; neither holds the caller.
TEST_F(ServerHoldTest, AnInputSwitchDuringAHoldReturnsAtOnceAndOpensOnceTheServerAnswers) {
	BlockCounter input;
	ofSoundStream in;
	const std::vector<ofSoundDevice> before = in.getDeviceList();
	const int monitor = in.findDeviceID("Monitor of Soundflower (2ch)");
	ASSERT_GE(monitor, 0);
	in.setInput(&input);
	ASSERT_TRUE(in.setup(0, 2, 44100, 512, 4));
	ASSERT_TRUE(kelvory_test::waitUntil([&] { return input.blocks > 10; })) << "the input stream runs";

	server.hold(true);
	std::this_thread::sleep_for(300ms); // its callback thread waits on the held server now
	const auto switchAt = Clock::now();
	in.close();
	const int id = in.findDeviceID("Monitor of Soundflower (2ch)");
	in.setDeviceID(id);
	in.setInput(&input);
	const bool setUp = in.setup(0, 2, 44100, 512, 4);
	const double took = secondsSince(switchAt);
	EXPECT_EQ(id, monitor) << "the list found last";
	EXPECT_EQ(in.getDeviceList().size(), before.size());
	EXPECT_TRUE(setUp) << "it waits for the server";
	EXPECT_LT(took, 2.0) << "the switch waited on the held server";
	std::cout << "the switch took " << took << " s" << std::endl;
	for (int f = 0; f < 60; ++f) Streams::frame();

	server.hold(false);
	const long held = input.blocks;
	EXPECT_TRUE(kelvory_test::waitUntil([&] {
		Streams::frame();
		return input.blocks > held + 10;
	})) << log->all();
	in.close();
}

namespace {

struct HeldExit {
	const char* what;
	std::chrono::milliseconds heldFor; // before the exit
	bool framesMeanwhile;
	int givenUp; // the streams still open at the exit, one line each
};

} // namespace

// A held server keeps every callback thread waiting in a read or write, and RtAudio's close waits
// for those threads: each stream still open at the exit is given up with one line naming it, and
// the exit ends in time. Streams lost in the show are released already, without a line.
TEST_F(ServerHoldTest, TheExitEndsInTimeWithOneLineForEachStreamTheServerHolds) {
	const HeldExit cases[] = {
	        {"held just before the exit", 300ms, false, 3},
	        {"held for a while in the show", 6000ms, true, 0},
	};
	for (const HeldExit& c : cases) {
		SCOPED_TRACE(c.what);
		if (!server.running()) {
			ASSERT_TRUE(server.restart()) << server.lastError();
		}
		tracktest::ScratchDataDir dir;
		dir.copyFixture("song6s.mp3", "track.mp3");
		auto streams = std::make_unique<Streams>();
		ASSERT_TRUE(streams->open());
		ASSERT_TRUE(streams->allBack(kelvory_test::kDeadline)) << "the streams run";
		const int linesBefore = log->count("given up");

		server.hold(true);
		const auto heldAt = Clock::now();
		while (Clock::now() - heldAt < c.heldFor) {
			if (c.framesMeanwhile) {
				Streams::frame();
			} else {
				std::this_thread::sleep_for(10ms);
			}
		}
		const auto start = Clock::now();
		auto done = std::async(std::launch::async, [&streams] {
			streams->exit();
			streams.reset();
		});
		const bool inTime = done.wait_until(start + 5s) == std::future_status::ready;
		const double took = secondsSince(start);
		server.hold(false); // the given-up streams end on their own threads now
		done.wait();
		std::cout << c.what << ": the exit took " << took << " s" << std::endl;
		EXPECT_TRUE(inTime) << "the exit took " << took << " s\n" << log->all();
		if (c.givenUp == 3) {
			EXPECT_EQ(log->count("the input stream on the default device did not close within 1 s"), 1) << log->all();
			EXPECT_EQ(log->count("the output stream on the default device did not close within 1 s"), 1) << log->all();
			EXPECT_EQ(log->count("ofSoundPlayer: the output stream did not close within 1 s"), 1) << log->all();
		}
		EXPECT_EQ(log->count("given up") - linesBefore, c.givenUp) << log->all();
		server.kill(); // a fresh server for the next case
	}
}
