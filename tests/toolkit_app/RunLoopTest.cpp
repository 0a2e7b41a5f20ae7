/*
 * Tests the app run loop in two ways: through ofTestDriver, which steps frames on a fixed
 * simulated clock, and through ofRunApp on a real GLFW window. RecordingApp writes each callback
 * and the frame number it saw into an Observed struct. The test owns that struct, so the results
 * can still be checked after the loop has deleted the app. The tests cover callback order, how the
 * clock and frame counter advance, the ways a run ends (escape, ofExit, signals), the context
 * format, the teardown order, repeated runs, the frame-rate cap and window changes. runUntil polls
 * a condition between single frames because window changes take effect later.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofGLRenderer.h"
#include "ofTestDriver.h"
#include "ofUtils.h"

namespace {

// What an app saw; it outlives the app, which the loop deletes.
struct Observed {
	// Each entry is "callback:frame", for example "update:0" for the first update, so one vector
	// captures both the order and the frame counter.
	std::vector<std::string> log;
	std::vector<int> keys;
	std::vector<std::pair<int, int>> resizes;
	// One entry is pushed per update, so the size of either vector counts the updates that ran.
	std::vector<double> lastFrameTimes;
	std::vector<uint64_t> elapsedMicros;
	// The tests expect exactly 1 here and in destroyed, so a second exit() call or a double delete
	// would show.
	int exits = 0;
	int destroyed = 0;
	bool contextAtExit = false;
	// This becomes true only if the destructor ran before exit(). The teardown test expects false.
	bool destroyedBeforeExit = false;
};

// The app passes every callback through to Observed. It never deletes itself; the driver or
// ofRunApp deletes it.
class RecordingApp : public ofBaseApp {
public:
	explicit RecordingApp(Observed& o) : seen(o) {}
	// The only place destroyed changes, so destroyed == 1 proves the loop deleted the app exactly
	// once.
	~RecordingApp() override { ++seen.destroyed; }

	void setup() override { note("setup"); }
	void update() override {
		note("update");
		seen.lastFrameTimes.push_back(ofGetLastFrameTime());
		seen.elapsedMicros.push_back(ofGetElapsedTimeMicros());
		// The hook runs after this frame's entries are recorded, so a hook that calls ofExit still
		// leaves its own update in the log.
		if (onUpdate) onUpdate();
	}
	void draw() override { note("draw"); }
	void exit() override {
		note("exit");
		++seen.exits;
		// This is read inside exit(), so it shows whether the GL context still existed while the
		// app was shutting down.
		seen.contextAtExit = ofGLIsContextAvailable();
		seen.destroyedBeforeExit = seen.destroyed > 0;
		if (onExit) onExit();
	}
	void keyPressed(int key) override { seen.keys.push_back(key); }
	void windowResized(int w, int h) override { seen.resizes.push_back({w, h}); }

	// Set these before the app is handed over, because setup and the first update follow at once.
	std::function<void()> onUpdate;
	std::function<void()> onExit;

private:
	void note(const std::string& what) { seen.log.push_back(what + ":" + std::to_string(ofGetFrameNum())); }
	// This is a reference, so the Observed object must outlive the app.
	Observed& seen;
};

// Runs frames until `done` holds (window changes need a round trip to the X server).
bool runUntil(ofTestDriver& driver, const std::function<bool()>& done, int maxFrames = 60) {
	// done is checked before each frame and once more after the last one, so at most maxFrames
	// frames run. If the condition already holds, the function returns true without running any
	// frame.
	for (int i = 0; i < maxFrames; ++i) {
		if (done()) return true;
		driver.runFrames(1);
	}
	return done();
}

// The counter reads 0 during the first update and draw and 3 at exit after three frames, so it
// advances only after draw.
TEST(RunLoop, SetupUpdateDrawOrderWithTheFrameCounterAdvancingAfterDraw) {
	Observed seen;
	ofTestDriver driver;
	// The driver takes the raw pointer. The test never deletes the app.
	ASSERT_TRUE(driver.setup(new RecordingApp(seen)));
	EXPECT_EQ(driver.runFrames(3), 3);
	// exit() returns the loop status, which is 0 when nothing called ofExit.
	EXPECT_EQ(driver.exit(), 0);
	EXPECT_EQ(seen.log, (std::vector<std::string>{"setup:0", "update:0", "draw:0", "update:1", "draw:1", "update:2",
	                                              "draw:2", "exit:3"}));
}

TEST(RunLoop, DriverAdvancesTheClockByExactlyOneFrameTimePerFrame) {
	Observed seen;
	// With 0.025 s per frame, four frames reach 100000 µs and the frame rate is 1 / 0.025 = 40.
	ofTestDriver driver(0.025);
	ASSERT_TRUE(driver.setup(new RecordingApp(seen)));
	// The simulated clock starts at zero after setup.
	EXPECT_EQ(ofGetElapsedTimeMicros(), 0u);
	std::vector<uint64_t> between;
	// The callback runs between frames and sees the same time as that frame's update, so the clock
	// moves only once per frame.
	driver.runFrames(4, [&] { between.push_back(ofGetElapsedTimeMicros()); });
	EXPECT_EQ(seen.elapsedMicros, (std::vector<uint64_t>{25000, 50000, 75000, 100000}));
	EXPECT_EQ(between, seen.elapsedMicros);
	EXPECT_EQ(seen.lastFrameTimes, (std::vector<double>{0.025, 0.025, 0.025, 0.025}));
	EXPECT_FLOAT_EQ(ofGetFrameRate(), 40.0f);
	EXPECT_EQ(ofGetFrameNum(), 4u);
	driver.exit();
}

TEST(RunLoop, EscapeEndsTheLoopAfterItsKeyEventAndExitRunsOnce) {
	Observed seen;
	ofTestDriver driver;
	ASSERT_TRUE(driver.setup(new RecordingApp(seen)));
	// The callback first sees frame 2 after two frames have run. The escape injected there stops
	// the loop, so runFrames returns 2 out of the 10 requested.
	int frames = driver.runFrames(10, [] {
		if (ofGetFrameNum() == 2) ofInjectKeyPressed(GLFW_KEY_ESCAPE);
	});
	EXPECT_EQ(frames, 2);
	EXPECT_TRUE(driver.loopEnded());
	// Ending the loop does not swallow the key: keyPressed still receives it, mapped from
	// GLFW_KEY_ESCAPE to OF_KEY_ESC.
	EXPECT_EQ(seen.keys, (std::vector<int>{OF_KEY_ESC}));
	EXPECT_EQ(driver.exit(), 0);
	EXPECT_EQ(seen.exits, 1);
	EXPECT_EQ(seen.destroyed, 1);
}

TEST(RunLoop, EscapeIsAnOrdinaryKeyWhenItDoesNotQuit) {
	Observed seen;
	ofSetEscapeQuitsApp(false);
	ofTestDriver driver;
	ASSERT_TRUE(driver.setup(new RecordingApp(seen)));
	// Escape is injected in each of the three frames, and none of them ends the loop.
	EXPECT_EQ(driver.runFrames(3, [] { ofInjectKeyPressed(GLFW_KEY_ESCAPE); }), 3);
	ofSetEscapeQuitsApp(true);
	EXPECT_EQ(seen.keys.size(), 3u);
	driver.exit();
}

TEST(RunLoop, ExitStatusEndsTheLoopBeforeThatFramesDraw) {
	Observed seen;
	ofTestDriver driver;
	auto* app = new RecordingApp(seen);
	// ofExit during update 1 ends that frame before its draw. runFrames still counts the partial
	// frame, giving 2, and exit() sees the counter at 1.
	app->onUpdate = [] {
		if (ofGetFrameNum() == 1) ofExit(3);
	};
	ASSERT_TRUE(driver.setup(app));
	EXPECT_EQ(driver.runFrames(10), 2);
	EXPECT_EQ(driver.exit(), 3);
	EXPECT_EQ(seen.log, (std::vector<std::string>{"setup:0", "update:0", "draw:0", "update:1", "exit:1"}));
}

TEST(RunLoop, ExitDuringSetupRunsNoFrame) {
	Observed seen;
	// The local subclass inherits RecordingApp's constructor and calls ofExit(5) after logging
	// setup.
	struct QuitsInSetup : RecordingApp {
		using RecordingApp::RecordingApp;
		void setup() override {
			RecordingApp::setup();
			ofExit(5);
		}
	};
	ofTestDriver driver;
	ASSERT_TRUE(driver.setup(new QuitsInSetup(seen)));
	// No frame runs, but exit() still runs and the status 5 is returned.
	EXPECT_EQ(driver.runFrames(3), 0);
	EXPECT_EQ(driver.exit(), 5);
	EXPECT_EQ(seen.log, (std::vector<std::string>{"setup:0", "exit:0"}));
}

TEST(RunLoop, WindowContextHasDepthAndMultisampling) {
	Observed seen;
	ofTestDriver driver;
	ASSERT_TRUE(driver.setup(new RecordingApp(seen)));
	EXPECT_TRUE(ofGLIsContextAvailable());
	// stencil starts at -1 so that the expectation of 0 holds only if the query actually wrote a
	// value.
	GLint depth = 0, stencil = -1, samples = 0, doubleBuffered = 0;
	glGetIntegerv(GL_DEPTH_BITS, &depth);
	glGetIntegerv(GL_STENCIL_BITS, &stencil);
	glGetIntegerv(GL_SAMPLES, &samples);
	glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
	// The expected format is 24-bit depth, no stencil buffer, 4 samples and a double buffer.
	EXPECT_EQ(depth, 24);
	EXPECT_EQ(stencil, 0);
	EXPECT_EQ(samples, 4);
	EXPECT_TRUE(doubleBuffered);
	driver.exit();
}

TEST(RunLoop, TeardownRunsExitWithTheContextThenDeletesTheAppAndTheWindow) {
	Observed seen;
	{
		ofTestDriver driver;
		ASSERT_TRUE(driver.setup(new RecordingApp(seen)));
		EXPECT_NE(ofGetAppPtr(), nullptr);
		EXPECT_NE(ofGetWindowPtr(), nullptr);
		driver.runFrames(1);
		// The driver's destructor finishes the run when the test does not.
	}
	EXPECT_EQ(seen.exits, 1);
	EXPECT_TRUE(seen.contextAtExit);
	EXPECT_FALSE(seen.destroyedBeforeExit);
	EXPECT_EQ(seen.destroyed, 1);
	// After teardown the context, the app pointer and the window pointer are all gone.
	EXPECT_FALSE(ofGLIsContextAvailable());
	EXPECT_EQ(ofGetAppPtr(), nullptr);
	EXPECT_EQ(ofGetWindowPtr(), nullptr);
}

TEST(RunLoop, SeveralRunsInOneProcess) {
	for (int run = 0; run < 3; ++run) {
		Observed seen;
		// The arguments are frame time, width and height. The width changes on each pass, to show
		// that every run builds a fresh window.
		ofTestDriver driver(1.0 / 30.0, 200 + run * 10, 100);
		ASSERT_TRUE(driver.setup(new RecordingApp(seen))) << run;
		EXPECT_EQ(ofGetWidth(), 200 + run * 10);
		EXPECT_EQ(driver.runFrames(2), 2);
		EXPECT_EQ(driver.exit(), 0);
		ASSERT_FALSE(seen.log.empty());
		EXPECT_EQ(seen.log.front(), "setup:0");
		// After two frames the counter reads 2 when exit() runs.
		EXPECT_EQ(seen.log.back(), "exit:2");
		EXPECT_EQ(seen.destroyed, 1);
	}
}

// This is the real loop on a real clock: the first frame reports a last-frame time of 0, and later
// frames report positive times.
TEST(RunLoop, RealLoopReturnsTheStatusOfOfExit) {
	Observed seen;
	ofAppGLFWWindow window;
	ofSetupOpenGL(&window, 320, 240, OF_WINDOW);
	auto* app = new RecordingApp(seen);
	app->onUpdate = [] {
		if (ofGetFrameNum() == 2) ofExit(3);
	};
	// ofRunApp returns the status passed to ofExit in update 2, and no draw follows that update.
	EXPECT_EQ(ofRunApp(app), 3);
	ASSERT_EQ(seen.log,
	          (std::vector<std::string>{"setup:0", "update:0", "draw:0", "update:1", "draw:1", "update:2", "exit:2"}));
	EXPECT_EQ(seen.lastFrameTimes.front(), 0.0);
	EXPECT_GT(seen.lastFrameTimes.back(), 0.0);
	EXPECT_TRUE(seen.contextAtExit);
	EXPECT_EQ(seen.destroyed, 1);
	// The window is on the stack, and the loop has closed it before ofRunApp returns.
	EXPECT_FALSE(window.isOpen());
}

TEST(RunLoop, RealLoopEndsOnEscapeAndOnSigint) {
	// Three ways to end the run, each triggered at frame 1. Every one must give status 0 and call
	// exit() once.
	const std::vector<std::function<void()>> enders = {
	        [] { ofInjectKeyPressed(GLFW_KEY_ESCAPE); },
	        [] { std::raise(SIGINT); },
	        [] { std::raise(SIGTERM); },
	};
	for (std::size_t i = 0; i < enders.size(); ++i) {
		Observed seen;
		ofAppGLFWWindow window;
		ofSetupOpenGL(&window, 320, 240, OF_WINDOW);
		auto* app = new RecordingApp(seen);
		auto end = enders[i];
		app->onUpdate = [end] {
			if (ofGetFrameNum() == 1) end();
		};
		EXPECT_EQ(ofRunApp(app), 0) << i;
		EXPECT_EQ(seen.exits, 1) << i;
		// Seven entries leave room for setup, exit and at most five update or draw entries, so the
		// loop must stop shortly after the trigger.
		EXPECT_LE(seen.log.size(), 7u) << i;
	}
}

// Signals while the app ends (during exit(), and after the loop while the window goes and main
// returns) change nothing: exit() runs to its end and the process ends with the loop's status.
// In a child process: before the mend, the last signal killed it.
TEST(RunLoop, SignalsWhileTheAppEndsDoNotKillTheProcess) {
	// The threadsafe style re-runs the test binary for the child instead of forking the current
	// process.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The block runs in a child process. The empty regex accepts any stderr, so only the exit code
	// 0 is checked.
	EXPECT_EXIT(
	        {
		        Observed seen;
		        ofAppGLFWWindow window;
		        ofSetupOpenGL(&window, 320, 240, OF_WINDOW);
		        auto* app = new RecordingApp(seen);
		        app->onUpdate = [] {
			        // This SIGTERM starts the ending. The later raises arrive during exit() and
			        // after ofRunApp returns.
			        if (ofGetFrameNum() == 1) std::raise(SIGTERM);
		        };
		        app->onExit = [&seen] {
			        std::raise(SIGINT);
			        std::raise(SIGTERM);
			        // This entry exists only if exit() ran past both raises, which the child's
			        // final check requires.
			        seen.log.push_back("exit ended");
		        };
		        const int status = ofRunApp(app);
		        std::raise(SIGTERM);
		        std::raise(SIGINT);
		        std::exit(status == 0 && seen.log.back() == "exit ended" && seen.destroyed == 1 ? 0 : 1);
	        },
	        ::testing::ExitedWithCode(0), "");
}

TEST(RunLoop, FrameRateCapSpacesUpdates) {
	Observed seen;
	ofAppGLFWWindow window;
	ofSetupOpenGL(&window, 160, 120, OF_WINDOW);
	// Vertical sync is turned off so that only the cap of 50 fps, 0.02 s per frame, spaces the
	// frames.
	ofSetVerticalSync(false);
	ofSetFrameRate(50);
	auto* app = new RecordingApp(seen);
	app->onUpdate = [] {
		if (ofGetFrameNum() == 5) ofExit(0);
	};
	ofRunApp(app);
	// The cap is process-wide, so it is reset here for later tests.
	ofSetFrameRate(0);
	// ofExit at frame 5 gives six updates, frames 0 to 5. The first one reports 0, so the check
	// starts at the second, with a little slack below 0.02.
	ASSERT_EQ(seen.lastFrameTimes.size(), 6u);
	for (std::size_t i = 1; i < seen.lastFrameTimes.size(); ++i) EXPECT_GE(seen.lastFrameTimes[i], 0.0195) << i;
}

TEST(RunLoop, WindowShapePositionAndFullscreen) {
	Observed seen;
	ofTestDriver driver(1.0 / 60.0, 320, 240);
	ASSERT_TRUE(driver.setup(new RecordingApp(seen)));
	EXPECT_EQ(ofGetWidth(), 320);
	EXPECT_EQ(ofGetHeight(), 240);
	// These are the screen dimensions the test expects from its display.
	EXPECT_EQ(ofGetScreenWidth(), 1920);
	EXPECT_EQ(ofGetScreenHeight(), 1080);
	EXPECT_EQ(ofGetWindowMode(), OF_WINDOW);

	ofSetWindowShape(400, 300);
	// The new size arrives only after frames have run, which is why runUntil is used. The app must
	// also have received a matching resize event.
	EXPECT_TRUE(runUntil(driver, [] { return ofGetWidth() == 400 && ofGetHeight() == 300; }));
	ASSERT_FALSE(seen.resizes.empty());
	EXPECT_EQ(seen.resizes.back(), std::make_pair(400, 300));

	ofSetWindowPosition(30, 40);
	EXPECT_TRUE(runUntil(driver, [] { return ofGetWindowPositionX() == 30 && ofGetWindowPositionY() == 40; }));

	ofSetFullscreen(true);
	// The window mode changes at once, while the size follows over later frames.
	EXPECT_EQ(ofGetWindowMode(), OF_FULLSCREEN);
	EXPECT_TRUE(runUntil(driver, [] { return ofGetWidth() == 1920 && ofGetHeight() == 1080; }));
	EXPECT_EQ(seen.resizes.back(), std::make_pair(1920, 1080));

	ofHideCursor();
	// Hiding and showing the cursor is checked by querying the GLFW window's input mode directly.
	EXPECT_EQ(glfwGetInputMode(ofGetWindowPtr()->getGLFWWindow(), GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
	ofShowCursor();
	EXPECT_EQ(glfwGetInputMode(ofGetWindowPtr()->getGLFWWindow(), GLFW_CURSOR), GLFW_CURSOR_NORMAL);

	// Leaving fullscreen must restore the earlier 400x300 size and the position 30,40.
	ofToggleFullscreen();
	EXPECT_EQ(ofGetWindowMode(), OF_WINDOW);
	EXPECT_TRUE(runUntil(driver, [] { return ofGetWidth() == 400 && ofGetHeight() == 300; }));
	EXPECT_TRUE(runUntil(driver, [] { return ofGetWindowPositionX() == 30 && ofGetWindowPositionY() == 40; }));
	driver.exit();
}

} // namespace
