// The player on a real output stream: a private PulseAudio server with null sinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "PrivatePulseServer.h"
#include "TrackTestSupport.h"
#include "TestSupport.h"
#include "ofMp3Decoder.h"
#include "ofSoundPlayer.h"

namespace {

// The server may hold the first blocks back for a while.
bool within(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
	return kelvory_test::waitUntil(condition, limit);
}

} // namespace

TEST(SoundPlayerOnPulse, PlaysThroughTheOutputStreamSeeksAndEnds) {
	using namespace std::chrono_literals;
	PrivatePulseServer server;
	ASSERT_TRUE(server.start()) << server.lastError();

	ofSoundPlayer player;
	ASSERT_TRUE(player.loadSound(tracktest::fixture("song6s.mp3")));
	player.play();
	ASSERT_TRUE(player.getIsPlaying());
	EXPECT_TRUE(within(60s, [&] { return player.getPositionMS() > 300; }))
	        << "the stream's callback moves the position";

	player.setPosition(0.9f); // 5.76 s of 6.4 s
	EXPECT_GE(player.getPositionMS(), 5700);
	EXPECT_TRUE(within(60s, [&] { return !player.getIsPlaying(); })) << "a non-looping sound ends";
	EXPECT_EQ(player.getPosition(), 0.0f);

	player.play(); // a new stream, from the start
	EXPECT_TRUE(player.getIsPlaying());
	EXPECT_LT(player.getPositionMS(), 1000);
	player.unloadSound(); // closes the stream before the samples go
	EXPECT_FALSE(player.getIsPlaying());
}

// The sound server is killed and a new one started, again and again, while a looping track plays:
// after each restart the song stands where the wall clock puts it (a new server's sink may take a
// new stream's first blocks and then nothing for seconds: the song must not stand meanwhile), and
// the track is heard through the new server. KELVORY_CLOCK_RESTARTS (default 3) sets the number of
// restarts; the song's distance from the wall clock after each is printed.
TEST(SoundPlayerOnPulse, TheSongKeepsToTheWallClockAcrossServerRestarts) {
	using namespace std::chrono_literals;
	using Clock = std::chrono::steady_clock;
	const char* restartsSet = std::getenv("KELVORY_CLOCK_RESTARTS");
	const int restarts = restartsSet && *restartsSet ? std::atoi(restartsSet) : 3;
	PrivatePulseServer server;
	ASSERT_TRUE(server.start()) << server.lastError();
	const auto playing = [] {
		const std::string list = PrivatePulseServer::output("pactl list short sink-inputs 2>/dev/null");
		return std::count(list.begin(), list.end(), '\n') == 1;
	};
	// The loudest sample in half a second of the speakers' monitor.
	const auto heardPeak = [] {
		return PrivatePulseServer::peakOf(PrivatePulseServer::output(
		        "timeout 60 sh -c 'parec -d speakers.monitor --raw --format=float32le --channels=1 --rate=44100 "
		        "--latency-msec=20 2>/dev/null | head -c 88200'"));
	};

	// The loop's exact length: the song's time counts every loop.
	ofSoundPcm pcm;
	ASSERT_TRUE(ofMp3Decoder().decode(tracktest::fixture("song6s.mp3"), pcm));
	const double length = double(pcm.getNumFrames()) / pcm.sampleRate;
	ofSoundPlayer player;
	ASSERT_TRUE(player.loadSound(tracktest::fixture("song6s.mp3")));
	player.setLoop(true);
	player.play();
	const auto played = Clock::now();
	// The song from play() on: of the loops the position may be in, the one nearest to where the
	// wall clock puts the song since the last look (looks may be seconds apart on a busy machine).
	// The run loop's frame comes with each look.
	double song = 0;
	auto looked = played;
	const auto songSeconds = [&] {
		ofSoundUpdate();
		const double at = player.getPositionMS() / 1000.0;
		const auto now = Clock::now();
		const double expected = song + std::chrono::duration<double>(now - looked).count();
		song = at + length * std::round((expected - at) / length);
		looked = now;
		return song;
	};
	const auto frames = [&](Clock::duration span) {
		for (const auto end = Clock::now() + span; Clock::now() < end;) {
			songSeconds();
			std::this_thread::sleep_for(16ms);
		}
	};
	// Song minus wall time; the written position moves in bursts, so the highest over half a second.
	const auto ahead = [&] {
		double most = -1e9;
		for (const auto end = Clock::now() + 500ms; Clock::now() < end;) {
			const double at = songSeconds();
			most = std::max(most, at - std::chrono::duration<double>(Clock::now() - played).count());
			std::this_thread::sleep_for(16ms);
		}
		return most;
	};
	// Past the start-up, where the server holds the first blocks back for a while.
	ASSERT_TRUE(within(60s, [&] { return songSeconds() > 0.5; })) << "the stream's callback moves the position";
	const double before = ahead();

	for (int restart = 1; restart <= restarts; ++restart) {
		SCOPED_TRACE("restart " + std::to_string(restart));
		server.kill();
		frames(1s);
		ASSERT_TRUE(server.restart()) << server.lastError();
		EXPECT_TRUE(within(60s, [&] {
			songSeconds();
			return playing();
		})) << "a stream on the new server";
		frames(3s); // past the time the new sink may take nothing
		const double distance = ahead() - before;
		std::cout << "restart " << restart << ": the song is " << distance << " s off the wall clock" << std::endl;
		EXPECT_LT(std::fabs(distance), 0.25);

		auto peak = std::async(std::launch::async, heardPeak);
		while (peak.wait_for(0s) != std::future_status::ready) frames(16ms);
		EXPECT_GT(peak.get(), 0.01f) << "the track is heard through the new server";
	}
}
