#pragma once
// Fails frames whose GL work is pathological, whatever the machine's speed: per pass and per
// frame, a bound on the samples drawn (as a multiple of the window's samples, the canvas paint
// against the canvas's) and on the draw calls. A stall comes from work orders of magnitude beyond
// what a frame of the show draws.

#include <cstdint>
#include <string>

// Per pass and per frame bounds; a frame of the show draws each layer a few times over at most.
struct FrameGuardBounds {
	double passLayers = 6;     // samples of one pass, in whole-window layers
	double frameLayers = 24;   // samples of a frame outside the canvas paint, in whole-window layers
	double canvasLayers = 2;   // samples of the canvas paint, in whole-canvas layers
	int passDrawCalls = 4000;  // draw calls of one pass
	int frameDrawCalls = 8000; // draw calls of a frame
};

class FrameGuard {
public:
	using Bounds = FrameGuardBounds;

	// Sample counts per layer: pixels times samples per pixel of the window and of the canvas.
	FrameGuard(double windowSamplesPerLayer, double canvasSamplesPerLayer, Bounds bounds = Bounds());

	// Checks the GL frame profile's last frame; prints a line naming the pass for each bound it broke
	// (the first few frames, then only counts them). Returns whether the frame was within bounds.
	bool check(double songTime);
	int failedFrames() const { return failed; }
	// The largest share of each bound any frame used, for the run's summary.
	void report() const;

private:
	void fail(double songTime, const std::string& what);

	double windowLayer;
	double canvasLayer;
	Bounds bounds;
	int frames = 0;
	int failed = 0;
	bool frameFailed = false;
	double worstPassLayers = 0;
	double worstFrameLayers = 0;
	double worstCanvasLayers = 0;
	int worstPassDraws = 0;
	int worstFrameDraws = 0;
	std::string worstPassName;
};
