// The beats placed in the album track are found by the track detector itself, at its default
// settings, band by band; its low band falls silent long enough for a beat break.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BeatDetection.h"
#include "TrackTestSupport.h"
#include "ofSoundPlayer.h"
#include "ofUtils.h"

namespace {

const char* const kTruthFiles[] = {"kick_times.txt", "mid_times.txt", "high_times.txt"};

bool near(const std::vector<double>& times, double t, double tolerance) {
	auto it = std::lower_bound(times.begin(), times.end(), t - tolerance);
	return it != times.end() && *it <= t + tolerance;
}

// The times of each event code the detector sends.
struct EventTimes : BeatListener {
	void beatEvent(BeatCode code, const BinRect*) override {
		const size_t i = size_t(toNumber(code));
		if (i < 5) found[i].push_back(now);
	}
	double now = 0;
	std::vector<double> found[5];
};

} // namespace

TEST(TrackBeats, PlacedBeatsAreFoundBandByBandByTheTrackDetector) {
	tracktest::ManualClock clock;
	double seconds = 0;
	ofSetElapsedTimeSource([&] { return uint64_t(seconds * 1e6 + 0.5); });
	ofSoundPlayer player;
	ASSERT_TRUE(player.loadSound(std::string(KELVORY_SOURCE_DIR) + "/data/05_Emberlit_master3.mp3"));
	BeatDetection det;
	det.setup(BeatDetection::Mode::AlbumTrack);
	det.loadSettings("kelvory-track-beats-no-such-file.xml"); // the defaults
	EventTimes events;
	det.addListener(&events);
	player.play();

	const double frame = 1.0 / 60.0;
	for (int f = 1; player.getIsPlaying(); f++) {
		clock.advanceSeconds(frame);
		seconds = f * frame;
		events.now = seconds;
		det.update(float(frame));
	}
	ofSetElapsedTimeSource({});

	const double tolerance = 0.06; // a frame or two of the 23 ms analysis window
	for (int b = 0; b < 3; b++) {
		SCOPED_TRACE(kTruthFiles[b]);
		const std::vector<double> truth = tracktest::groundTruth(kTruthFiles[b]);
		const std::vector<double>& found = events.found[b];
		ASSERT_FALSE(truth.empty());
		const auto hits =
		        std::count_if(truth.begin(), truth.end(), [&](double t) { return near(found, t, tolerance); });
		const auto extra =
		        std::count_if(found.begin(), found.end(), [&](double t) { return !near(truth, t, tolerance); });
		EXPECT_GE(double(hits), 0.95 * double(truth.size()));
		EXPECT_LE(double(extra), 0.1 * double(truth.size()));
	}
	EXPECT_GE(events.found[toNumber(BeatCode::BeatBreak)].size(), 1u) << "a beat break";
}
