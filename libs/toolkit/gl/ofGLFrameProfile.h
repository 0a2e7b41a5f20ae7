#pragma once
// What a frame's GL work costs, pass by pass, for benchmarks and tests that guard against
// pathological frames. The app marks where its passes begin:
//
//   ofGLPassScope pass("terrain");   // from here until the scope ends the work is "terrain"
//
// Passes are flat: a mark ends the pass before it, and a scope's end goes back to the pass that was
// current when it began. Per pass the profile counts draw calls (the toolkit's draws report
// themselves), the samples that reached the frame buffer (a GL_SAMPLES_PASSED query, so samples of
// every sample of a multisampled target, depth test or not), and, when timing, the wall time with
// the pipeline drained (glFinish) at each pass end, so a software rasteriser's work is in it.
// Off by default; then a mark or a draw costs one branch.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ofGLName;

class ofGLFrameProfile {
public:
	enum class Mode {
		Off,
		Count,        // draw calls and samples
		CountAndTime, // and wall time per pass, with a glFinish at each pass end
	};
	struct Pass {
		std::string name;
		int drawCalls = 0;
		uint64_t samples = 0;
		double micros = 0; // CountAndTime only
	};

	ofGLFrameProfile();
	~ofGLFrameProfile();
	ofGLFrameProfile(const ofGLFrameProfile&) = delete;
	ofGLFrameProfile& operator=(const ofGLFrameProfile&) = delete;

	// Needs a current GL context for any mode but Off. Takes effect at the next frame.
	void setMode(Mode mode);
	Mode getMode() const { return mode; }
	bool isOn() const { return mode != Mode::Off; }

	// Frames start before the app's update (its GL work counts too) and end after its draw.
	// The first pass of a frame is named by beginFrame.
	void beginFrame(const char* firstPass = "update");
	void endFrame();
	bool inFrame() const { return frameOpen; }

	// Starts the named pass; returns the name of the pass it ended (empty outside a frame).
	std::string mark(const std::string& name);
	void countDraw() {
		if (frameOpen) ++current.drawCalls;
	}

	// The last finished frame: passes in the order they first began, one entry per name.
	const std::vector<Pass>& lastFrame() const { return finished; }
	// From beginFrame until the frame's GL work finished (endFrame drains the pipeline).
	double lastFrameMicros() const { return finishedMicros; }
	int lastFrameDrawCalls() const;
	uint64_t lastFrameSamples() const;

	// Drops the query objects and any open frame (a new context); the mode stays.
	void reset();

private:
	void closeCurrent();
	void openQuery();

	struct Open {
		std::string name;
		int drawCalls = 0;
		double startedMicros = 0;
		std::shared_ptr<ofGLName> query; // null when queries are missing
	};
	// A closed pass whose samples are read at the frame's end.
	struct Closed {
		std::string name;
		int drawCalls = 0;
		double micros = 0;
		std::shared_ptr<ofGLName> query;
	};

	Mode mode = Mode::Off;
	Mode pending = Mode::Off;
	bool frameOpen = false;
	bool queryActive = false;
	double frameStartedMicros = 0;
	Open current;
	std::vector<Closed> closed;
	std::vector<std::shared_ptr<ofGLName>> spareQueries;
	std::vector<Pass> finished;
	double finishedMicros = 0;
};

ofGLFrameProfile& ofGetGLFrameProfile();

// Marks a pass for as long as it lives; does nothing while the profile is off.
class ofGLPassScope {
public:
	explicit ofGLPassScope(const char* name);
	~ofGLPassScope();
	ofGLPassScope(const ofGLPassScope&) = delete;
	ofGLPassScope& operator=(const ofGLPassScope&) = delete;

private:
	bool active = false;
	std::string previous;
};

// For the toolkit's draws.
inline void ofGLCountDraw() { ofGetGLFrameProfile().countDraw(); }
