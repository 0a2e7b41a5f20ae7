// The detector's rules on spectra the test writes: which values each band reads (both modes, and
// with absurd settings), the beat rule, the beat break, amplitude events, the order of events within
// one update, the listeners, pulses, and silence.
#include "BeatTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "TestSupport.h"

using namespace beattest;

namespace {

using kelvory_test::kDt;

// The half-open index range a band with these edges reads, found by probing one value at a time.
std::pair<int, int> rangeRead(BeatDetection& det, float start, float end) {
	// Only one entry holds 1 at a time and each probe sets it back to 0, so getAvg (unnormalised)
	// is above 0 exactly when that index lies inside the band the edges describe.
	std::vector<float> values(512, 0.0f);
	int first = -1, last = -1;
	for (int i = 0; i < 512; ++i) {
		values[size_t(i)] = 1.0f;
		if (det.getAvg(start, end, values.data(), false) > 0) {
			if (first < 0) first = i;
			last = i;
		}
		values[size_t(i)] = 0.0f;
	}
	// Nothing read gives {0, 0}; otherwise the first index read and one past the last, so a band
	// reading indices 0 to 9 gives {0, 10}. Gaps between the first and the last are not seen, so a
	// band is taken to read one contiguous run.
	return first < 0 ? std::make_pair(0, 0) : std::make_pair(first, last + 1);
}

// The file is never created here; the tests load this path and expect the built-in defaults for
// each mode to stay.
std::string missingFile() { return (std::filesystem::temp_directory_path() / "kelvory-beats-no-such.xml").string(); }

// A track detector (defaults loaded) that reads `spectrum`.
class TrackDetector : public testing::Test {
protected:
	// The source ignores its argument and hands out the fixture's array, so each fill is seen by
	// the next update. The null listener between the two recorders must be skipped: the order test
	// expects events only for listeners 1 and 2.
	void SetUp() override {
		det.setup(BeatDetection::Mode::AlbumTrack);
		det.setSpectrumSource([this](int) { return spectrum.data(); });
		det.loadSettings(missingFile());
		det.addListener(&first);
		det.addListener(nullptr);
		det.addListener(&second);
	}
	// Half-open, as the band ranges are: fill(0, 10, v) covers exactly the default track low band
	// {0, 10}.
	void fill(int from, int to, float v) {
		for (int i = from; i < to; ++i) spectrum[size_t(i)] = v;
	}
	// One update at `seconds`; returns the codes the first listener heard.
	std::vector<BeatCode> step(double seconds) {
		// The clock is set before the update so the beat-break rule measures from this time; heard
		// is cleared so only this update's codes come back, and only listener 1's, since listener
		// 2 hears the same.
		clock.seconds = seconds;
		heard.clear();
		det.update(kDt);
		std::vector<BeatCode> codes;
		for (const Heard& h : heard)
			if (h.listener == 1) codes.push_back(h.code);
		return codes;
	}

	// Declared before det, so it is constructed before the detector and destroyed after it.
	ManualElapsedTime clock;
	// Zero-initialised, so the first update sees silence.
	std::array<float, 512> spectrum{};
	std::vector<Heard> heard;
	Recorder first{heard, 1}, second{heard, 2};
	BeatDetection det;
};

} // namespace

// Mode 1 is the track and mode 0 live input (see BeatModes). In each mode the low band ends where
// the mid begins and the mid where the high begins: 0 to 113 for the track, 0 to 56 live.
TEST(BeatBands, DefaultBandsTileTheSpectrumInBothModes) {
	struct Case {
		int mode;
		std::pair<int, int> low, mid, high;
		float lowThresh, midThresh, highThresh, ampThresh;
		const char* title;
	};
	const Case cases[] = {
	        {1, {0, 10}, {10, 67}, {67, 113}, 0.183336f, 0.122225f, 0.0500029f, 0.0277807f, "Mp3 FFT Settings"},
	        {0, {0, 5}, {5, 33}, {33, 56}, 0.0550008f, 0.0366675f, 0.0150009f, 0.0166684f, "Live FFT Settings"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.mode);
		BeatDetection det;
		det.setup(BeatDetection::Mode(c.mode));
		det.loadSettings(missingFile());
		// Asserted first, so that a wrong count stops the case before bins[1] or bins[2] is
		// indexed.
		ASSERT_EQ(det.bins.size(), 3u);
		EXPECT_EQ(rangeRead(det, det.bins[0]->start, det.bins[0]->end), c.low);
		EXPECT_EQ(rangeRead(det, det.bins[1]->start, det.bins[1]->end), c.mid);
		EXPECT_EQ(rangeRead(det, det.bins[2]->start, det.bins[2]->end), c.high);
		EXPECT_NEAR(det.bins[0]->thresh, c.lowThresh, 1e-6);
		EXPECT_NEAR(det.bins[1]->thresh, c.midThresh, 1e-6);
		EXPECT_NEAR(det.bins[2]->thresh, c.highThresh, 1e-6);
		EXPECT_NEAR(det.ampThresh, c.ampThresh, 1e-6);
		EXPECT_EQ(det.panel.getTitle(), c.title);
	}
}

