/*
 * Tests ofSoundSpectrum, whose reduce folds raw magnitudes into bands and whose analyse turns
 * samples into raw magnitudes. It also tests ofSoundGetSpectrum, which returns the playing sound's
 * bands in one shared array. The db helper gives the scale the expected numbers use, 20 log10(1 +
 * raw). The reduce tests cover equal counts, integer steps and fractional steps. The player tests
 * use a ManualClock and fixtures with a tone at bin 20 to check where the tone lands, silence when
 * nothing is heard, and band counts out of range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TrackTestSupport.h"
#include "ofSoundPlayer.h"
#include "ofSoundSpectrum.h"

using tracktest::fixture;
using tracktest::ManualClock;

namespace {

// For raw 1 this gives 20 log10 2, about 6.0206, the value the first reduce test expects.
float db(float raw) { return 20.0f * std::log10(1.0f + raw); }

// Returns the first index holding the largest value.
int peakIndex(const float* v, int n) { return int(std::max_element(v, v + n) - v); }

} // namespace

// The reduction from raw magnitudes to bands follows openFrameworks exactly.
TEST(SoundSpectrumReduce, PowerOfTwoRequestsAreUnclampedDecibels) {
	// Out starts at -1, so a band reduce left unwritten would show.
	std::vector<float> raw(64, 1.0f), out(64, -1.0f);
	ofSoundSpectrum::reduce(raw.data(), 64, 64, out.data());
	for (float v : out) EXPECT_NEAR(v, 6.0206f, 1e-4f);
}

TEST(SoundSpectrumReduce, IntegerStepCreditsTheBoundaryValueToTheLowerBand) {
	// 32 bands from 64 values: band 0 sums 3 values, the last band 1, the others 2 (then / 2).
	std::vector<float> raw(64, 0.01f), out(32);
	ofSoundSpectrum::reduce(raw.data(), 64, 32, out.data());
	const float v = db(0.01f);
	// Band 0 gets three values halved (1.5 v), and the last band gets one value halved (0.5 v).
	EXPECT_NEAR(out[0], 1.5f * v, 1e-6f);
	for (int b = 1; b < 31; b++) EXPECT_NEAR(out[b], v, 1e-6f) << b;
	EXPECT_NEAR(out[31], 0.5f * v, 1e-6f);
}

TEST(SoundSpectrumReduce, FractionalStepSharesValuesAndClampsToOne) {
	struct Case {
		int n, bands;
	};
	for (const Case c : {Case{128, 100}, Case{1024, 600}, Case{64, 3}}) {
		SCOPED_TRACE(testing::Message() << c.n << " -> " << c.bands);
		std::vector<float> raw(c.n), out(c.bands);
		// Values cycle from 0 to 0.006, so the decibel sum is not uniform.
		for (int i = 0; i < c.n; i++) raw[i] = 0.001f * float(i % 7);
		ofSoundSpectrum::reduce(raw.data(), c.n, c.bands, out.data());
		// Nothing is lost or counted twice except the last value's share past the top band.
		double in = 0, got = 0;
		for (int i = 0; i < c.n; i++) in += db(raw[i]);
		const double step = double(c.n) / c.bands;
		// Each band is an average over step values, so band x step restores its share of the
		// total.
		for (float o : out) got += o * step;
		EXPECT_NEAR(got, in, db(raw[c.n - 1]) + 1e-3);

		std::fill(raw.begin(), raw.end(), 1.0f);
		ofSoundSpectrum::reduce(raw.data(), c.n, c.bands, out.data());
		// Raw 1 would average about 6.02 per band, but every band below the top reads exactly 1.
		for (int b = 0; b + 1 < c.bands; b++) EXPECT_EQ(out[b], 1.0f) << b;
	}
}

TEST(SoundSpectrumAnalyse, FullScaleSinePeaksNearOneInItsBin) {
	ofSoundSpectrum spectrum;
	const int n = 512;
	std::vector<float> samples(2 * n), raw(n);
	// Puts 37 whole cycles across the 2n samples passed, so the tone must land at raw index 37.
	for (int i = 0; i < 2 * n; i++) samples[i] = float(std::sin(2.0 * M_PI * 37 * i / (2 * n)));
	spectrum.analyse(samples.data(), n, raw.data());
	EXPECT_EQ(peakIndex(raw.data(), n), 37);
	EXPECT_NEAR(raw[37], 1.0f, 0.01f);
	for (float r : raw) {
		EXPECT_GE(r, 0.0f);
		EXPECT_LE(r, 1.0f);
	}
	// A louder-than-full-scale input is clamped to 1.
	for (float& s : samples) s *= 4.0f;
	spectrum.analyse(samples.data(), n, raw.data());
	EXPECT_EQ(raw[37], 1.0f);
}

class PlayerSpectrumTest : public testing::Test {
protected:
	ManualClock clock;
	ofSoundPlayer player;
};

TEST_F(PlayerSpectrumTest, ToneLandsInItsBandOfTheLeftChannel) {
	ASSERT_TRUE(player.loadSound(fixture("tone_bin20.mp3")));
	player.play();
	clock.advanceSeconds(1.0);
	float* out = ofSoundGetSpectrum(512);
	EXPECT_EQ(peakIndex(out, 512), 20);
	EXPECT_NEAR(out[20], db(0.5f), 0.3f);
	EXPECT_LT(out[100], 0.05f); // the right channel's tone is not analysed
	// The shared array holds 8192 bands; everything past the 512 asked for must be zero.
	for (int i = 512; i < 8192; i++) ASSERT_EQ(out[i], 0.0f) << i;

	// 100 bands come from 128 values (step 1.28): the tone is value 5 there, in band 3,
	// and band averages are clamped to 1.
	float* coarse = ofSoundGetSpectrum(100);
	EXPECT_EQ(coarse, out) << "one shared static array";
	EXPECT_EQ(coarse[3], 1.0f);
	EXPECT_LT(coarse[19], 0.05f); // where the right channel's tone would be
	EXPECT_LT(coarse[50], 0.05f);
	for (int b = 0; b < 100; b++) EXPECT_LE(coarse[b], 1.0f);
	EXPECT_EQ(coarse[100], 0.0f);
}

TEST_F(PlayerSpectrumTest, FollowsThePlayPositionAcrossOnsets) {
	ASSERT_TRUE(player.loadSound(fixture("onsets.mp3")));
	player.play();
	struct Case {
		double seconds;
		bool sounding;
	};
	for (const Case c : {Case{0.45, false}, Case{0.6, true}, Case{1.45, false}, Case{1.55, true}, Case{2.3, false}}) {
		SCOPED_TRACE(c.seconds);
		// No clock step follows the seek, so the spectrum must reflect the new position at once.
		player.setPositionMS(int(c.seconds * 1000));
		const float* out = ofSoundGetSpectrum(512);
		if (c.sounding) {
			EXPECT_EQ(peakIndex(out, 512), 20);
			EXPECT_GT(out[20], 2.0f);
		} else {
			// Between bursts the whole spectrum stays below 0.05.
			EXPECT_LT(*std::max_element(out, out + 512), 0.05f);
		}
	}
}

TEST_F(PlayerSpectrumTest, SilentWhenNothingPlaysPausedOrVolumeIsZero) {
	ASSERT_TRUE(player.loadSound(fixture("tone_bin20.mp3")));
	auto loudest = [] {
		const float* out = ofSoundGetSpectrum(512);
		return *std::max_element(out, out + 512);
	};
	// Before play, the spectrum is all zero.
	EXPECT_EQ(loudest(), 0.0f);
	player.play();
	clock.advanceSeconds(0.5);
	EXPECT_GT(loudest(), 1.0f);
	player.setPaused(true);
	EXPECT_EQ(loudest(), 0.0f);
	player.setPaused(false);
	EXPECT_GT(loudest(), 1.0f);
	player.setVolume(0.0f);
	EXPECT_EQ(loudest(), 0.0f);
	player.setVolume(1.0f);
	// The global volume at zero silences the spectrum just as the player's own volume does.
	ofSoundSetVolume(0.0f);
	EXPECT_EQ(loudest(), 0.0f);
	ofSoundSetVolume(1.0f);
	ofSoundStopAll();
	EXPECT_FALSE(player.getIsPlaying());
	EXPECT_EQ(loudest(), 0.0f);
}

TEST(SoundGetSpectrum, BandCountsOutOfRange) {
	ManualClock clock;
	ofSoundPlayer player;
	ASSERT_TRUE(player.loadSound(fixture("tone_bin20.mp3")));
	player.play();
	clock.advanceSeconds(1.0);
	testing::internal::CaptureStdout();
	const float* none = ofSoundGetSpectrum(0);
	const float* all = ofSoundGetSpectrum(100000);
	const std::string log = testing::internal::GetCapturedStdout();
	EXPECT_NE(log.find("[warning]"), std::string::npos) << log;
	// Both a count of 0 and one of 100000 log a warning and return the same shared array.
	EXPECT_EQ(none, all);
	bool anyNonZero = false;
	for (int i = 0; i < 8192; i++) {
		ASSERT_TRUE(std::isfinite(all[i]));
		anyNonZero = anyNonZero || all[i] != 0.0f;
	}
	EXPECT_TRUE(anyNonZero);                      // 8192 bands were computed
	// Band 160 was filled by the large request; the call for -5 must clear it.
	EXPECT_EQ(ofSoundGetSpectrum(-5)[160], 0.0f); // and cleared by the next call
}
