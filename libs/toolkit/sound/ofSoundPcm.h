#pragma once
// A decoded sound: interleaved float samples in -1..1.
#include <cstddef>
#include <vector>

struct ofSoundPcm {
	std::vector<float> samples; // frame-major: samples[frame * channels + channel]
	int sampleRate = 0;
	int channels = 0;

	size_t getNumFrames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
	bool empty() const { return getNumFrames() == 0 || sampleRate <= 0; }
};