// The cases expect track edges scaled by 512 and clamped (0.1 gives 51, 0.5 gives 256, 3 stops at
// 512) and live edges scaled by 256 but stopping at 255 (0.02 gives 5, 0.9 gives 230). An inverted
// or wholly outside range, or a NaN end, reads nothing; a NaN start reads as 0.
TEST(BeatBands, EdgesOutsideTheSpectrumReadNothingOutOfBounds) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case {
		int mode;
		float start, end;
		std::pair<int, int> range;
	};
	const Case cases[] = {
	        {1, 0, 512, {0, 512}},     {1, 0, 1, {0, 512}},   {1, -0.5f, 0.1f, {0, 51}},
	        {1, 0.5f, 3, {256, 512}},  {1, 2, 5, {0, 0}},     {1, 0.3f, 0.1f, {0, 0}},
	        {1, nan, 0.1f, {0, 51}},   {1, 0, nan, {0, 0}},   {1, -1e30f, 1e30f, {0, 512}},
	        {0, 0, 1, {0, 255}},       {0, 0, 512, {0, 255}}, {0, -3, 0.02f, {0, 5}},
	        {0, 0.9f, 40, {230, 255}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << c.mode << " [" << c.start << ", " << c.end << ")");
		BeatDetection det;
		det.setup(BeatDetection::Mode(c.mode));
		EXPECT_EQ(rangeRead(det, c.start, c.end), c.range);
	}
}

// Half the spectrum at 0.4: the plain mean is 0.2, and dividing by the range's peak 0.4 gives 0.5.
TEST(BeatBands, NormalisedAverageDividesByThePeakOfTheRange) {
	BeatDetection det;
	det.setup(BeatDetection::Mode::AlbumTrack);
	std::vector<float> values(512, 0.0f);
	EXPECT_EQ(det.getAvg(0, 1, values.data(), true), 0.0f) << "all zero stays 0, no NaN";
	for (int i = 0; i < 256; ++i) values[size_t(i)] = 0.4f;
	EXPECT_NEAR(det.getAvg(0, 1, values.data(), true), 0.5f, 1e-6);
	EXPECT_NEAR(det.getAvg(0, 1, values.data(), false), 0.2f, 1e-6);
	values.assign(512, 3.0f);
	EXPECT_EQ(det.getAvg(0, 1, values.data(), false), 1.0f) << "clamped";
}

// The elements are written with no enclosing root; only the entries named are replaced.
TEST(BeatBands, SettingsFileValuesAreUsedUnclampedAndStillReadInsideTheSpectrum) {
	const auto file = std::filesystem::temp_directory_path() / "kelvory-beats-absurd.xml";
	std::ofstream(file) << "<lowBinStart><val_0>-3</val_0></lowBinStart>\n"
	                       "<lowBinEnd><val_0>40</val_0></lowBinEnd>\n"
	                       "<hiBinStart><val_0>2</val_0></hiBinStart>\n"
	                       "<hiBinEnd><val_0>-1</val_0></hiBinEnd>\n"
	                       "<midBinThresh><val_0>0.9</val_0></midBinThresh>\n"
	                       "<ampThresh><val_0>5</val_0></ampThresh>\n";
	for (BeatDetection::Mode mode : {BeatDetection::Mode::LiveInput, BeatDetection::Mode::AlbumTrack}) {
		SCOPED_TRACE(int(mode));
		ManualElapsedTime clock;
		std::array<float, 512> spectrum;
		spectrum.fill(0.5f);
		BeatDetection det;
		det.setup(mode);
		det.setSpectrumSource([&](int) { return spectrum.data(); });
		det.loadSettings(file.string());
		EXPECT_EQ(det.bins[0]->start, -3.0f);
		EXPECT_EQ(det.bins[0]->end, 40.0f);
		EXPECT_EQ(det.bins[1]->thresh, 0.9f);
		EXPECT_EQ(det.ampThresh, 5.0f);
		EXPECT_NEAR(det.bins[1]->start, 0.0201f, 1e-7) << "untouched entries keep their defaults";
		// The low band's -3 to 40 covers the whole spectrum, so it reads up to the same cap as in
		// the previous test: 255 live, 512 for the track.
		const int n = mode == BeatDetection::Mode::LiveInput ? 255 : 512;
		EXPECT_EQ(rangeRead(det, det.bins[0]->start, det.bins[0]->end), std::make_pair(0, n));
		// The high band inverted (2 to -1): it reads nothing.
		EXPECT_EQ(rangeRead(det, det.bins[2]->start, det.bins[2]->end), std::make_pair(0, 0));
		// Ten updates on a flat 0.5 spectrum: a band that reads nothing must keep avg 0 and never
		// beat.
		for (int i = 0; i < 10; ++i) det.update(kDt);
		EXPECT_EQ(det.bins[2]->avg, 0.0f);
		EXPECT_EQ(det.bins[2]->beatCount, 0);
	}
	std::filesystem::remove(file);
}

