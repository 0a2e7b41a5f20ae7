// One audio block through the stream's routing: targets see the right sizes, input is cleared after
// the input target, output is cleared before the output target, and nothing outside the block is
// touched (run under AddressSanitizer, the heap blocks below are exactly the block's size).
#include "ofRtAudioSoundStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Recorder : ofBaseSoundInput, ofBaseSoundOutput {
	void audioIn(float* input, int frames, int channels, int deviceID, long unsigned long tick) override {
		inFrames = frames, inChannels = channels, inDevice = deviceID, inTick = tick;
		seenInput.assign(input, input + frames * channels);
		input[frames * channels - 1] = 99.0f;  // writes to the last sample are legal
	}
	void audioOut(float* output, int frames, int channels, int deviceID, long unsigned long tick) override {
		outFrames = frames, outChannels = channels, outDevice = deviceID, outTick = tick;
		outputWasClear = true;
		for (int i = 0; i < frames * channels; ++i) outputWasClear = outputWasClear && output[i] == 0.0f;
		for (int i = 0; i < frames * channels; ++i) output[i] = 0.5f;
	}
	int inFrames = 0, inChannels = 0, inDevice = 0, outFrames = 0, outChannels = 0, outDevice = 0;
	long unsigned long inTick = 0, outTick = 0;
	std::vector<float> seenInput;
	bool outputWasClear = false;
};

TEST(SoundStreamBlock, RoutesBlocksOfAnySizeAndChannelCountWithinTheirBounds) {
	struct Shape {
		int frames, inChannels, outChannels;
	};
	for (const Shape s : {Shape{512, 2, 2}, Shape{1, 1, 0}, Shape{37, 3, 5}, Shape{4096, 0, 8}, Shape{7, 6, 1}}) {
		Recorder r;
		std::unique_ptr<float[]> in(s.inChannels ? new float[s.frames * s.inChannels] : nullptr);
		std::unique_ptr<float[]> out(s.outChannels ? new float[s.frames * s.outChannels] : nullptr);
		for (int i = 0; i < s.frames * s.inChannels; ++i) in[i] = float(i + 1);
		for (int i = 0; i < s.frames * s.outChannels; ++i) out[i] = -1.0f;  // stale samples

		ofRtAudioSoundStream::processBlock(&r, &r, in.get(), out.get(), s.frames, s.inChannels, s.outChannels, 3, 4, 17);

		SCOPED_TRACE(testing::Message() << s.frames << " frames, " << s.inChannels << " in, " << s.outChannels << " out");
		if (s.inChannels) {
			EXPECT_EQ(r.inFrames, s.frames);
			EXPECT_EQ(r.inChannels, s.inChannels);
			EXPECT_EQ(r.inDevice, 3);
			EXPECT_EQ(r.inTick, 17u);
			ASSERT_EQ(int(r.seenInput.size()), s.frames * s.inChannels);
			EXPECT_EQ(r.seenInput.back(), float(s.frames * s.inChannels));
			for (int i = 0; i < s.frames * s.inChannels; ++i) ASSERT_EQ(in[i], 0.0f) << "input cleared after audioIn";
		} else {
			EXPECT_EQ(r.inFrames, 0) << "no input channels, no audioIn";
		}
		if (s.outChannels) {
			EXPECT_TRUE(r.outputWasClear);
			EXPECT_EQ(r.outChannels, s.outChannels);
			EXPECT_EQ(r.outDevice, 4);
			for (int i = 0; i < s.frames * s.outChannels; ++i) ASSERT_EQ(out[i], 0.5f);
		} else {
			EXPECT_EQ(r.outFrames, 0);
		}
	}
}

TEST(SoundStreamBlock, WithoutTargetsOutputIsSilenceAndInputIsCleared) {
	std::vector<float> in(64, 1.0f), out(64, 1.0f);
	ofRtAudioSoundStream::processBlock(nullptr, nullptr, in.data(), out.data(), 32, 2, 2, -1, -1, 0);
	EXPECT_EQ(in, std::vector<float>(64, 0.0f));
	EXPECT_EQ(out, std::vector<float>(64, 0.0f));
	// Null buffers or empty blocks are ignored.
	Recorder r;
	ofRtAudioSoundStream::processBlock(&r, &r, nullptr, nullptr, 32, 2, 2, 0, 0, 0);
	ofRtAudioSoundStream::processBlock(&r, &r, in.data(), out.data(), 0, 2, 2, 0, 0, 0);
	EXPECT_EQ(r.inFrames + r.outFrames, 0);
}

TEST(SoundStreamBlock, SetupWithoutChannelsOpensNothing) {
	ofRtAudioSoundStream stream;
	EXPECT_FALSE(stream.setup(0, 0, 44100, 500, 4));
	EXPECT_EQ(stream.getBufferSize(), 512) << "rounded up to a power of two";
}

}  // namespace
