/*
 * Tests ofSoundPlayer on the 6.4 s fixture under a ManualClock, so the play position follows
 * advanceSeconds rather than real time. SetUp loads the song before each test. The tests check
 * that the position follows the clock while playing, that seeks are dropped unless playing and are
 * clamped into 0 to 1, and that play restarts from 0. They also check that a sound stops at its
 * end unless looping, that pause holds the place, and that a failed load logs an error and leaves
 * the player unloaded.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "TrackTestSupport.h"
#include "ofSoundPlayer.h"

using tracktest::fixture;
using tracktest::ManualClock;

namespace {

// song6s.mp3 is 6.4 s long.
constexpr double kSongSeconds = 6.4;

class SoundPlayerTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(player.loadSound(fixture("song6s.mp3"))); }

	// Declared before player, so the clock is built first and destroyed last.
	ManualClock clock;
	ofSoundPlayer player;
};

} // namespace

TEST_F(SoundPlayerTest, PositionRunsWithThePlayheadWhilePlaying) {
	EXPECT_TRUE(player.isLoaded());
	EXPECT_FALSE(player.getIsPlaying());
	player.play();
	EXPECT_TRUE(player.getIsPlaying());
	EXPECT_FLOAT_EQ(player.getPosition(), 0.0f);
	clock.advanceSeconds(1.6);
	// 1.6 s of 6.4 s is a quarter of the track, or 1600 ms.
	EXPECT_NEAR(player.getPosition(), 1.6 / kSongSeconds, 1e-3);
	EXPECT_NEAR(player.getPositionMS(), 1600, 30);
}

TEST_F(SoundPlayerTest, SeekingWorksOnlyWhilePlaying) {
	player.setPosition(0.5f); // ignored: not playing, cannot pre-seek
	player.setPositionMS(3000);
	player.play();
	// Both seeks made before play were dropped, so playback starts at 0.
	EXPECT_FLOAT_EQ(player.getPosition(), 0.0f);

	player.setPosition(0.5f);
	EXPECT_NEAR(player.getPosition(), 0.5f, 1e-4);
	// Half of 6.4 s is 3200 ms.
	EXPECT_NEAR(player.getPositionMS(), 3200, 30);
	player.setPositionMS(1000);
	EXPECT_NEAR(player.getPositionMS(), 1000, 1);
	clock.advanceSeconds(0.5);
	// Half a second of clock moves 1000 ms to 1500.
	EXPECT_NEAR(player.getPositionMS(), 1500, 1);
}

TEST_F(SoundPlayerTest, AbsurdSeeksAreClampedNeverNaN) {
	player.play();
	// Below zero, NaN, infinity and above one must all land in 0 to 1.
	for (float pct : {-2.0f, NAN, INFINITY, 7.0f}) {
		player.setPosition(pct);
		const float p = player.getPosition();
		EXPECT_TRUE(std::isfinite(p)) << pct;
		EXPECT_GE(p, 0.0f);
		EXPECT_LE(p, 1.0f);
	}
}

TEST_F(SoundPlayerTest, PlayRestartsFromTheBeginning) {
	player.play();
	clock.advanceSeconds(2.0);
	player.setPosition(0.7f);
	player.play();
	EXPECT_FLOAT_EQ(player.getPosition(), 0.0f);
	EXPECT_TRUE(player.getIsPlaying());
}

TEST_F(SoundPlayerTest, StopsAtTheEndUnlessLooping) {
	player.play();
	clock.advanceSeconds(kSongSeconds - 0.1);
	EXPECT_TRUE(player.getIsPlaying());
	clock.advanceSeconds(0.2);
	// At 6.3 s it still plays; 0.2 s more passes the 6.4 s end.
	EXPECT_FALSE(player.getIsPlaying());
	EXPECT_EQ(player.getPosition(), 0.0f); // not playing reads 0
	EXPECT_EQ(player.getPositionMS(), 0);
	player.setPosition(0.2f); // ignored after the end
	EXPECT_FALSE(player.getIsPlaying());

	player.setLoop(true);
	player.play();
	clock.advanceSeconds(kSongSeconds + 1.0);
	EXPECT_TRUE(player.getIsPlaying());
	// 7.4 s of clock on a 6.4 s loop wraps to 1.0 s.
	EXPECT_NEAR(player.getPositionMS(), 1000, 30);
}

TEST_F(SoundPlayerTest, StopAndUnload) {
	player.play();
	player.stop();
	EXPECT_FALSE(player.getIsPlaying());
	EXPECT_TRUE(player.isLoaded());
	player.play();
	player.unloadSound();
	EXPECT_FALSE(player.isLoaded());
	EXPECT_FALSE(player.getIsPlaying());
	player.play(); // nothing to play
	EXPECT_FALSE(player.getIsPlaying());
	EXPECT_EQ(player.getPosition(), 0.0f);
	player.unloadSound(); // twice is harmless
}

TEST_F(SoundPlayerTest, PausedPlayerHoldsItsPlaceAndStillCountsAsPlaying) {
	player.play();
	clock.advanceSeconds(1.0);
	player.setPaused(true);
	clock.advanceSeconds(2.0);
	EXPECT_TRUE(player.getIsPlaying());
	// Two paused seconds add nothing; one more unpaused second reaches 2000 ms.
	EXPECT_NEAR(player.getPositionMS(), 1000, 1);
	player.setPaused(false);
	clock.advanceSeconds(1.0);
	EXPECT_NEAR(player.getPositionMS(), 2000, 1);
}

TEST(SoundPlayerLoad, MissingOrCorruptFileLogsAndLeavesThePlayerUnloaded) {
	ManualClock clock;
	tracktest::ScratchDataDir data;
	data.copyFixture("not_an_mp3.mp3", "broken.mp3");
	for (const std::string name : {"missing.mp3", "broken.mp3"}) {
		SCOPED_TRACE(name);
		ofSoundPlayer player;
		ASSERT_TRUE(player.loadSound(fixture("song6s.mp3"))); // a failed load also drops the old sound
		testing::internal::CaptureStderr();
		EXPECT_FALSE(player.loadSound(name));
		const std::string log = testing::internal::GetCapturedStderr();
		// The relative name is resolved in the scratch data folder, and the error quotes that full
		// path.
		const std::string full = (data.path() / name).string();
		EXPECT_THAT(log,
		            testing::HasSubstr("[ error ] ofFmodSoundPlayer: loadSound(): could not load \"" + full + "\""));
		EXPECT_FALSE(player.isLoaded());
		player.play();
		player.setPosition(0.5f);
		EXPECT_FALSE(player.getIsPlaying());
		EXPECT_EQ(player.getPosition(), 0.0f);
		EXPECT_EQ(player.getPositionMS(), 0);
	}
}

TEST(SoundPlayerLoad, ResolvesNamesInTheDataFolder) {
	ManualClock clock;
	tracktest::ScratchDataDir data;
	data.copyFixture("tone_bin20.mp3", "tone.mp3");
	ofSoundPlayer player;
	EXPECT_TRUE(player.loadSound("tone.mp3"));
}
