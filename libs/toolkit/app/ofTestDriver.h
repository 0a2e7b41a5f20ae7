#pragma once
// Runs an app the way ofRunApp does, but frame by frame and on a fixed clock, for tests:
//
//   ofTestDriver driver(1.0 / 60.0);
//   driver.setup(new MyApp());            // window, setup() at elapsed time 0
//   driver.runFrames(10, [&] { ... });    // update+draw; the callback runs after each frame
//   int status = driver.exit();           // exit(), app deleted, window destroyed
//
// Frame k (counting from 1) updates at elapsed time k * frameTime and sees ofGetLastFrameTime()
// == frameTime; nothing sleeps. The frame counter advances after each draw as in the real loop.
// Each driver makes and destroys its own window, so several runs fit in one process, one at a
// time.
//
// Input injection goes through the window's GLFW callback handlers (GLFW key, button and
// modifier constants from <GLFW/glfw3.h>), so key values and button numbers are mapped exactly as
// for real input. They need a window (a running driver).

#include <cstdint>
#include <functional>

#include "ofBaseApp.h"
#include "ofConstants.h"

class ofTestDriver {
public:
	explicit ofTestDriver(double frameTime = 1.0 / 60.0, int width = 1024, int height = 768,
	                      ofWindowMode mode = OF_WINDOW);
	~ofTestDriver(); // runs exit() when the test did not
	ofTestDriver(const ofTestDriver&) = delete;
	ofTestDriver& operator=(const ofTestDriver&) = delete;

	// Samples per pixel the window asks for (the window's default, 4, unless set before setup).
	void setWindowSamples(int samples) { windowSamples = samples; }
	// Takes the app (deleted at exit). Returns false when no window could be made.
	bool setup(ofBaseApp* app);
	// Runs up to n frames; stops early once the loop would end (Escape, ofExit...). Returns the
	// number of frames run.
	int runFrames(int n, const std::function<void()>& afterEachFrame = {});
	// Whether the real loop would stop now.
	bool loopEnded() const;
	// exit event and app.exit(), teardown; returns the status (ofExit's, else 0).
	int exit();

	double getFrameTime() const { return frameTime; }
	uint64_t getElapsedMicros() const;

private:
	double frameTime;
	int width;
	int height;
	ofWindowMode mode;
	int windowSamples = -1; // -1: the window's default
	bool running = false;
	uint64_t framesRun = 0;
};

// Raw GLFW events, as the callbacks deliver them.
void ofInjectKey(int glfwKey, int action, int mods = 0, int scancode = 0);
void ofInjectChar(unsigned int codepoint);
void ofInjectMouseButton(int glfwButton, int action, int mods = 0);
void ofInjectCursorPos(double x, double y);
void ofInjectWindowSize(int w, int h);

// A complete key press as one poll of GLFW delivers it: the key event, its character (when not
// 0), then the end of the poll. Release: the key event.
void ofInjectKeyPressed(int glfwKey, unsigned int codepoint = 0, int mods = 0);
void ofInjectKeyRepeated(int glfwKey, unsigned int codepoint = 0, int mods = 0);
void ofInjectKeyReleased(int glfwKey, int mods = 0);
// Pointer moves (a moved or dragged event) and clicks at the last position.
void ofInjectMouseMoved(double x, double y);
void ofInjectMousePressed(int glfwButton, int mods = 0);
void ofInjectMouseReleased(int glfwButton, int mods = 0);
