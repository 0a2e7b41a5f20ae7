#pragma once
// The frame loop behind ofRunApp and ofTestDriver: setup, then per frame update, draw (frame
// counter += 1 right after the draw event), swap and input polling, and the teardown that runs
// exit() while the GL context still exists.

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class ofAppGLFWWindow;
class ofBaseApp;

class ofMainLoop {
public:
	static ofMainLoop& instance();

	// The window ofSetupOpenGL made current; owned only when `owned` is set.
	void setWindow(ofAppGLFWWindow* window, std::shared_ptr<ofAppGLFWWindow> owned = nullptr);
	ofAppGLFWWindow* getWindow() const { return window; }
	ofBaseApp* getApp() const { return app; }
	bool isRunning() const { return running; }

	// Takes the app, registers its methods at OF_EVENT_ORDER_APP, seeds the random generator,
	// resets the clock and frame information, then runs setup.
	void start(ofBaseApp* app);
	// One frame. With fixedStep > 0 nothing sleeps and the last-frame time is exactly fixedStep.
	void runFrame(double fixedStep = 0.0);
	// Whether the loop is over: window closing (Escape, close button), ofExit or SIGINT/SIGTERM.
	bool shouldEnd() const;
	// Exit event and app.exit() with the context current, app deleted, context marked gone,
	// window destroyed, GLFW terminated. Returns the exit status. SIGINT and SIGTERM stay caught:
	// one that comes while the app ends only sets the flag nothing reads any more.
	int finish();

	void requestExit(int status);

	// Runs after every frame's input polling (the test driver's frames too); it must not block.
	// Native windows pump their events here. Cleared when the loop finishes.
	void setBetweenFramesHook(std::function<void()> hook) { betweenFramesHook = std::move(hook); }

	// From here on SIGINT and SIGTERM end the loop after setup instead of killing the process
	// (ofSetupOpenGL calls it, so a signal while the window opens is not lost either), until the
	// process ends or releaseSignals() gives back the previous actions (a test process that goes
	// on after its app).
	void catchSignals() { installSignalHandlers(); }
	void releaseSignals();

private:
	ofMainLoop() = default;
	void update(double fixedStep);
	void draw();
	void installSignalHandlers();

	ofAppGLFWWindow* window = nullptr;
	std::shared_ptr<ofAppGLFWWindow> ownedWindow;
	ofBaseApp* app = nullptr;
	struct AppListener;
	std::unique_ptr<AppListener> listener;
	bool running = false;
	bool exitRequested = false;
	int exitStatus = 0;

	// Frame timing.
	bool firstFrame = true;
	uint64_t lastUpdateMicros = 0;
	uint64_t fpsWindowStartMicros = 0;
	uint64_t fpsFrames = 0;
	double fps = 60.0;

	struct sigaction previousInt {};
	struct sigaction previousTerm {};
	bool signalsInstalled = false;
	std::function<void()> betweenFramesHook;
};
