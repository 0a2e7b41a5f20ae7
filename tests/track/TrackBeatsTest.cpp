// The beats placed in the album track show in the player's spectrum the way the track
// detector reads it: per frame, the 512-band spectrum clamped to 1, three band means,
// a beat where a mean rises by more than its default threshold since the last frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TrackTestSupport.h"
#include "ofSoundPlayer.h"

namespace {

struct Band {
	const char* truthFile;
	int first, end; // spectrum indices [first, end)
	float thresh;
};
const Band kBands[] = {
    {"kick_times.txt", 0, 10, 0.183336f},
    {"mid_times.txt", 10, 67, 0.122225f},
    {"high_times.txt", 67, 113, 0.0500029f},
};

bool near(const std::vector<double>& times, double t, double tolerance) {
	auto it = std::lower_bound(times.begin(), times.end(), t - tolerance);
	return it != times.end() && *it <= t + tolerance;
}

} // namespace

TEST(TrackBeats, PlacedBeatsShowInTheSpectrumBandByBand) {
	tracktest::ManualClock clock;
	ofSoundPlayer player;
	ASSERT_TRUE(player.loadSound(std::string(KELVORY_SOURCE_DIR) + "/data/05_Emberlit_master3.mp3"));
	player.play();

	std::vector<std::vector<double>> found(3);
	std::vector<float> prev(3, 0.0f);
	const double frame = 1.0 / 60.0;
	for (int f = 1; player.getIsPlaying(); f++) {
		clock.advanceSeconds(frame);
		const float* spectrum = ofSoundGetSpectrum(512);
		for (int b = 0; b < 3; b++) {
			float sum = 0;
			for (int i = kBands[b].first; i < kBands[b].end; i++) sum += std::min(spectrum[i], 1.0f);
			const float avg = sum / float(kBands[b].end - kBands[b].first);
			if (avg - prev[b] > kBands[b].thresh) found[b].push_back(f * frame);
			prev[b] = avg;
		}
	}

	const double tolerance = 0.06; // a frame or two of the 23 ms analysis window
	for (int b = 0; b < 3; b++) {
		SCOPED_TRACE(kBands[b].truthFile);
		const std::vector<double> truth = tracktest::groundTruth(kBands[b].truthFile);
		ASSERT_FALSE(truth.empty());
		const auto hits = std::count_if(truth.begin(), truth.end(), [&](double t) { return near(found[b], t, tolerance); });
		const auto extra = std::count_if(found[b].begin(), found[b].end(), [&](double t) { return !near(truth, t, tolerance); });
		EXPECT_GE(double(hits), 0.95 * double(truth.size()));
		EXPECT_LE(double(extra), 0.1 * double(truth.size()));
	}

	// Low-band silences of more than 3 s end in beat breaks; the track has at least one.
	int breaks = 0;
	for (size_t i = 1; i < found[0].size(); i++) breaks += found[0][i] - found[0][i - 1] > 3.0;
	EXPECT_GE(breaks, 1);
}
