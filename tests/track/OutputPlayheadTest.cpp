/*
 * Exercises ofSoundOutputPlayhead, which copies frames of a shared ofSoundPcm into an interleaved
 * output buffer starting at its playhead. The ramp helper makes each left sample f / frames and
 * each right sample its negation, so every rendered value tells which frame was read. The tests
 * cover volume, silence past the end, loop wrap, pause, mono feeding both channels, and one thread
 * rendering while another seeks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ofSoundOutputPlayhead.h"

namespace {

std::shared_ptr<ofSoundPcm> ramp(int frames) {
	auto pcm = std::make_shared<ofSoundPcm>();
	pcm->sampleRate = 44100;
	pcm->channels = 2;
	for (int f = 0; f < frames; f++) {
		pcm->samples.push_back(float(f) / frames);
		pcm->samples.push_back(-float(f) / frames);
	}
	return pcm;
}

} // namespace

TEST(OutputPlayhead, RendersFromThePlayheadAndStopsAtTheEnd) {
	auto pcm = ramp(1000);
	ofSoundOutputPlayhead head(pcm);
	head.setVolume(0.5f);
	head.start(990);
	std::vector<float> out(2 * 16, 9.0f);
	head.render(out.data(), 16, 2);
	// Frame 990 of 1000 holds 0.990, scaled by volume 0.5.
	EXPECT_FLOAT_EQ(out[0], 0.5f * 0.990f);
	EXPECT_FLOAT_EQ(out[1], -0.5f * 0.990f);
	// Only frames 990 to 999 exist, so output frames 10 to 15 must be zero and the playhead stops
	// at the length, 1000.
	EXPECT_EQ(out[2 * 10], 0.0f); // silence past the end
	EXPECT_EQ(head.getFrame(), 1000u);

	head.setLoop(true);
	head.seek(995);
	head.render(out.data(), 16, 2);
	// From 995, output frames 0 to 4 read 995 to 999. Frame 5 reads source frame 0, and frame 6
	// reads frame 1, which is 0.001 x 0.5. Sixteen frames end at 11.
	EXPECT_FLOAT_EQ(out[2 * 5], 0.0f); // wrapped to frame 0
	EXPECT_FLOAT_EQ(out[2 * 6], 0.5f * 0.001f);
	EXPECT_EQ(head.getFrame(), 11u);

	head.setPaused(true);
	head.render(out.data(), 16, 2);
	// While paused the playhead stays at 11 and the buffer is filled with silence.
	EXPECT_EQ(head.getFrame(), 11u);
	EXPECT_EQ(out[0], 0.0f);
}

TEST(OutputPlayhead, MonoFeedsBothOutputChannels) {
	auto pcm = std::make_shared<ofSoundPcm>();
	pcm->sampleRate = 22050;
	pcm->channels = 1;
	pcm->samples = {0.25f, 0.5f};
	ofSoundOutputPlayhead head(pcm);
	head.start(0);
	std::vector<float> out(4);
	head.render(out.data(), 2, 2);
	EXPECT_EQ(out, (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f}));
}

// The audio thread renders while the main thread seeks, reads and changes settings.
TEST(OutputPlayhead, CallbackAndMainThreadShareOnlyAtomics) {
	auto pcm = ramp(44100);
	ofSoundOutputPlayhead head(pcm);
	head.start(0);
	std::atomic<bool> done{false};
	std::thread audio([&] {
		std::vector<float> out(2 * 512);
		while (!done.load()) head.render(out.data(), 512, 2);
	});
	uint64_t maxSeen = 0;
	for (int i = 0; i < 2000; i++) {
		head.seek(uint64_t(i * 7) % 44100);
		head.setVolume(float(i % 3) * 0.5f);
		head.setLoop(i % 2 == 0);
		head.setPaused(i % 5 == 0);
		maxSeen = std::max(maxSeen, head.getFrame());
		ofSoundOutputPlayhead::setMasterVolume(1.0f);
	}
	done = true;
	audio.join();
	// Every seek target is below 44100, so the frame seen may never pass the buffer's length,
	// whatever render does in between.
	EXPECT_LE(maxSeen, 44100u);
}
