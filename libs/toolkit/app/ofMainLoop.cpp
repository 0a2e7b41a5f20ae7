/*
 * Runs the app's lifetime through one singleton. start registers an AppListener that forwards the
 * core events to the app, resets the clocks and fires setup. Each runFrame updates, measures frame
 * time and rate, draws, swaps and polls the window. finish fires exit, unregisters the listener,
 * deletes the app and closes the window. Termination signals only set a flag that runFrame and
 * shouldEnd read, so the loop ends at a frame boundary. Calls must come in the order start,
 * runFrame until shouldEnd, then finish.
 */
#include "ofMainLoop.h"

#include <chrono>
#include <thread>

#include "ofAppGLFWWindow.h"
#include "ofBaseApp.h"
#include "ofEvents.h"
#include "ofGLFrameProfile.h"
#include "ofGLRenderer.h"
#include "ofMath.h"
#include "ofRtAudioSoundStream.h"
#include "ofSoundPlayer.h"
#include "ofUtils.h"

namespace {
// Written from the signal handler, hence sig_atomic_t. start never clears it, which is how a
// signal from before start survives until the first frame.
volatile std::sig_atomic_t signalled = 0;

void onTerminationSignal(int) { signalled = 1; }
} // namespace

// Forwards the core events to the app's methods; mouse events update mouseX/mouseY first.
struct ofMainLoop::AppListener {
	explicit AppListener(ofBaseApp* app) : app(app) {}
	ofBaseApp* app;

	void setup(ofEventArgs&) { app->setup(); }
	void update(ofEventArgs&) { app->update(); }
	void draw(ofEventArgs&) { app->draw(); }
	void exit(ofEventArgs&) { app->exit(); }
	void windowResized(ofResizeEventArgs& e) { app->windowResized(e.width, e.height); }
	void windowEntered(ofEntryEventArgs& e) { app->windowEntry(e.state); }
	void keyPressed(ofKeyEventArgs& e) { app->keyPressed(e.key); }
	void keyReleased(ofKeyEventArgs& e) { app->keyReleased(e.key); }
	void mouseMoved(ofMouseEventArgs& e) {
		moveTo(e);
		app->mouseMoved(app->mouseX, app->mouseY);
	}
	void mouseDragged(ofMouseEventArgs& e) {
		moveTo(e);
		app->mouseDragged(app->mouseX, app->mouseY, e.button);
	}
	void mousePressed(ofMouseEventArgs& e) {
		moveTo(e);
		app->mousePressed(app->mouseX, app->mouseY, e.button);
	}
	void mouseReleased(ofMouseEventArgs& e) {
		moveTo(e);
		app->mouseReleased(app->mouseX, app->mouseY, e.button);
	}
	void dragged(ofDragInfo& e) { app->dragEvent(e); }
	void message(ofMessage& e) { app->gotMessage(e); }

	void moveTo(const ofMouseEventArgs& e) {
		app->mouseX = static_cast<int>(e.x);
		app->mouseY = static_cast<int>(e.y);
	}

	// Lists every event with its handler once, so add and remove always pair the same set at the
	// same priority.
	template <typename Action>
	void each(Action action) {
		ofCoreEvents& ev = ofEvents();
		action(ev.setup, &AppListener::setup);
		action(ev.update, &AppListener::update);
		action(ev.draw, &AppListener::draw);
		action(ev.exit, &AppListener::exit);
		action(ev.windowResized, &AppListener::windowResized);
		action(ev.windowEntered, &AppListener::windowEntered);
		action(ev.keyPressed, &AppListener::keyPressed);
		action(ev.keyReleased, &AppListener::keyReleased);
		action(ev.mouseMoved, &AppListener::mouseMoved);
		action(ev.mouseDragged, &AppListener::mouseDragged);
		action(ev.mousePressed, &AppListener::mousePressed);
		action(ev.mouseReleased, &AppListener::mouseReleased);
		action(ev.fileDragEvent, &AppListener::dragged);
		action(ev.messageEvent, &AppListener::message);
	}
	void add() {
		each([this](auto& event, auto method) { ofAddListener(event, this, method, OF_EVENT_ORDER_APP); });
	}
	void remove() {
		each([this](auto& event, auto method) { ofRemoveListener(event, this, method, OF_EVENT_ORDER_APP); });
	}
};

ofMainLoop& ofMainLoop::instance() {
	static ofMainLoop loop;
	return loop;
}

void ofMainLoop::setWindow(ofAppGLFWWindow* w, std::shared_ptr<ofAppGLFWWindow> owned) {
	window = w;
	ownedWindow = std::move(owned);
}

void ofMainLoop::start(ofBaseApp* newApp) {
	app = newApp;
	running = true;
	exitRequested = false;
	exitStatus = 0;
	// A signal that came while the window opened is kept: setup runs, then the loop ends at once.
	firstFrame = true;
	ofResetInputState();
	listener = std::make_unique<AppListener>(app);
	listener->add();
	installSignalHandlers();

	ofSeedRandom();
	ofResetElapsedTimeCounter();
	ofSetFrameNum(0);
	ofSetLastFrameTime(0.0);
	// Seeded with the target rate, or 60 when none is set, so the smoothed average in update
	// starts from a plausible value.
	fps = ofGetTargetFrameRate() > 0 ? ofGetTargetFrameRate() : 60.0;
	ofSetCurrentFrameRate(static_cast<float>(fps));

	ofNotifySetup();
}

