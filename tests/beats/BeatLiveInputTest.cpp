// The live detector on a private PulseAudio server: it opens the loopback monitor by name, hears a
// kick pattern played into the loopback sink as low-band beats, keeps its input when a name matches
// nothing, and passes what it hears on to a real output at the output gain. Small blocks keep coming
// while the main thread updates, or stops inside an update.
#include "BeatTestSupport.h"
#include "PulseServerTest.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace beattest;

namespace {

constexpr int kRate = 44100;

// Stereo kicks: a falling 90 -> 50 Hz sine with a fast decay, `count` of them `spacing` s apart,
// after half a second of silence.
std::vector<float> kicks(int count, double spacing) {
	const int frames = int((0.5 + count * spacing + 0.3) * kRate);
	std::vector<float> out(size_t(2 * frames), 0.0f);
	for (int k = 0; k < count; ++k) {
		const int at = int((0.5 + k * spacing) * kRate);
		double phase = 0;
		for (int f = 0; f < int(0.25 * kRate) && at + f < frames; ++f) {
			const double t = double(f) / kRate;
			phase += 2 * M_PI * (50 + 40 * std::exp(-t * 20)) / kRate;
			const float s = float(0.8 * std::exp(-t * 12) * std::sin(phase));
			out[size_t(2 * (at + f))] = out[size_t(2 * (at + f) + 1)] = s;
		}
	}
	return out;
}

std::vector<float> sine(double seconds, float amplitude) {
	std::vector<float> out;
	for (int f = 0; f < int(seconds * kRate); ++f) {
		const float s = amplitude * float(std::sin(2 * M_PI * 440.0 * f / kRate));
		out.push_back(s);
		out.push_back(s);
	}
	return out;
}

struct Meter : ofBaseSoundInput {
	void audioIn(float* input, int frames, int channels) override {
		float peak = 0;
		for (int i = 0; i < frames * channels; ++i) peak = std::max(peak, std::fabs(input[i]));
		lastPeak = peak;
		maxPeak = std::max(maxPeak.load(), peak);
		++blocks;
	}
	std::atomic<float> lastPeak{0}, maxPeak{0};
	std::atomic<int> blocks{0};
};

class LiveInput : public PulseServerTest {
protected:
	void SetUp() override {
		PulseServerTest::SetUp();
		det.setup(BeatDetection::Mode::LiveInput);
		det.loadSettings("kelvory-beats-no-such-file.xml");
		det.addListener(&recorder);
	}
	// Updates the detector at about 60 per second while `samples` play into `sink`; returns the codes
	// heard, and in lowBeatTimes the seconds since the start of each update that had a low beat.
	std::vector<BeatCode> updateWhilePlaying(const std::string& sink, const std::vector<float>& samples) {
		heard.clear();
		lowBeatTimes.clear();
		const auto begin = std::chrono::steady_clock::now();
		std::atomic<bool> done{false};
		std::thread player([&] {
			server->play(sink, samples, 2, kRate);
			done = true;
		});
		while (!done) {
			const size_t before = heard.size();
			det.update(1.0f / 60);
			for (size_t i = before; i < heard.size(); ++i) {
				if (heard[i].code == BeatCode::LowBand)
					lowBeatTimes.push_back(
					        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
			}
			std::this_thread::sleep_for(std::chrono::microseconds(16667));
		}
		player.join();
		std::vector<BeatCode> codes;
		for (const Heard& h : heard) codes.push_back(h.code);
		return codes;
	}

	// Groups of low beats less than 0.25 s apart: one per kick.
	int lowBeatGroups() const {
		int groups = 0;
		for (size_t i = 0; i < lowBeatTimes.size(); ++i)
			if (i == 0 || lowBeatTimes[i] - lowBeatTimes[i - 1] > 0.25) ++groups;
		return groups;
	}

	std::vector<Heard> heard;
	std::vector<double> lowBeatTimes;
	Recorder recorder{heard, 1};
	BeatDetection det;
};

} // namespace

TEST_F(LiveInput, HearsKicksPlayedIntoTheLoopbackSinkAsLowBeats) {
	const int monitor = det.inStream.findDeviceID("Monitor of Soundflower (2ch)");
	ASSERT_GE(monitor, 0);
	const auto devices = BeatDetection::getDevices();
	ASSERT_GT(devices.size(), size_t(monitor));
	EXPECT_EQ(devices[size_t(monitor)].name, "Monitor of Soundflower (2ch)");
	EXPECT_EQ(devices[size_t(monitor)].deviceID, monitor);
	EXPECT_EQ(devices[size_t(monitor)].inputChannels, 2u);
	testing::internal::CaptureStdout();
	det.setInputDevice("Monitor of Soundflower (2ch)", kRate);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "----- ** -- BeatDetection :: setInputDevice : device " +
	                                                          std::to_string(monitor) + " sample rate: 44100\n");
	EXPECT_TRUE(det.bInputOpen);
	EXPECT_EQ(det.inStream.getNumInputChannels(), 2);
	EXPECT_EQ(det.inStream.getBufferSize(), 512);

	// Into the other sink: the loopback input hears nothing.
	EXPECT_THAT(updateWhilePlaying("speakers", kicks(3, 0.5)), testing::Not(testing::Contains(BeatCode::LowBand)));

	const int played = 6;
	updateWhilePlaying("soundflower", kicks(played, 0.5));
	EXPECT_GE(lowBeatGroups(), played - 1);
	EXPECT_LE(lowBeatGroups(), played) << "kicks 0.5 s apart make separate groups of beats";

	// A name that matches nothing leaves the input running.
	det.setInputDevice("No Such Device", kRate);
	updateWhilePlaying("soundflower", kicks(3, 0.5));
	EXPECT_GE(lowBeatGroups(), 2);
	det.destroy();
}

