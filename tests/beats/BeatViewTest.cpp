// The "FFT Output" view drawn in a real GL context: the bands' areas in their colours, lit by
// their pulses, the pulse strip, the amplitude strip and the spectrum line.
#include "BeatTestSupport.h"
#include "GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ofGraphics.h"

using BeatView = GLFrameTest;

namespace {

// The album track's detector at its built-in tuning, reading the given spectrum.
void readFrom(BeatDetection& det, std::array<float, 512>& spectrum) {
	det.setup(BeatDetection::Mode::AlbumTrack);
	det.setSpectrumSource([&spectrum](int) { return spectrum.data(); });
	det.loadSettings("kelvory-beats-no-such-file.xml");
}

} // namespace

TEST_F(BeatView, DrawsBandsPulsesAndTheSpectrum) {
	beattest::ManualElapsedTime clock;
	std::array<float, 512> spectrum{};
	BeatDetection det;
	readFrom(det, spectrum);
	det.update(1.0f / 60);
	for (int i = 0; i < 10; ++i) spectrum[size_t(i)] = 1.0f;    // the low band beats, at full height
	for (int i = 290; i < 311; ++i) spectrum[size_t(i)] = 0.5f; // a plateau outside the bands
	det.update(1.0f / 60);
	ASSERT_EQ(det.bins[0]->pulse, 1.0f);

	// 150 x 100 at (5, 5): the spectrum area is 80 high, the pulse strip at y 85..95, the
	// amplitude strip at 95..105.
	det.draw(5, 5, 150, 100);
	const ofPixels pixels = GLTestContext::readWindow();
	GLTestContext::saveIfFailed(pixels, "beat_view");

	const ofColor low(252, 30, 167), white(255, 255, 255), grey(100, 100, 100);
	const ofColor midFaint(212, 254, 167); // mid colour at alpha 100 over white, no pulse
	struct Probe {
		const char* what;
		int x, y;
		ofColor expected;
	};
	const Probe probes[] = {
	        {"low band, lit by its beat", 6, 50, low}, {"mid band, unlit", 16, 50, midFaint},
	        {"past the high band", 120, 50, white},    {"low pulse cell", 30, 90, low},
	        {"mid pulse cell", 80, 90, grey},          {"amplitude strip, no event", 80, 100, grey},
	};
	for (const Probe& p : probes) {
		const ofColor got = pixels.getColor(p.x, p.y);
		EXPECT_TRUE(near(got, p.expected, 12))
		        << p.what << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
	}
	// The spectrum line (black, the peak-hold line over it) crosses the plateau at half height.
	const ofColor line = pixels.getColor(5 + 300 * 150 / 511, 45);
	EXPECT_LT(std::max({line.r, line.g, line.b}), 128) << int(line.r) << "," << int(line.g) << "," << int(line.b);
	EXPECT_EQ(pixels.getColor(80, 45), white);
}

// Band edges from a settings file are drawn where they say, also outside the view; the amplitude
// outline is ampAvg pixels wide, not a fraction of the view.
TEST_F(BeatView, BandsSpanTheirEdgesUnclampedAndTheAmplitudeOutlineIsAmpAvgWide) {
	beattest::ManualElapsedTime clock;
	std::array<float, 512> spectrum{};
	BeatDetection det;
	readFrom(det, spectrum);
	det.bins[0]->start = -0.5f; // 75 pixels left of the view
	det.update(1.0f / 60);
	for (int i = 0; i < 256; ++i) spectrum[size_t(i)] = 1.0f; // the low band beats; ampAvg 0.5
	det.update(1.0f / 60);
	ASSERT_EQ(det.bins[0]->pulse, 1.0f);
	ASSERT_FLOAT_EQ(det.ampAvg, 0.5f);

	det.draw(100, 5, 150, 100);
	const ofPixels pixels = GLTestContext::readWindow();
	GLTestContext::saveIfFailed(pixels, "beat_view_edges");
	const ofColor low(252, 30, 167), white(255, 255, 255);
	const ofColor got = pixels.getColor(40, 50);
	EXPECT_TRUE(near(got, low, 12)) << "the low band left of the view: " << int(got.r) << "," << int(got.g) << ","
	                                << int(got.b);
	// Half the view's width in: nothing but the white spectrum area (no outline at ampAvg x width).
	for (int x : {174, 175, 176}) {
		EXPECT_EQ(pixels.getColor(x, 20), white) << x;
	}
}