void ofMainLoop::runFrame(double fixedStep) {
	update(fixedStep);
	// ofExit() or a signal during update ends the loop before this frame's draw.
	if (exitRequested || signalled) {
		ofGetGLFrameProfile().endFrame();
		return;
	}
	draw();
}

void ofMainLoop::update(double fixedStep) {
	ofRtAudioSoundStream::reopenLostStreams(); // streams whose sound server went away
	ofSoundUpdate();                           // and the players' outputs
	// A fixed step skips sleeping and measuring: a step of 0.02 gives fps 50 and a last-frame time
	// of exactly 0.02.
	if (fixedStep > 0.0) {
		fps = 1.0 / fixedStep;
		ofSetLastFrameTime(fixedStep);
		ofSetCurrentFrameRate(static_cast<float>(fps));
		firstFrame = false;
		ofGetGLFrameProfile().beginFrame();
		ofNotifyUpdate();
		return;
	}

	const float target = ofGetTargetFrameRate();
	if (!firstFrame && target > 0.0f) {
		// With target 60 the period is 16666 microseconds; if 10000 have passed since the last
		// update, the thread sleeps the remaining 6666.
		const auto period = static_cast<uint64_t>(1e6 / target);
		const uint64_t since = ofGetElapsedTimeMicros() - lastUpdateMicros;
		if (since < period) std::this_thread::sleep_for(std::chrono::microseconds(period - since));
	}
	const uint64_t now = ofGetElapsedTimeMicros();
	if (firstFrame) {
		ofSetLastFrameTime(0.0);
		fpsWindowStartMicros = now;
		fpsFrames = 0;
	} else {
		ofSetLastFrameTime((now - lastUpdateMicros) / 1e6);
		++fpsFrames;
		const uint64_t elapsed = now - fpsWindowStartMicros;
		// After a full second the rate is the exact frame count over that span, and the window
		// restarts. Before that, the rate moves 1% towards the running average: with fps 50 and 30
		// frames in 0.5 s, 0.99*50 + 0.01*60 gives 50.1.
		if (elapsed >= 1000000u) {
			fps = fpsFrames * 1e6 / elapsed;
			fpsWindowStartMicros = now;
			fpsFrames = 0;
		} else if (elapsed > 0) {
			fps = 0.99 * fps + 0.01 * (fpsFrames * 1e6 / elapsed);
		}
		ofSetCurrentFrameRate(static_cast<float>(fps));
	}
	lastUpdateMicros = now;
	firstFrame = false;
	ofGetGLFrameProfile().beginFrame();
	ofNotifyUpdate();
}

void ofMainLoop::draw() {
	ofGLFrameProfile& profile = ofGetGLFrameProfile();
	profile.mark("draw");
	ofGLBeginFrame();
	ofNotifyDraw();
	ofSetFrameNum(ofGetFrameNum() + 1);
	ofGLEndFrame();
	// Before the swap, so a profiled frame ends with its own work drained.
	profile.endFrame();
	if (window) {
		window->swapBuffers();
		window->pollEvents();
	}
	// Runs after pollEvents, so the hook sees this frame's input already delivered.
	if (betweenFramesHook) betweenFramesHook();
}

// A missing window also ends the loop, so ofRunApp does not spin without one.
bool ofMainLoop::shouldEnd() const { return exitRequested || signalled || !window || window->getWindowShouldClose(); }

void ofMainLoop::requestExit(int status) {
	exitRequested = true;
	exitStatus = status;
}

int ofMainLoop::finish() {
	// A second call, or one without start, returns the last status and touches nothing.
	if (!running) return exitStatus;
	// Exit is notified before the listener is removed and before the context is marked gone, so
	// the app's exit() still runs and may use GL.
	ofNotifyExit();
	betweenFramesHook = nullptr;
	listener->remove();
	listener.reset();
	delete app;
	app = nullptr;
	// The handlers stay: a program returns from main right after this, and a signal during the
	// teardown (a second Ctrl+C, a service manager's second SIGTERM) must not kill it with 143.
	signalled = 0;
	ofGLSetContextAvailable(false);
	// close() also terminates GLFW; ownedWindow is reset only afterwards, so a window made by
	// ofSetupOpenGL(w, h, mode) is destroyed last.
	if (window) window->close();
	window = nullptr;
	ownedWindow.reset();
	running = false;
	return exitStatus;
}

void ofMainLoop::installSignalHandlers() {
	if (signalsInstalled) return;
	// The previous actions are saved so releaseSignals can restore them; the signalsInstalled
	// guard keeps a second call from overwriting them with this handler.
	struct sigaction action {};
	action.sa_handler = onTerminationSignal;
	sigemptyset(&action.sa_mask);
	sigaction(SIGINT, &action, &previousInt);
	sigaction(SIGTERM, &action, &previousTerm);
	signalsInstalled = true;
}

void ofMainLoop::releaseSignals() {
	if (!signalsInstalled) return;
	sigaction(SIGINT, &previousInt, nullptr);
	sigaction(SIGTERM, &previousTerm, nullptr);
	signalsInstalled = false;
}
