/*
 * Derives the frame from a base frame and the microseconds since that base was set. start and seek
 * reset both, and pausing freezes the current frame as the base, so resuming counts only the time
 * after it.
 */
#include "ofSoundClockPlayhead.h"

#include <chrono>

ofSoundClockPlayhead::ofSoundClockPlayhead(int rate, std::function<uint64_t()> clock)
    : sampleRate(rate > 0 ? rate : 1), micros(std::move(clock)) {}

uint64_t ofSoundClockPlayhead::now() const {
	if (micros) return micros();
	using namespace std::chrono;
	return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void ofSoundClockPlayhead::start(uint64_t frame) { seek(frame); }

void ofSoundClockPlayhead::seek(uint64_t frame) {
	baseFrame = frame;
	baseMicros = now();
}

void ofSoundClockPlayhead::setPaused(bool p) {
	if (p == paused) return;
	if (p) baseFrame = getFrame();
	baseMicros = now();
	paused = p;
}

uint64_t ofSoundClockPlayhead::getFrame() const {
	if (paused) return baseFrame;
	const uint64_t t = now();
	const uint64_t elapsed = t > baseMicros ? t - baseMicros : 0;
	// Split to avoid overflow of elapsed * rate on long runs.
	const uint64_t seconds = elapsed / 1000000, rest = elapsed % 1000000;
	return baseFrame + seconds * uint64_t(sampleRate) + rest * uint64_t(sampleRate) / 1000000;
}
