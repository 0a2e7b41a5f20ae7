// Sound streams on a private PulseAudio server with the null sinks "Speakers" and
// "Soundflower (2ch)": devices are found by the names the device layer shows, an input opened on the
// loopback monitor hears what is played into the loopback sink (and nothing else), and an output
// stream's sound comes back through its sink's monitor.
#include "AudioDeviceManager.h"
#include "PulseServerTest.h"
#include "PulseAudioBackend.h"
#include "ScriptedAudioBackend.h"
#include "TestSupport.h"
#include "ofSoundStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Long enough for a loaded 2-core machine under the sanitizers; reaching it is a failure.
constexpr double kDeadline = 60.0;

// Keeps what the audio thread saw in atomics for the test thread.
struct Meter : ofBaseSoundInput {
	void audioIn(float* input, int frames, int channels) override {
		float peak = 0.0f;
		for (int i = 0; i < frames * channels; ++i) peak = std::max(peak, std::fabs(input[i]));
		lastPeak = peak;
		maxPeak = std::max(maxPeak.load(), peak);
		lastFrames = frames;
		lastChannels = channels;
		++blocks;
	}
	// Waits until `pred` holds for the newest block, up to `seconds`.
	template <typename Pred>
	bool waitFor(Pred pred, double seconds) {
		return kelvory_test::waitUntil([&] { return blocks > 0 && pred(lastPeak.load()); },
		                               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
		                                       std::chrono::duration<double>(seconds)));
	}
	// Waits until `n` more blocks than now have arrived.
	bool waitForBlocks(int n, double seconds) {
		const int target = blocks + n;
		return waitFor([&](float) { return blocks >= target; }, seconds);
	}
	std::atomic<float> lastPeak{0.0f}, maxPeak{0.0f};
	std::atomic<int> lastFrames{0}, lastChannels{0}, blocks{0};
};

struct Tone : ofBaseSoundOutput {
	void audioOut(float* output, int frames, int channels) override {
		bool clear = true;
		for (int i = 0; i < frames * channels; ++i) clear = clear && output[i] == 0.0f;
		if (!clear) ++dirtyBlocks;
		for (int f = 0; f < frames; ++f) {
			const float s = 0.5f * std::sin(phase);
			phase += 2.0f * float(M_PI) * 440.0f / 44100.0f;
			for (int c = 0; c < channels; ++c) output[f * channels + c] = s;
		}
		++blocks;
	}
	float phase = 0.0f; // audio thread only
	std::atomic<int> blocks{0}, dirtyBlocks{0};
};

std::vector<float> sine(double seconds, float amplitude) {
	std::vector<float> samples;
	const int frames = int(seconds * 44100);
	for (int f = 0; f < frames; ++f) {
		const float s = amplitude * std::sin(2.0f * float(M_PI) * 440.0f * float(f) / 44100.0f);
		samples.push_back(s);
		samples.push_back(s);
	}
	return samples;
}

using PulseStreams = PulseServerTest;

TEST_F(PulseStreams, DeviceNamesMatchTheDeviceLayersAndLookupPrefersTheExactName) {
	ofSoundStream stream;
	const auto devices = stream.getDeviceList();
	std::vector<std::string> names;
	for (const auto& d : devices) names.push_back(d.name);

	auto backend = std::make_shared<PulseAudioBackend>();
	AudioDeviceManager::setBackend(backend);
	for (bool isInput : {true, false}) {
		for (const auto& d : AudioDeviceManager::getAudioDevices(isInput)) {
			EXPECT_THAT(names, testing::Contains(d.getName()));
		}
	}
	AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());

	testing::internal::CaptureStdout();
	stream.listDevices();
	const std::string listed = testing::internal::GetCapturedStdout();
	const int defaultIn =
	        int(std::find_if(devices.begin(), devices.end(), [](const ofSoundDevice& d) { return d.isDefaultInput; }) -
	            devices.begin());
	ASSERT_LT(defaultIn, int(devices.size()));
	EXPECT_THAT(listed,
	            testing::HasSubstr("[notice ] ofRtAudioSoundStream: device " + std::to_string(defaultIn) + " " +
	                               devices[defaultIn].name +
	                               "\n[notice ] ofRtAudioSoundStream: ----* default ----*\n"
	                               "[notice ] ofRtAudioSoundStream: maximum output channels 0\n"
	                               "[notice ] ofRtAudioSoundStream: maximum input channels 2\n"
	                               "[notice ] ofRtAudioSoundStream: -----------------------------------------\n"));

	const int speakers = stream.findDeviceID("Speakers");
	ASSERT_GE(speakers, 0);
	EXPECT_EQ(devices[speakers].name, "Speakers") << "not \"Monitor of Speakers\"";
	EXPECT_GT(devices[speakers].outputChannels, 0u);
	const int monitor = stream.findDeviceID("Monitor of Soundflower");
	ASSERT_GE(monitor, 0);
	EXPECT_EQ(devices[monitor].name, "Monitor of Soundflower (2ch)");
	EXPECT_EQ(stream.findDeviceID("soundflower"), -1) << "case-sensitive";
}