TEST_F(TrackDetector, ABandBeatsOnlyWhenItsRiseIsStrictlyAboveTheThreshold) {
	det.bins[0]->thresh = 0.25f;
	struct Case {
		float level;
		bool beats;
	};
	// Each case first steps on a zero band, so the rise equals the level: exactly 0.25 does not
	// beat, 0.2501 does, 0.1 falls well short.
	for (const Case& c : {Case{0.25f, false}, Case{0.2501f, true}, Case{0.1f, false}}) {
		SCOPED_TRACE(c.level);
		fill(0, 10, 0.0f);
		step(1.0);
		fill(0, 10, c.level);
		const auto codes = step(1.1);
		EXPECT_EQ(std::count(codes.begin(), codes.end(), BeatCode::LowBand), c.beats ? 1 : 0);
		EXPECT_THAT(step(1.2), testing::IsEmpty()) << "a constant spectrum does not beat again";
	}
}

TEST_F(TrackDetector, TheFirstLowBeatAfterMoreThanThreeSecondsIsABeatBreak) {
	struct Step {
		double at;
		float low;
		std::vector<BeatCode> codes;
	};
	const Step steps[] = {
	        {1.0, 0.5f, {BeatCode::LowBand}}, // 1 s after the start: no break
	        {1.5, 0.0f, {}},
	        {4.0, 0.5f, {BeatCode::LowBand}}, // exactly 3 s after the last beat: no break
	        {4.5, 0.0f, {}},
	        {7.1, 0.5f, {BeatCode::BeatBreak, BeatCode::LowBand}}, // more than 3 s: break, then the beat
	        {7.2, 0.0f, {}},
	        {7.3, 0.5f, {BeatCode::LowBand}}, // disarmed by the break
	};
	for (const Step& s : steps) {
		SCOPED_TRACE(s.at);
		fill(0, 10, s.low);
		EXPECT_EQ(step(s.at), s.codes);
	}
	// The step at 11.1 is 3.8 s after the beat at 7.3, so it breaks again; its print and the event
	// that goes first, tied to the low band, are checked.
	testing::internal::CaptureStdout();
	fill(0, 10, 0.0f);
	step(11.0);
	fill(0, 10, 0.5f);
	step(11.1);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Beat Break!\n");
	ASSERT_FALSE(heard.empty());
	EXPECT_EQ(heard[0].code, BeatCode::BeatBreak);
	EXPECT_EQ(heard[0].band, det.bins[0].get());
}

TEST_F(TrackDetector, AmplitudeEventsComeFromADropOfTheNormalisedMean) {
	struct Case {
		const char* name;
		std::function<void()> before, after;
		bool fires;
	};
	const Case cases[] = {
	        {"flat to half", [&] { fill(0, 512, 0.5f); }, [&] { fill(256, 512, 0.0f); }, true},
	        {"half to flat",
	         [&] {
		         fill(0, 512, 0.0f);
		         fill(0, 256, 0.5f);
	         },
	         [&] { fill(0, 512, 0.5f); }, false},
	        {"sound to silence", [&] { fill(0, 512, 0.5f); }, [&] { fill(0, 512, 0.0f); }, true},
	        {"silence stays silent", [&] { fill(0, 512, 0.0f); }, [&] { fill(0, 512, 0.0f); }, false},
	};
	// The cases share the fixture; two steps at the same time settle the previous mean before the
	// change, and only Amplitude codes are counted because the fills may also make bands beat.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		c.before();
		step(1.0);
		step(1.0);
		c.after();
		const auto codes = step(1.0);
		EXPECT_EQ(std::count(codes.begin(), codes.end(), BeatCode::Amplitude), c.fires ? 1 : 0);
		// Amplitude events carry no band, unlike band beats and the break.
		if (c.fires) {
			EXPECT_NEAR(det.ampPulse, 0.98f, 1e-6) << "already decayed once";
			EXPECT_EQ(heard.back().band, nullptr);
		}
	}
}

