/*
 * Stores the GL frame profile's figures one frame at a time and prints statistics from them.
 * record adds one entry to frameMillis and songTimes per profiled frame. It keeps one PassRecord
 * per pass name, whose vectors are padded with zeros so that index i is always frame i. report
 * pads once more to the full frame count and prints median, p95 and worst figures. reportPhases
 * groups whole-frame times by song-time ranges.
 */
#include "FrameRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BenchStats.h"
#include "SongTime.h"
#include "ofGLFrameProfile.h"

void FrameRecorder::record(double songTime) {
	const ofGLFrameProfile& profile = ofGetGLFrameProfile();
	// A frame with no passes is not recorded, so frames() counts only profiled frames.
	if (profile.lastFrame().empty()) return;
	// The index this frame will take, which is also the number of frames already recorded.
	const size_t frame = frameMillis.size();
	frameMillis.push_back(profile.lastFrameMicros() / 1000.0);
	songTimes.push_back(songTime);
	for (const ofGLFrameProfile::Pass& pass : profile.lastFrame()) {
		auto it = std::find_if(passes.begin(), passes.end(), [&](const PassRecord& r) { return r.name == pass.name; });
		if (it == passes.end()) {
			passes.push_back(PassRecord{pass.name, {}, {}, {}});
			it = passes.end() - 1;
			// New pass vectors get the same reserve as the frame vectors.
			it->millis.reserve(reserved);
			it->drawCalls.reserve(reserved);
			it->samples.reserve(reserved);
		}
		// A pass missing from earlier frames cost nothing there.
		it->millis.resize(frame, 0.0);
		it->drawCalls.resize(frame, 0.0);
		it->samples.resize(frame, 0.0);
		// For example, a pass first seen at frame 3 gets three zeros, and its own figure lands at
		// index 3.
		it->millis.push_back(pass.micros / 1000.0);
		it->drawCalls.push_back(pass.drawCalls);
		it->samples.push_back(static_cast<double>(pass.samples));
	}
}

void FrameRecorder::reserve(size_t frames) {
	reserved = frames;
	frameMillis.reserve(frames);
	songTimes.reserve(frames);
	// Room for 32 pass records, so that many passes can be added without the records moving.
	passes.reserve(32);
}

size_t FrameRecorder::bytes() const {
	// Counts stored elements only, not reserved capacity, so reserved room adds nothing until it
	// is written.
	size_t n = frameMillis.size() + songTimes.size();
	for (const PassRecord& pass : passes) n += pass.millis.size() + pass.drawCalls.size() + pass.samples.size();
	return n * sizeof(double);
}

void FrameRecorder::report(double windowPixels, bool passTimes) const {
	if (frameMillis.empty()) {
		std::printf("frame   no frames profiled\n");
		return;
	}
	const BenchStats whole = BenchStats::of(frameMillis);
	// max_element gives the first of equal worst frames; it is printed as a 1-based frame number.
	const size_t worst = std::max_element(frameMillis.begin(), frameMillis.end()) - frameMillis.begin();
	std::printf("frame   median %8.1f ms   p95 %8.1f ms   worst %8.1f ms (frame %zu, song %s)   (%zu frames, "
	            "whole frame to glFinish%s)\n",
	            whole.p50, whole.p95, whole.max, worst + 1, songTimeText(songTimes[worst]).c_str(), frameMillis.size(),
	            passTimes ? ", drained after each pass" : "");
	std::printf("%-18s %10s %10s %10s %12s %12s %16s %16s\n", "pass", "median ms", "p95 ms", "worst ms", "draws p50",
	            "draws max", "samples/px p50", "samples/px max");
	// The pass is copied so that padding it for passes missing from the last frames leaves the
	// stored records unchanged.
	for (PassRecord pass : passes) {
		const size_t n = frameMillis.size();
		pass.millis.resize(n, 0.0);
		pass.drawCalls.resize(n, 0.0);
		pass.samples.resize(n, 0.0);
		const BenchStats ms = BenchStats::of(pass.millis);
		const BenchStats draws = BenchStats::of(pass.drawCalls);
		const BenchStats samples = BenchStats::of(pass.samples);
		if (passTimes) {
			std::printf("%-18s %10.2f %10.2f %10.2f", pass.name.c_str(), ms.p50, ms.p95, ms.max);
		} else {
			std::printf("%-18s %10s %10s %10s", pass.name.c_str(), "-", "-", "-");
		}
		// Dividing by the window's pixels gives samples per pixel, for example 2,430,400 samples
		// over 1,215,200 pixels gives 2.00.
		std::printf(" %12.0f %12.0f %16.2f %16.2f\n", draws.p50, draws.max, samples.p50 / windowPixels,
		            samples.max / windowPixels);
	}
}

void FrameRecorder::reportPhases(const std::vector<Phase>& phases) const {
	for (const Phase& phase : phases) {
		std::vector<double> millis;
		double worstAt = -1;
		double worst = -1;
		for (size_t i = 0; i < frameMillis.size(); ++i) {
			// The range is half-open, and frames recorded with no track (song time -1) fall before
			// any phase that starts at 0.
			if (songTimes[i] < phase.from || songTimes[i] >= phase.to) continue;
			millis.push_back(frameMillis[i]);
			if (frameMillis[i] > worst) {
				worst = frameMillis[i];
				worstAt = songTimes[i];
			}
		}
		// A phase with no frames prints nothing.
		if (millis.empty()) continue;
		const BenchStats stats = BenchStats::of(millis);
		std::printf("phase   %-22s median %8.1f ms   p95 %8.1f ms   worst %8.1f ms (song %s)   (%zu frames)\n",
		            phase.name, stats.p50, stats.p95, stats.max, songTimeText(worstAt).c_str(), millis.size());
	}
}
