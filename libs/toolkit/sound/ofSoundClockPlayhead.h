#pragma once
// A playhead that advances with a clock at the sound's sample rate: used where no
// output device opens, so playback, the timeline and the spectrum still run.
#include <functional>

#include "ofSoundPlayhead.h"

class ofSoundClockPlayhead : public ofSoundPlayhead {
public:
	// micros: a monotonic clock in microseconds; empty = std::chrono::steady_clock.
	explicit ofSoundClockPlayhead(int sampleRate, std::function<uint64_t()> micros = {});

	void start(uint64_t frame) override;
	void seek(uint64_t frame) override;
	void setPaused(bool paused) override;
	void setLoop(bool) override {}    // the player wraps the position
	void setVolume(float) override {} // nothing is heard
	uint64_t getFrame() const override;

private:
	uint64_t now() const;

	int sampleRate;
	std::function<uint64_t()> micros;
	uint64_t baseFrame = 0; // frame at baseMicros
	uint64_t baseMicros = 0;
	bool paused = false;
};
