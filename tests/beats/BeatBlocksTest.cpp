// The live detector's audio callbacks driven by hand: which band a block's tone lands in (channel 0
// only, through the input gain), how blocks of other sizes and channel counts are kept, and what
// the pass-through output plays.
#include "BeatTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace beattest;

namespace {

// Interleaved frames with a sine of `cycles` periods per 512 frames on one channel.
std::vector<float> toneBlock(int frames, int channels, int toneChannel, double cycles, float amplitude) {
	std::vector<float> block(size_t(frames * channels), 0.0f);
	for (int f = 0; f < frames; ++f)
		block[size_t(f * channels + toneChannel)] = amplitude * float(std::sin(2 * M_PI * cycles * f / 512.0));
	return block;
}

// Interleaved frames whose value names the frame and the channel: frame / 1000, negated on channel 1.
std::vector<float> rampBlock(int frames, int channels, int offset = 0) {
	std::vector<float> block(size_t(frames * channels), 0.0f);
	for (int f = 0; f < frames; ++f)
		for (int c = 0; c < channels; ++c)
			block[size_t(f * channels + c)] = (c == 1 ? -1.0f : 1.0f) * float(f + offset) / 1000;
	return block;
}

} // namespace

TEST(LiveBlocks, AToneOnChannelZeroBeatsInItsBand) {
	struct Case {
		double bin;
		int channel;
		float gain;
		std::vector<BeatCode> codes;
	};
	const Case cases[] = {
	        {2, 0, 3.0f, {BeatCode::LowBand}},
	        {20, 0, 3.0f, {BeatCode::MidBand}},
	        {45, 0, 3.0f, {BeatCode::HighBand}},
	        {20, 1, 3.0f, {}}, // the second channel is not analysed
	        {20, 0, 0.0f, {}}, // the input gain scales what the bands see
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "bin " << c.bin << " channel " << c.channel << " gain " << c.gain);
		ManualElapsedTime clock;
		std::vector<Heard> heard;
		Recorder recorder(heard, 1);
		BeatDetection det;
		det.setup(BeatDetection::Mode::LiveInput);
		det.loadSettings("kelvory-beats-no-such-file.xml");
		EXPECT_EQ(det.fftInputMult, 3.0f);
		det.addListener(&recorder);
		det.setFFTInputMult(c.gain);
		det.audioIn(toneBlock(512, 2, c.channel, c.bin, 0.5f).data(), 512, 2);
		det.update(1.0f / 60);
		std::vector<BeatCode> codes;
		for (const Heard& h : heard) codes.push_back(h.code);
		EXPECT_EQ(codes, c.codes);
		for (int i = 0; i < 257; ++i) ASSERT_LE(det.amplitude[i], 1.0f);

		// No new block before the next update: the gain is not applied twice, nothing rises.
		const std::vector<float> kept(det.amplitude, det.amplitude + 257);
		heard.clear();
		det.update(1.0f / 60);
		EXPECT_THAT(heard, testing::IsEmpty());
		EXPECT_EQ(std::vector<float>(det.amplitude, det.amplitude + 257), kept);
	}
}

TEST(LiveBlocks, BlocksOfAnySizeKeepTheNewest512FramesOfEachChannel) {
	BeatDetection det;
	det.setup(BeatDetection::Mode::LiveInput);

	// Two short blocks follow each other.
	det.audioIn(rampBlock(256, 2).data(), 256, 2);
	det.audioIn(rampBlock(256, 2, 256).data(), 256, 2);
	for (int i : {0, 255, 256, 511}) {
		EXPECT_FLOAT_EQ(det.left[size_t(i)], float(i) / 1000);
		EXPECT_FLOAT_EQ(det.right[size_t(i)], -float(i) / 1000);
	}
	// A long block leaves its newest frames.
	det.audioIn(rampBlock(1024, 2).data(), 1024, 2);
	EXPECT_FLOAT_EQ(det.left[0], 0.512f);
	EXPECT_FLOAT_EQ(det.left[511], 1.023f);
	// A mono block feeds both channels and is read within its own length.
	std::vector<float> mono = rampBlock(512, 1);
	det.audioIn(mono.data(), 512, 1);
	EXPECT_FLOAT_EQ(det.left[100], 0.1f);
	EXPECT_FLOAT_EQ(det.right[100], 0.1f);
	det.update(1.0f / 60);
	EXPECT_FLOAT_EQ(det.signal[100], 0.1f) << "channel 0 reaches the analysis";
}

TEST(LiveBlocks, PassThroughPlaysTheNewestBlockScaledByTheOutputGain) {
	BeatDetection det;
	det.setup(BeatDetection::Mode::LiveInput);
	det.audioIn(rampBlock(512, 2).data(), 512, 2);
	det.setOutputVolumeMult(0.5f);

	struct Case {
		int frames, channels;
	};
	for (const Case& c : {Case{512, 2}, Case{512, 1}, Case{256, 4}, Case{600, 2}}) {
		SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.channels << " channels");
		std::vector<float> out(size_t(c.frames * c.channels), 7.0f);
		det.audioOut(out.data(), c.frames, c.channels);
		for (int f = 0; f < c.frames; ++f) {
			for (int ch = 0; ch < c.channels; ++ch) {
				float expected = 0;
				if (f < 512 && ch < 2) expected = (ch == 1 ? -0.5f : 0.5f) * float(f) / 1000;
				ASSERT_FLOAT_EQ(out[size_t(f * c.channels + ch)], expected) << "frame " << f << " channel " << ch;
			}
		}
	}
}

TEST(LiveBlocks, TheTrackDetectorsCallbacksTouchNothing) {
	BeatDetection det;
	det.setup(BeatDetection::Mode::AlbumTrack);
	std::vector<float> in = rampBlock(512, 2);
	std::vector<float> out(1024, 7.0f);
	det.audioIn(in.data(), 512, 2);
	det.audioOut(out.data(), 512, 2);
	EXPECT_THAT(out, testing::Each(7.0f));
	EXPECT_TRUE(det.left.empty());
	EXPECT_EQ(det.amplitude, nullptr);
}