TEST_F(TrackDetector, OneUpdateSendsBreakBandsAndAmplitudeInOrderToEveryListenerInTurn) {
	// Before: every value 0.1, so the normalised mean is 1. After: 113 values at 1 and 399 at 0.1
	// give (113 + 39.9) / 512, about 0.30, a drop; and 5 s is past 3 s with no earlier low beat,
	// so a break comes too.
	fill(0, 512, 0.1f);
	step(0.5);
	fill(0, 113, 1.0f); // every band jumps; the normalised mean of the whole spectrum falls
	step(5.0);
	const BinRect* low = det.bins[0].get();
	const BinRect* mid = det.bins[1].get();
	const BinRect* high = det.bins[2].get();
	const BeatCode brk = BeatCode::BeatBreak, amp = BeatCode::Amplitude;
	const BeatCode lowBeat = BeatCode::LowBand, midBeat = BeatCode::MidBand, highBeat = BeatCode::HighBand;
	// Each event reaches listener 1 then listener 2 before the next event is sent.
	const std::vector<Heard> expected = {{1, brk, low},     {2, brk, low},     {1, lowBeat, low},   {2, lowBeat, low},
	                                     {1, midBeat, mid}, {2, midBeat, mid}, {1, highBeat, high}, {2, highBeat, high},
	                                     {1, amp, nullptr}, {2, amp, nullptr}};
	EXPECT_EQ(heard, expected);
	EXPECT_FLOAT_EQ(det.getAvgBinEnergy(), 1.0f);

	step(5.0);
	EXPECT_THAT(heard, testing::IsEmpty());
	for (const auto& bin : det.bins) EXPECT_NEAR(bin->pulse, 0.98f, 1e-6);
	// The break does not add to the low band's beat count.
	EXPECT_EQ(det.bins[0]->beatCount, 1);

	// With its bands gone, the detector's mean band energy reads 0.
	det.destroy();
	EXPECT_EQ(det.getAvgBinEnergy(), 0.0f) << "no bands";
}

TEST(BeatSilence, NoBeatsAndNoNaNWithoutSound) {
	struct Case {
		const char* name;
		BeatDetection::Mode mode;
		bool nullSpectrum;
	};
	using Mode = BeatDetection::Mode;
	// The iTunes mode has no source of its own, so it never beats.
	for (const Case& c :
	     {Case{"no track playing", Mode::AlbumTrack, false}, Case{"no spectrum", Mode::AlbumTrack, true},
	      Case{"no input", Mode::LiveInput, false}, Case{"the iTunes mode", Mode::ITunes, false}}) {
		SCOPED_TRACE(c.name);
		ManualElapsedTime clock;
		std::vector<Heard> heard;
		Recorder recorder(heard, 1);
		BeatDetection det;
		det.setup(c.mode);
		// Set before loadSettings; the null spectrum must be met each update without beats or NaN.
		if (c.nullSpectrum) det.setSpectrumSource([](int) -> float* { return nullptr; });
		det.loadSettings(missingFile());
		det.addListener(&recorder);
		// The clock moves with each update so the time-based rules run as in a real loop.
		for (int i = 0; i < 300; ++i) {
			clock.seconds += kDt;
			det.update(kDt);
		}
		EXPECT_THAT(heard, testing::IsEmpty());
		// Exact equality with 0 also fails on NaN, since NaN compares unequal to everything.
		EXPECT_EQ(det.ampAvg, 0.0f);
		EXPECT_EQ(det.rms, 0.0f);
		EXPECT_EQ(det.getAvgBinEnergy(), 0.0f);
		for (const auto& bin : det.bins) EXPECT_EQ(bin->avg, 0.0f);
	}
}

// Each mode titles its panel (the iTunes mode's silence is a case of BeatSilence above).
TEST(BeatModes, EachModeTitlesItsPanelAndTheITunesModeHearsNothing) {
	struct Case {
		BeatDetection::Mode mode;
		int number;
		const char* title;
	};
	const Case cases[] = {{BeatDetection::Mode::LiveInput, 0, "Live FFT Settings"},
	                      {BeatDetection::Mode::AlbumTrack, 1, "Mp3 FFT Settings"},
	                      {BeatDetection::Mode::ITunes, 2, "iTunes FFT Settings"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		// The mode numbers are fixed: 0 live, 1 track, 2 iTunes.
		EXPECT_EQ(int(c.mode), c.number);
		ManualElapsedTime clock;
		BeatDetection det;
		det.setup(c.mode);
		det.loadSettings(missingFile());
		EXPECT_EQ(det.panel.getTitle(), c.title);
		// A null buffer of zero frames must be accepted without being read.
		if (c.mode == BeatDetection::Mode::ITunes) det.audioIn(nullptr, 0, 2); // no stream of its own either
	}
}
