/*
 * Drives an app through the main loop one frame at a time on a fixed clock, and feeds it input
 * through the window's GLFW callback handlers. setup() opens a GLFW window, installs an
 * elapsed-time source computed from framesRun, and starts the loop. runFrames() advances framesRun
 * before each loop frame, so the app reads the new time. exit() finishes the loop, releases signal
 * handling and clears the time source. The injection functions look up the current window and call
 * its handlers; with no window they log an error and do nothing.
 */
#include "ofTestDriver.h"

#include <GLFW/glfw3.h>

#include <cmath>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofMainLoop.h"

ofTestDriver::ofTestDriver(double step, int w, int h, ofWindowMode m) : frameTime(step), width(w), height(h), mode(m) {}

ofTestDriver::~ofTestDriver() {
	if (running) exit();
}

uint64_t ofTestDriver::getElapsedMicros() const {
	// Elapsed time is framesRun × frameTime, rounded to whole microseconds: with frameTime 1/60,
	// after frame 3 this gives 50000.
	return static_cast<uint64_t>(std::llround(static_cast<double>(framesRun) * frameTime * 1e6));
}

bool ofTestDriver::setup(ofBaseApp* app) {
	// Calling setup on a running driver first tears down the previous run, so its app exits before
	// the new one starts.
	if (running) exit();
	if (ofMainLoop::instance().isRunning()) {
		ofLogError("ofTestDriver") << "setup(): another app is still running";
		// The driver owns app from this call on, so every failure path deletes it.
		delete app;
		return false;
	}
	framesRun = 0;
	auto window = std::make_shared<ofAppGLFWWindow>();
	if (windowSamples >= 0) window->setNumSamples(windowSamples);
	ofSetupOpenGL(window, width, height, mode);
	if (!window->isOpen()) {
		// Releases signal handling as exit() does, since the test process continues after this
		// failure.
		ofMainLoop::instance().releaseSignals();
		delete app;
		return false;
	}
	// Frames run as fast as they can; the clock is the driver's.
	window->setVerticalSync(false);
	// The lambda captures this; exit(), which the destructor also runs, clears the source before
	// the driver goes away.
	ofSetElapsedTimeSource([this] { return getElapsedMicros(); });
	running = true;
	ofMainLoop::instance().start(app);
	return true;
}

int ofTestDriver::runFrames(int n, const std::function<void()>& afterEachFrame) {
	int done = 0;
	ofMainLoop& loop = ofMainLoop::instance();
	// Stops early when the callback called exit() or the loop asked to end; done counts only
	// frames actually run.
	while (running && done < n && !loop.shouldEnd()) {
		// framesRun advances before runFrame, so frame k sees elapsed time k × frameTime during
		// its update.
		++framesRun;
		loop.runFrame(frameTime);
		++done;
		if (afterEachFrame) afterEachFrame();
	}
	return done;
}

bool ofTestDriver::loopEnded() const { return !running || ofMainLoop::instance().shouldEnd(); }

int ofTestDriver::exit() {
	// A second call, or the destructor after an explicit exit, returns 0 without finishing the
	// loop again.
	if (!running) return 0;
	running = false;
	const int status = ofMainLoop::instance().finish();
	// The test process goes on: signals kill it again as they did before the window.
	ofMainLoop::instance().releaseSignals();
	ofSetElapsedTimeSource({});
	return status;
}

namespace {
ofAppGLFWWindow* injectionTarget() {
	ofAppGLFWWindow* window = ofGetWindowPtr();
	if (!window) ofLogError("ofTestDriver") << "input injected without a window";
	return window;
}
} // namespace

void ofInjectKey(int glfwKey, int action, int mods, int scancode) {
	if (auto w = injectionTarget()) w->onKey(glfwKey, scancode, action, mods);
}

void ofInjectChar(unsigned int codepoint) {
	if (auto w = injectionTarget()) w->onChar(codepoint);
}

void ofInjectMouseButton(int glfwButton, int action, int mods) {
	if (auto w = injectionTarget()) w->onMouseButton(glfwButton, action, mods);
}

void ofInjectCursorPos(double x, double y) {
	if (auto w = injectionTarget()) w->onCursorPos(x, y);
}

void ofInjectWindowSize(int w, int h) {
	if (auto window = injectionTarget()) window->onWindowSize(w, h);
}

namespace {
// Key event, then its character, then flushPendingKey, as one GLFW poll would deliver them; the
// scancode is always 0 here.
void injectPress(int glfwKey, int action, unsigned int codepoint, int mods) {
	ofAppGLFWWindow* w = injectionTarget();
	if (!w) return;
	w->onKey(glfwKey, 0, action, mods);
	if (codepoint != 0) w->onChar(codepoint);
	w->flushPendingKey();
}
} // namespace

void ofInjectKeyPressed(int glfwKey, unsigned int codepoint, int mods) {
	injectPress(glfwKey, GLFW_PRESS, codepoint, mods);
}

void ofInjectKeyRepeated(int glfwKey, unsigned int codepoint, int mods) {
	injectPress(glfwKey, GLFW_REPEAT, codepoint, mods);
}

// A release delivers only the key event, with no character and no flush.
void ofInjectKeyReleased(int glfwKey, int mods) { ofInjectKey(glfwKey, GLFW_RELEASE, mods); }

void ofInjectMouseMoved(double x, double y) { ofInjectCursorPos(x, y); }

void ofInjectMousePressed(int glfwButton, int mods) { ofInjectMouseButton(glfwButton, GLFW_PRESS, mods); }

void ofInjectMouseReleased(int glfwButton, int mods) { ofInjectMouseButton(glfwButton, GLFW_RELEASE, mods); }