TEST_F(PulseStreams, LoopbackMonitorInputHearsWhatIsPlayedIntoTheLoopbackSinkOnly) {
	Meter meter;
	ofSoundStream in;
	const int monitor = in.findDeviceID("Monitor of Soundflower (2ch)");
	ASSERT_GE(monitor, 0);
	in.setDeviceID(monitor);
	in.setInput(meter);
	ASSERT_TRUE(in.setup(0, 2, 44100, 512, 4));
	EXPECT_EQ(in.getBufferSize(), 512);

	ASSERT_TRUE(meter.waitFor([](float) { return true; }, kDeadline)) << "no input blocks";
	EXPECT_EQ(meter.lastChannels, 2);
	EXPECT_EQ(meter.lastFrames, 512);

	// Played into the other sink: the loopback stays silent while that sink's own monitor hears it
	// come and go.
	Meter witness;
	ofSoundStream speakersMonitor;
	speakersMonitor.setDeviceID(speakersMonitor.findDeviceID("Monitor of Speakers"));
	speakersMonitor.setInput(witness);
	ASSERT_TRUE(speakersMonitor.setup(0, 2, 44100, 512, 4));
	ASSERT_TRUE(witness.waitFor([](float) { return true; }, kDeadline));
	meter.maxPeak = 0.0f;
	ASSERT_EQ(server->play("speakers", sine(0.5, 0.5f), 2, 44100), 0);
	ASSERT_TRUE(witness.waitFor([&](float peak) { return witness.maxPeak > 0.3f && peak < 0.01f; }, kDeadline));
	EXPECT_LT(meter.maxPeak.load(), 0.01f);

	std::thread player([&] { server->play("soundflower", sine(1.5, 0.5f), 2, 44100); });
	EXPECT_TRUE(meter.waitFor([](float peak) { return peak > 0.3f && peak < 0.6f; }, kDeadline))
	        << "peak " << meter.lastPeak.load();
	player.join();

	// Once the still open monitor of the other sink has had many more blocks, a callback of the
	// closed stream would have come too.
	in.close();
	const int blocks = meter.blocks;
	ASSERT_TRUE(witness.waitForBlocks(20, kDeadline));
	EXPECT_EQ(meter.blocks, blocks) << "no callbacks after close";
	speakersMonitor.close();
}

TEST_F(PulseStreams, OutputStreamGetsClearedBlocksAndIsHeardThroughItsSinksMonitor) {
	Tone tone;
	Meter meter;
	ofSoundStream out, in;
	in.setDeviceID(in.findDeviceID("Monitor of Speakers"));
	in.setInput(meter);
	ASSERT_TRUE(in.setup(0, 2, 44100, 512, 4));
	ASSERT_TRUE(meter.waitFor([](float peak) { return peak < 0.01f; }, kDeadline));

	out.setDeviceID(out.findDeviceID("Speakers"));
	out.setOutput(tone);
	ASSERT_TRUE(out.setup(2, 0, 44100, 500, 4));
	EXPECT_EQ(out.getBufferSize(), 512);
	EXPECT_TRUE(meter.waitFor([](float peak) { return peak > 0.3f; }, kDeadline)) << "peak " << meter.lastPeak.load();
	EXPECT_GT(tone.blocks, 1);
	EXPECT_EQ(tone.dirtyBlocks, 0) << "every block starts cleared";
	EXPECT_GT(out.getTickCount(), 0u);

	out.close();
	in.close();
}

TEST_F(PulseStreams, AStreamOnAMissingDeviceDoesNotOpen) {
	Meter meter;
	ofSoundStream in;
	in.setDeviceID(999);
	in.setInput(meter);
	EXPECT_FALSE(in.setup(0, 2, 44100, 512, 4));
	in.close();
}

} // namespace
