// The player on a real output stream: a private PulseAudio server with null sinks.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "PrivatePulseServer.h"
#include "TrackTestSupport.h"
#include "TestSupport.h"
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
