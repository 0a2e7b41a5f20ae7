/*
 * Free functions that open the window and run the app through the ofMainLoop singleton.
 * ofSetupOpenGL catches signals, opens the window and hands it to the loop only if that succeeds.
 * ofRunApp refuses to start when a loop is already running or no open window is registered;
 * otherwise it drives frames until shouldEnd and returns the status from finish(). The getters and
 * setters forward to the loop's current window and fall back to zero, an empty vector or OF_WINDOW
 * when there is none, so they can be called before setup or after the app ends.
 */
#include "ofAppRunner.h"

#include <cstdlib>

#include "ofLog.h"
#include "ofMainLoop.h"

namespace {
// Read on every call rather than cached, since finish() clears the loop's window; each caller
// below checks it for null.
ofAppGLFWWindow* window() { return ofMainLoop::instance().getWindow(); }
} // namespace

void ofSetupOpenGL(ofAppGLFWWindow* w, int width, int height, ofWindowMode screenMode) {
	if (!w) {
		ofLogError("ofAppRunner") << "ofSetupOpenGL(): no window";
		return;
	}
	ofMainLoop::instance().catchSignals();
	// If setup fails, setWindow is skipped and the loop keeps its previous window, if it had one.
	if (!w->setupOpenGL(width, height, screenMode)) return;
	ofMainLoop::instance().setWindow(w);
}

void ofSetupOpenGL(std::shared_ptr<ofAppGLFWWindow> w, int width, int height, ofWindowMode screenMode) {
	if (!w) {
		ofLogError("ofAppRunner") << "ofSetupOpenGL(): no window";
		return;
	}
	ofMainLoop::instance().catchSignals();
	if (!w->setupOpenGL(width, height, screenMode)) return;
	// The raw pointer is taken before the move, since w is empty afterwards.
	ofAppGLFWWindow* raw = w.get();
	ofMainLoop::instance().setWindow(raw, std::move(w));
}

void ofSetupOpenGL(int width, int height, ofWindowMode screenMode) {
	ofSetupOpenGL(std::make_shared<ofAppGLFWWindow>(), width, height, screenMode);
}

int ofRunApp(ofBaseApp* app) {
	ofMainLoop& loop = ofMainLoop::instance();
	if (loop.isRunning()) {
		ofLogError("ofAppRunner") << "ofRunApp(): an app is already running";
		// The app is deleted on both refusals as well, so ofRunApp takes ownership whatever it
		// returns.
		delete app;
		return 1;
	}
	if (!window() || !window()->isOpen()) {
		ofLogError("ofAppRunner") << "ofRunApp(): no window, call ofSetupOpenGL() first";
		delete app;
		return 1;
	}
	loop.start(app);
	while (!loop.shouldEnd()) loop.runFrame();
	return loop.finish();
}

void ofExit(int status) {
	if (ofMainLoop::instance().isRunning()) {
		ofMainLoop::instance().requestExit(status);
	} else {
		std::exit(status);
	}
}

ofBaseApp* ofGetAppPtr() { return ofMainLoop::instance().getApp(); }

ofAppGLFWWindow* ofGetWindowPtr() { return window(); }

int ofGetWidth() { return window() ? window()->getWidth() : 0; }
int ofGetHeight() { return window() ? window()->getHeight() : 0; }
int ofGetWindowWidth() { return ofGetWidth(); }
int ofGetWindowHeight() { return ofGetHeight(); }
ofVec3f ofGetWindowSize() { return window() ? window()->getWindowSize() : ofVec3f(); }
int ofGetScreenWidth() { return window() ? static_cast<int>(window()->getScreenSize().x) : 0; }
int ofGetScreenHeight() { return window() ? static_cast<int>(window()->getScreenSize().y) : 0; }
int ofGetWindowPositionX() { return window() ? static_cast<int>(window()->getWindowPosition().x) : 0; }
int ofGetWindowPositionY() { return window() ? static_cast<int>(window()->getWindowPosition().y) : 0; }

void ofSetWindowPosition(int x, int y) {
	if (window()) window()->setWindowPosition(x, y);
}

void ofSetWindowShape(int width, int height) {
	if (window()) window()->setWindowShape(width, height);
}

void ofSetWindowTitle(std::string title) {
	if (window()) window()->setWindowTitle(title);
}

int ofGetWindowMode() { return window() ? window()->getWindowMode() : OF_WINDOW; }

void ofSetFullscreen(bool fullscreen) {
	if (window()) window()->setFullscreen(fullscreen);
}

void ofToggleFullscreen() {
	if (window()) window()->toggleFullscreen();
}

void ofHideCursor() {
	if (window()) window()->hideCursor();
}

void ofShowCursor() {
	if (window()) window()->showCursor();
}

void ofSetVerticalSync(bool sync) {
	if (window()) window()->setVerticalSync(sync);
}