TEST_F(LiveInput, PassesTheInputOnToTheOutputAtTheOutputGain) {
	Meter meter;
	ofSoundStream speakersMonitor;
	speakersMonitor.setDeviceID(speakersMonitor.findDeviceID("Monitor of Speakers"));
	speakersMonitor.setInput(meter);
	ASSERT_TRUE(speakersMonitor.setup(0, 2, kRate, 512, 4));

	det.setInputDevice("Monitor of Soundflower (2ch)", kRate);
	testing::internal::CaptureStdout();
	det.setOutputDevice("Speakers", kRate, 2);
	const std::string printed = testing::internal::GetCapturedStdout();
	const int speakers = det.outStream.findDeviceID("Speakers");
	EXPECT_EQ(printed, "BeatDetection :: setOutputDevice : " + std::to_string(speakers) +
	                           " name: Speakers\nBeatDetection :: setOutputDevice : channels = 2 rate = 44100\n");
	EXPECT_TRUE(det.bOutputOpen);
	det.setOutputVolumeMult(0.5f);

	server->play("soundflower", sine(1.0, 0.6f), 2, kRate);
	// Heard on the speakers, and over again: the tone has passed through.
	ASSERT_TRUE(kelvory_test::waitUntil([&] { return meter.maxPeak > 0.2f && meter.lastPeak < 0.01f; }));
	EXPECT_NEAR(meter.maxPeak.load(), 0.3f, 0.05f) << "0.6 at gain 0.5";

	// A name that matches nothing closes the pass-through. The loopback's own monitor shows the tone
	// come and go at the input; many blocks later, anything passed on would have reached the speakers.
	det.setOutputDevice("No Such Device", kRate, 2);
	EXPECT_FALSE(det.bOutputOpen);
	Meter input;
	ofSoundStream loopbackMonitor;
	loopbackMonitor.setDeviceID(loopbackMonitor.findDeviceID("Monitor of Soundflower (2ch)"));
	loopbackMonitor.setInput(input);
	ASSERT_TRUE(loopbackMonitor.setup(0, 2, kRate, 512, 4));
	meter.maxPeak = 0;
	server->play("soundflower", sine(0.5, 0.6f), 2, kRate);
	ASSERT_TRUE(kelvory_test::waitUntil([&] { return input.maxPeak > 0.5f && input.lastPeak < 0.01f; }));
	const int after = meter.blocks + 40;
	ASSERT_TRUE(kelvory_test::waitUntil([&] { return meter.blocks >= after; }));
	EXPECT_LT(meter.maxPeak.load(), 0.01f);
	loopbackMonitor.close();
	speakersMonitor.close();
}

namespace {

// Passes the input stream's blocks on to the detector and counts them.
struct CountingInput : ofBaseSoundInput {
	explicit CountingInput(BeatDetection& detector) : det(detector) {}
	void audioIn(float* input, int frames, int channels) override {
		det.audioIn(input, frames, channels);
		++blocks;
	}
	BeatDetection& det;
	std::atomic<int> blocks{0};
};

// Stops the main thread inside the detector's update on its first low beat until the input has
// delivered 60 more blocks (a deadline aside), counting them.
struct StallingListener : BeatListener {
	explicit StallingListener(const CountingInput& counter) : input(counter) {}
	void beatEvent(BeatCode code, const BinRect*) override {
		if (code != BeatCode::LowBand || blocksDuringStall >= 0) return;
		const int before = input.blocks;
		kelvory_test::waitUntil([&] { return input.blocks >= before + 60; });
		blocksDuringStall = input.blocks - before;
	}
	const CountingInput& input;
	int blocksDuringStall = -1;
};

} // namespace

TEST_F(LiveInput, SmallBlocksKeepComingWhileTheMainThreadUpdatesOrStopsInsideAnUpdate) {
	constexpr int kFrames = 64; // a callback every 1.5 ms
	CountingInput counter(det);
	StallingListener stall(counter);
	det.addListener(&stall);
	det.inStream.setDeviceID(det.inStream.findDeviceID("Monitor of Soundflower (2ch)"));
	det.inStream.setInput(counter);
	ASSERT_TRUE(det.inStream.setup(0, 2, kRate, kFrames, 4));
	ASSERT_EQ(det.inStream.getBufferSize(), kFrames);

	updateWhilePlaying("soundflower", kicks(4, 0.5));
	det.inStream.close();

	EXPECT_GT(counter.blocks.load(), 200);
	EXPECT_THAT(heard, testing::Contains(testing::Field(&Heard::code, BeatCode::LowBand)));
	// A callback that waited for the main thread would deliver none.
	ASSERT_GE(stall.blocksDuringStall, 0) << "no low beat stopped the main thread";
	EXPECT_GT(stall.blocksDuringStall, 50);
	for (int i = 0; i < 257; ++i) ASSERT_TRUE(std::isfinite(det.amplitude[i]));
}

// The stream layer reports its own failure; the detector adds nothing beside it.
TEST_F(LiveInput, StreamsThatDoNotOpenLeaveTheDetectorQuiet) {
	testing::internal::CaptureStderr();
	det.setInputDevice(999, kRate);
	det.setOutputDevice(999, kRate, 2);
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_NE(log.find("ofRtAudioSoundStream"), std::string::npos) << log;
	EXPECT_EQ(log.find("BeatDetection"), std::string::npos) << log;
	// The next choice closes them first, as after a stream that opened.
	EXPECT_TRUE(det.bInputOpen);
	EXPECT_TRUE(det.bOutputOpen);
	for (int i = 0; i < 5; ++i) det.update(1.0f / 60);
	EXPECT_TRUE(heard.empty());
}
