// One audio block through the stream's routing: targets see the right sizes, input is cleared after
// the input target, output is cleared before the output target, and nothing outside the block is
// touched (run under AddressSanitizer, the heap blocks below are exactly the block's size).
#include "ofLog.h"
#include "ofRtAudioSoundStream.h"
#include "ofSoundStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Recorder : ofBaseSoundInput, ofBaseSoundOutput {
	void audioIn(float* input, int frames, int channels, int deviceID, long unsigned long tick) override {
		inFrames = frames, inChannels = channels, inDevice = deviceID, inTick = tick;
		seenInput.assign(input, input + frames * channels);
		// Each call records the sizes, device and tick it received, so the test can compare them
		// with what it passed to processBlock. Marking the last sample with 99 checks two things:
		// that index frames*channels-1 is inside the buffer, and, since the test later expects
		// every input sample to be 0, that clearing happens after audioIn returns.
		input[frames * channels - 1] = 99.0f; // writes to the last sample are legal
	}
	void audioOut(float* output, int frames, int channels, int deviceID, long unsigned long tick) override {
		outFrames = frames, outChannels = channels, outDevice = deviceID, outTick = tick;
		outputWasClear = true;
		// This is true only if every sample was 0 on entry, which means the -1 values the test
		// wrote into the buffer were cleared before audioOut ran.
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
	// The shapes cover zero input channels (4096, 0, 8), zero output channels (1, 1, 0) and odd
	// channel counts. Each shape runs with a fresh Recorder, so the zero initial fields show which
	// target was never called.
	for (const Shape s : {Shape{512, 2, 2}, Shape{1, 1, 0}, Shape{37, 3, 5}, Shape{4096, 0, 8}, Shape{7, 6, 1}}) {
		Recorder r;
		// A side with no channels passes nullptr. Otherwise the buffer is exactly frames*channels
		// long, so under AddressSanitizer any access past the block fails.
		std::unique_ptr<float[]> in(s.inChannels ? new float[s.frames * s.inChannels] : nullptr);
		std::unique_ptr<float[]> out(s.outChannels ? new float[s.frames * s.outChannels] : nullptr);
		for (int i = 0; i < s.frames * s.inChannels; ++i) in[i] = float(i + 1);
		for (int i = 0; i < s.frames * s.outChannels; ++i) out[i] = -1.0f; // stale samples

		// The values 3 and 4 are the input and output device ids, and 17 is the tick; the
		// expectations below check that each one reaches the matching target.
		ofRtAudioSoundStream::processBlock(&r, &r, in.get(), out.get(), s.frames, s.inChannels, s.outChannels, 3, 4,
		                                   17);

		SCOPED_TRACE(testing::Message() << s.frames << " frames, " << s.inChannels << " in, " << s.outChannels
		                                << " out");
		if (s.inChannels) {
			EXPECT_EQ(r.inFrames, s.frames);
			EXPECT_EQ(r.inChannels, s.inChannels);
			EXPECT_EQ(r.inDevice, 3);
			EXPECT_EQ(r.inTick, 17u);
			ASSERT_EQ(int(r.seenInput.size()), s.frames * s.inChannels);
			EXPECT_EQ(r.seenInput.back(), float(s.frames * s.inChannels));
			// This also covers the 99 that audioIn wrote, so clearing runs after audioIn.
			for (int i = 0; i < s.frames * s.inChannels; ++i) ASSERT_EQ(in[i], 0.0f) << "input cleared after audioIn";
		} else {
			// inFrames is still 0 from its initializer only if audioIn was never called.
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
	// With no targets, both buffers of 32 frames by 2 channels (64 samples) must end up as zeros.
	ofRtAudioSoundStream::processBlock(nullptr, nullptr, in.data(), out.data(), 32, 2, 2, -1, -1, 0);
	EXPECT_EQ(in, std::vector<float>(64, 0.0f));
	EXPECT_EQ(out, std::vector<float>(64, 0.0f));
	// Null buffers or empty blocks are ignored.
	Recorder r;
	ofRtAudioSoundStream::processBlock(&r, &r, nullptr, nullptr, 32, 2, 2, 0, 0, 0);
	ofRtAudioSoundStream::processBlock(&r, &r, in.data(), out.data(), 0, 2, 2, 0, 0, 0);
	// Neither call reaches a target; otherwise the recorded frame counts would be nonzero.
	EXPECT_EQ(r.inFrames + r.outFrames, 0);
}

TEST(SoundStreamBlock, SetupWithoutChannelsOpensNothing) {
	ofRtAudioSoundStream stream;
	EXPECT_FALSE(stream.setup(0, 0, 44100, 500, 4));
	// The buffer size is rounded up even though setup fails: 500 becomes 512, the next power of
	// two.
	EXPECT_EQ(stream.getBufferSize(), 512) << "rounded up to a power of two";
}

} // namespace

namespace {

// A stream whose over/underflow count the test sets, as the audio thread would.
struct CountingStream : ofBaseSoundStream {
	std::vector<ofSoundDevice> getDeviceList() const override { return {}; }
	void listDevices() const override {}
	void setDeviceID(int) override {}
	void setInDeviceID(int) override {}
	void setOutDeviceID(int) override {}
	void setInput(ofBaseSoundInput*) override {}
	void setOutput(ofBaseSoundOutput*) override {}
	bool setup(int, int, int, int, int) override { return true; }
	void start() override {}
	void stop() override {}
	void close() override {}
	long unsigned long getTickCount() const override { return 0; }
	int getNumInputChannels() const override { return 0; }
	int getNumOutputChannels() const override { return 0; }
	int getSampleRate() const override { return 0; }
	int getBufferSize() const override { return 0; }
	// This returns whatever the test stores in xruns, standing in for the count the audio callback
	// keeps.
	unsigned long getXrunCount() const override { return xruns; }
	unsigned long xruns = 0;
};

struct LogLines : ofBaseLoggerChannel {
	using ofBaseLoggerChannel::log;
	// Each entry is stored as "module: message", which is the form the expected lines in the steps
	// table use.
	void log(ofLogLevel, const std::string& module, const std::string& message) override {
		lines.push_back(module + ": " + message);
	}
	std::vector<std::string> lines;
};

} // namespace

TEST(SoundStreamXruns, TheMainThreadReportsWhatTheCallbackCountedSinceTheLastReport) {
	auto fake = std::make_shared<CountingStream>();
	auto log = std::make_shared<LogLines>();
	ofSetLoggerChannel(log);
	ofSoundStream stream;
	stream.setSoundStream(fake);
	struct Step {
		unsigned long count;
		const char* line; // nullptr: nothing logged
	};
	// The counts are cumulative, and reportXruns logs only the increase since the last report. For
	// example, 0 logs nothing, 1 logs one line without a count, 1 again logs nothing, and 5 logs
	// "4 times". A drop to 2 is reported in full.
	const Step steps[] = {
	        {0, nullptr},
	        {1, "ofRtAudioSoundStream: stream over/underflow detected"},
	        {1, nullptr},
	        {5, "ofRtAudioSoundStream: stream over/underflow detected (4 times)"},
	        {2, "ofRtAudioSoundStream: stream over/underflow detected (2 times)"}, // counting again after a new setup
	};
	for (const Step& s : steps) {
		SCOPED_TRACE(s.count);
		log->lines.clear();
		fake->xruns = s.count;
		stream.reportXruns();
		EXPECT_EQ(log->lines, s.line ? std::vector<std::string>{s.line} : std::vector<std::string>{});
	}
	// The logger channel is global, so it is set back to the console here; otherwise later tests
	// would keep logging into this test's LogLines.
	ofSetLoggerChannel(std::make_shared<ofConsoleLoggerChannel>());
}
