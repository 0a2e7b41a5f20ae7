#pragma once
// Collects, frame by frame, what the GL frame profile measured: the whole frame's wall time (from
// the start of update until the GPU finished the draw) and each pass's draw calls, samples and,
// when passes are timed, wall time. Prints median, p95 and the worst frame.

#include <string>
#include <vector>

class FrameRecorder {
public:
	// After each frame; songTime < 0 when no track plays.
	void record(double songTime);
	// windowPixels scales the samples column (samples per window pixel).
	void report(double windowPixels, bool passTimes) const;

	// Whole-frame figures per stretch of song time [from, to), in seconds.
	struct Phase {
		const char* name;
		double from, to;
	};
	void reportPhases(const std::vector<Phase>& phases) const;

	int frames() const { return static_cast<int>(frameMillis.size()); }
	// Room for this many frames from the start, so the records never move and their memory grows
	// only by what is written.
	void reserve(size_t frames);
	// What the frames recorded so far take.
	size_t bytes() const;

private:
	struct PassRecord {
		std::string name;
		std::vector<double> millis;
		std::vector<double> drawCalls;
		std::vector<double> samples;
	};
	std::vector<double> frameMillis;
	std::vector<double> songTimes;
	std::vector<PassRecord> passes;
	size_t reserved = 0;
};
