/*
 * Checks each frame's GL work against fixed bounds and keeps the worst figures for a final
 * summary. check reads the GL frame profile's last frame and turns each pass's samples into
 * layers: the canvas paint is divided by the canvas's samples per layer, every other pass by the
 * window's. It tests each pass, then the sum of the non-canvas passes and the frame's draw calls.
 * fail prints a line for each broken bound but counts each frame only once. report prints the
 * worst values seen next to their bounds.
 */
#include "FrameGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SongTime.h"
#include "ofGLFrameProfile.h"

namespace {

constexpr const char* kCanvasPass = "canvas paint";
// Only the first 20 failing frames print lines; later failing frames are still counted in failed.
constexpr int kReportedFailures = 20;

} // namespace

// Per-layer counts below 1 are raised to 1, so the divisions in check never divide by zero.
FrameGuard::FrameGuard(double windowSamplesPerLayer, double canvasSamplesPerLayer, Bounds b)
    : windowLayer(std::max(1.0, windowSamplesPerLayer)), canvasLayer(std::max(1.0, canvasSamplesPerLayer)), bounds(b) {}

void FrameGuard::fail(double songTime, const std::string& what) {
	// frameFailed is reset at the start of each check, so failed rises by one per frame however
	// many bounds it broke.
	if (!frameFailed) ++failed;
	frameFailed = true;
	if (failed <= kReportedFailures) {
		std::printf("guard: FAIL frame %d, song %s: %s\n", frames, songTimeText(songTime).c_str(), what.c_str());
	}
}

bool FrameGuard::check(double songTime) {
	const ofGLFrameProfile& profile = ofGetGLFrameProfile();
	++frames;
	frameFailed = false;
	char text[256];
	double frameSamples = 0;
	for (const ofGLFrameProfile::Pass& pass : profile.lastFrame()) {
		const bool canvas = pass.name == kCanvasPass;
		// For example, a 1400 x 868 window at 4 samples per pixel gives 4,860,800 samples per
		// layer, so a pass drawing 9,721,600 samples counts as 2.0 layers.
		const double layers = pass.samples / (canvas ? canvasLayer : windowLayer);
		const double bound = canvas ? bounds.canvasLayers : bounds.passLayers;
		if (layers > bound) {
			std::snprintf(text, sizeof text, "pass \"%s\" drew %.1f %s layers of samples (bound %.1f)",
			              pass.name.c_str(), layers, canvas ? "canvas" : "window", bound);
			fail(songTime, text);
		}
		if (pass.drawCalls > bounds.passDrawCalls) {
			std::snprintf(text, sizeof text, "pass \"%s\" made %d draw calls (bound %d)", pass.name.c_str(),
			              pass.drawCalls, bounds.passDrawCalls);
			fail(songTime, text);
		}
		if (canvas) {
			worstCanvasLayers = std::max(worstCanvasLayers, layers);
		} else {
			// The canvas paint is left out of the frame sum, because its layers are measured
			// against the canvas and not the window.
			frameSamples += pass.samples;
			if (layers > worstPassLayers) {
				worstPassLayers = layers;
				worstPassName = pass.name;
			}
		}
		// worstPassDraws takes the canvas paint's draw calls too.
		worstPassDraws = std::max(worstPassDraws, pass.drawCalls);
	}
	const double frameLayers = frameSamples / windowLayer;
	const int draws = profile.lastFrameDrawCalls();
	if (frameLayers > bounds.frameLayers || draws > bounds.frameDrawCalls) {
		// Name the pass that weighed most.
		const ofGLFrameProfile::Pass* heaviest = nullptr;
		// When the sample bound broke, the heaviest pass is chosen by samples and the canvas paint
		// is skipped; otherwise it is chosen by draw calls, with the canvas included.
		for (const ofGLFrameProfile::Pass& pass : profile.lastFrame()) {
			const bool samplesBroke = frameLayers > bounds.frameLayers;
			if (samplesBroke && pass.name == kCanvasPass) continue;
			if (!heaviest || (samplesBroke ? pass.samples > heaviest->samples : pass.drawCalls > heaviest->drawCalls)) {
				heaviest = &pass;
			}
		}
		std::snprintf(text, sizeof text,
		              "the frame drew %.1f window layers of samples (bound %.1f) in %d draw calls (bound %d); most in "
		              "pass \"%s\"",
		              frameLayers, bounds.frameLayers, draws, bounds.frameDrawCalls,
		              heaviest ? heaviest->name.c_str() : "-");
		fail(songTime, text);
	}
	// The worst values are kept for every frame, including frames that failed.
	worstFrameLayers = std::max(worstFrameLayers, frameLayers);
	worstFrameDraws = std::max(worstFrameDraws, draws);
	return !frameFailed;
}

void FrameGuard::report() const {
	std::printf("guard: %d of %d frames beyond bounds; worst pass %.2f window layers (\"%s\", bound %.1f), worst frame "
	            "%.2f (bound %.1f), canvas paint %.2f canvas layers (bound %.1f), draw calls %d per pass (bound %d), "
	            "%d per frame (bound %d)\n",
	            failed, frames, worstPassLayers, worstPassName.c_str(), bounds.passLayers, worstFrameLayers,
	            bounds.frameLayers, worstCanvasLayers, bounds.canvasLayers, worstPassDraws, bounds.passDrawCalls,
	            worstFrameDraws, bounds.frameDrawCalls);
}
