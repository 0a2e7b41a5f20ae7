/*
 * Runs the whole program through a test driver on a fixed frame clock and checks what each frame
 * does: frame-time clamping, cursor hiding after idle time, mouse bookkeeping, the order of scene
 * calls, queued source changes, start-up panel placement and picture captures. Each test starts a
 * RecordingApp, whose journal records the scene calls it sees, reads ofApp's statics, and ends
 * with driver->exit, which deletes the app. SetUp resets the statics and points the config
 * variable at a per-process folder, so each start begins from the same state; TearDown removes
 * that folder and clears any fixed clock.
 */
#include "RecordingApp.h"

#include "ofTestDriver.h"
#include "ofxBulletBox.h"
#include "TestSupport.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using Journal = std::vector<std::string>;

namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 868;

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& path) {
	std::ifstream in(path, std::ios::binary);
	// The zeroed buffer means a short or missing file reads as 0 by 0 rather than as leftover
	// bytes.
	unsigned char header[24] = {};
	in.read(reinterpret_cast<char*>(header), sizeof header);
	// A PNG opens with an 8-byte signature, then the IHDR chunk's length and type, so width and
	// height are the big-endian words at 16 and 20; bytes 00 00 15 E0 give 5600, the 4 x 1400
	// width expected below.
	auto be32 = [&](int at) {
		return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
	};
	return {be32(16), be32(20)};
}

class AppFrameTest : public ::testing::Test {
protected:
	void SetUp() override {
		// ofApp's per-frame state is static and outlives each app, so every start begins from the
		// starting values again.
		RecordingApp::resetStatics();
		// Developer mode comes from the login name, so it stays off unless a test sets USER
		// itself.
		unsetenv("USER");
		config = fs::temp_directory_path() / ("kelvory-config-" + std::to_string(::getpid()));
		// XDG_CONFIG_HOME is the freedesktop base-directory variable, so configuration looked up
		// through it lands in this per-process folder.
		setenv("XDG_CONFIG_HOME", config.c_str(), 1);
		// The settings window would route devices: never on a sound server these tests did not start.
		setenv("PULSE_SERVER", "unix:/nonexistent/kelvory-app-test", 1);
	}
	void TearDown() override {
		// Drops the fixed clock CaptureTest installs, so later tests run on the driver's own.
		ofSetSystemClockSource({});
		RecordingApp::resetStatics();
		fs::remove_all(config);
	}

	// Each call makes a new driver; a null return means setup found no window, and callers turn it
	// into a fatal failure with ASSERT_TRUE.
	RecordingApp* start(double frameTime = 1.0 / 60.0) {
		driver = std::make_unique<ofTestDriver>(frameTime, kWidth, kHeight);
		app = new RecordingApp();
		if (!driver->setup(app)) {
			ADD_FAILURE() << "no window";
			return nullptr;
		}
		return app;
	}

	std::unique_ptr<ofTestDriver> driver;
	RecordingApp* app = nullptr;
	fs::path config;
};

} // namespace

TEST_F(AppFrameTest, FrameTimeIsClampedHarderDuringTheFirstSixtyFrames) {
	struct Case {
		double frameTime;
		int frames;
		float expected;
	};
	// In the first sixty frames the frame time is held between 1/120 and 1/30 s, so 0.001 rises to
	// 1/120 and 0.5 falls to 1/30; after them 0.5 is held only to 0.1, and 0.02 at frame 70 passes
	// unchanged.
	const Case cases[] = {
	        {0.001, 10, 1.0f / 120.0f},
	        {0.5, 10, 1.0f / 30.0f},
	        {0.5, 200, 0.1f},
	        {0.02, 70, 0.02f},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.frameTime);
		ASSERT_TRUE(start(c.frameTime));
		driver->runFrames(c.frames);
		EXPECT_FLOAT_EQ(ofApp::deltaTime, c.expected);
		driver->exit();
	}
}

TEST_F(AppFrameTest, TheCursorShowsForTenSecondsAfterStartAndAfterMouseActivity) {
	ASSERT_TRUE(start(0.5));
	EXPECT_TRUE(ofApp::isMouseInteracting()); // setup stamps the activity time
	driver->runFrames(1);
	EXPECT_TRUE(app->bCursorShown);

	// The pointer may rest over the new window, which counts as activity too: hiding happens on
	// the first frame 10 s after the last activity.
	const float last = ofApp::lastTimeMouseWasGoodToMe;
	// At 0.5 s per frame ten seconds are twenty frames; the 30 s bound turns a cursor that never
	// hides into a failure instead of an endless loop.
	while (app->bCursorShown && ofGetElapsedTimef() < last + 30) {
		driver->runFrames(1);
	}
	EXPECT_FALSE(app->bCursorShown);
	EXPECT_FALSE(ofApp::isMouseInteracting());
	// Exact equality follows from the 0.5 s clock steps and the strict less-than in
	// isMouseInteracting: the frame at exactly ten seconds past the stamp is the first idle one.
	EXPECT_FLOAT_EQ(ofGetElapsedTimef(), last + 10.0f);

	ofInjectMouseMoved(1, 1);
	driver->runFrames(1);
	EXPECT_TRUE(ofApp::isMouseInteracting());
	EXPECT_TRUE(app->bCursorShown);
	driver->exit();
}

TEST_F(AppFrameTest, OnlyMouseEventsStrictlyInsideTheWindowCountAsActivity) {
	ASSERT_TRUE(start());
	const struct {
		int x, y;
		bool counts;
	} cases[] = {{0, 10, false},       {kWidth, 10, false}, {10, 0, false},
	             {10, kHeight, false}, {1, 1, true},        {kWidth - 1, kHeight - 1, true},
	             {-5, 10, false}};
	for (const auto& c : cases) {
		// Resetting to the starting value before each event means any change proves that event
		// stamped activity.
		ofApp::lastTimeMouseWasGoodToMe = -70.0f;
		app->mouseMoved(c.x, c.y);
		EXPECT_EQ(ofApp::lastTimeMouseWasGoodToMe != -70.0f, c.counts) << c.x << "," << c.y;
		ofApp::lastTimeMouseWasGoodToMe = -70.0f;
		// Checked together: outside the window none of the three may stamp a time, inside at least
		// one does.
		app->mousePressed(c.x, c.y, 0);
		app->mouseReleased(c.x, c.y, 0);
		app->mouseDragged(c.x, c.y, 0);
		EXPECT_EQ(ofApp::lastTimeMouseWasGoodToMe != -70.0f, c.counts) << c.x << "," << c.y;
	}
	driver->exit();
}

TEST_F(AppFrameTest, MousePositionIsClampedToTheWindowAndThePreviousOneIsKept) {
	ASSERT_TRUE(start());
	ofInjectMouseMoved(300, 200);
	driver->runFrames(1);
	EXPECT_EQ(ofApp::mouseScreenPos, ofVec2f(300, 200));
	// Position clamping keeps the edges, unlike the activity test: (-40, 918) becomes (0, 868).
	ofInjectMouseMoved(-40, kHeight + 50);
	driver->runFrames(1);
	EXPECT_EQ(ofApp::mouseScreenPrevPos, ofVec2f(300, 200));
	EXPECT_EQ(ofApp::mouseScreenPos, ofVec2f(0, kHeight));
	driver->exit();
}

TEST_F(AppFrameTest, EveryFrameUpdatesAndDrawsAllScenesButDraws2DOnlyTheActiveOne) {
	ASSERT_TRUE(start());
	app->onInputTypeChange(InputType::AlbumTrack);
	// Drops the entries left by setup and the source switch, so only this frame's calls are
	// compared.
	app->journal->clear();
	driver->runFrames(1);
	// Every scene updates, then every scene draws, and only the active scene, the dog scene at
	// index 0, draws its 2D layer.
	EXPECT_EQ(*app->journal, (Journal{"dog.update", "head.update", "dog.draw", "head.draw", "dog.draw2D"}));
	driver->exit();
}

TEST_F(AppFrameTest, AQueuedChangeIsAppliedAfterTheScenesUpdated) {
	ASSERT_TRUE(start());
	app->onInputTypeChange(InputType::AlbumTrack);
	ofApp::onInputTypeChangeQueued(InputType::AlbumTrack);
	// Two queued changes in one frame: the second, live input, is the one applied.
	ofApp::onInputTypeChangeQueued(InputType::LiveInput);
	app->journal->clear();
	driver->runFrames(1);
	const Journal& j = *app->journal;
	ASSERT_GE(j.size(), 4u);
	EXPECT_EQ(j[0], "dog.update");
	EXPECT_EQ(j[1], "head.update");
	// create0 at index 4 shows the live scene list is built after both updates; the entries
	// between are not checked.
	EXPECT_EQ(j[4], "create0");
	EXPECT_EQ(ofApp::inputTypeQueue, -1);
	EXPECT_EQ(ofApp::inputType, 0);
	EXPECT_EQ(app->scenes.size(), 1u);
	driver->exit();
}

TEST_F(AppFrameTest, WithoutStoredSettingsBothDetectorPanelsStartAtTheTopRight) {
	// The shipped settings hide the panels: set them aside for this start, and back afterwards.
	const fs::path stored = fs::path(ofFilePath::getCurrentExeDir()) / ".." / "Resources" / "app_settings.xml";
	const fs::path aside = stored.string() + ".aside";
	std::error_code error;
	// The error_code overload keeps a missing settings file from throwing; PutBack's destructor
	// restores the file even when an ASSERT returns early.
	fs::rename(stored, aside, error);
	struct PutBack {
		fs::path from, to;
		~PutBack() {
			std::error_code e;
			if (fs::exists(from)) fs::rename(from, to, e);
		}
	} putBack{aside, stored};
	ASSERT_TRUE(start());
	for (BeatDetection* detector : {&app->liveBeatDetection, &app->mp3BeatDetection}) {
		EXPECT_FLOAT_EQ(detector->panel.getPosX(), kWidth - 310.0f);
		EXPECT_FLOAT_EQ(detector->panel.getPosY(), 10.0f);
		EXPECT_TRUE(detector->panel.isVisible());
		EXPECT_FALSE(detector->panel.isMinimized());
	}
	// The settings window chose the registered default source, the album track.
	EXPECT_EQ(app->beatDetection, &app->mp3BeatDetection);
	// Source number 1 is the album track; the live input is number 0, as the queued-change test
	// shows.
	EXPECT_EQ(ofApp::inputType, 1);
	driver->exit();
}

TEST_F(AppFrameTest, ThePhysicsDebugViewDrawsTheWorldInsideTheCameraRig) {
	setenv("USER", "Corlanve", 1);
	ASSERT_TRUE(start());
	auto box = std::make_shared<ofxBulletBox>();
	// A 2 x 2 x 2 box of mass 1 placed above the origin gives the debug view something to draw as
	// it falls.
	box->create(app->world->world, ofVec3f(0, 20, 6), 1, 2, 2, 2);
	box->add();
	ofInjectKeyPressed(GLFW_KEY_X, 'x');
	EXPECT_TRUE(app->bDrawPhysicsDebug);
	driver->runFrames(3);
	box.reset(); // leaves the world before the world goes
	// No objects left shows the box's release took it out of the world before the world is torn
	// down.
	EXPECT_EQ(app->world->world->getNumCollisionObjects(), 0);
	driver->exit();
}

TEST_F(AppFrameTest, DeveloperModeComesFromTheLoginName) {
	// Only the exact name in the expectation turns developer mode on; a change of case or a name
	// that only contains it does not.
	for (const char* user : {"xxCorlanvexx", "corlanve", "alice"}) {
		setenv("USER", user, 1);
		ASSERT_TRUE(start());
		EXPECT_EQ(app->bDevMode, std::string(user) == "xxCorlanvexx") << user;
		driver->exit();
	}
}

class CaptureTest : public AppFrameTest {
protected:
	void SetUp() override {
		AppFrameTest::SetUp();
		root = fs::temp_directory_path() / ("kelvory-capture-" + std::to_string(::getpid()));
		// Clears what an earlier run with the same process number may have left, so the existence
		// checks below see only this run's files.
		fs::remove_all(root);
		// Six levels under root, so the six parent steps in the capture folder climb back to root.
		dataDir = root / "a" / "b" / "c" / "d" / "e" / "Resources";
		fs::create_directories(dataDir);
		// A fixed clock makes the day folder and the file stamp predictable.
		ofSetSystemClockSource([] { return kelvory_test::localTime(2026, 3, 7, 18, 29, 35); });
	}
	void TearDown() override {
		fs::remove_all(root);
		AppFrameTest::TearDown();
	}

	void startInDeveloperMode() {
		setenv("USER", "Corlanve", 1);
		ASSERT_TRUE(start());
		// Set after start so captures resolve against the temporary data folder.
		ofSetDataPathRoot(dataDir.string() + "/");
	}

	fs::path root;
	fs::path dataDir;
};

TEST_F(CaptureTest, TheFolderIsNamedByMonthAndDayUnderTheDataFolder) {
	startInDeveloperMode();
	EXPECT_EQ(ofApp::captureFolder(), dataDir.string() + "/../../../../../../AppRenders/3_7/");
	driver->exit();
}

TEST_F(CaptureTest, DeveloperKeyWritesAHighAndALowPictureWithoutLinesOfItsOwn) {
	// The day folder is made non-recursively, so its parent must exist before the capture.
	fs::create_directories(root / "AppRenders");
	startInDeveloperMode();
	ofInjectKeyPressed(GLFW_KEY_S, 's');
	EXPECT_TRUE(app->bSaveHighRes);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	driver->runFrames(1);
	const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
	EXPECT_FALSE(app->bSaveHighRes);
	// A successful capture prints nothing that names the app.
	EXPECT_EQ(log.find("ofApp"), std::string::npos) << log;

	const fs::path folder = root / "AppRenders" / "3_7";
	const std::string stamp = "2026-03-07-18-29-35-000";
	ASSERT_TRUE(fs::exists(folder / (stamp + "_high.png")));
	ASSERT_TRUE(fs::exists(folder / (stamp + "_low.png")));
	// The high picture is four times the window each way, 5600 by 3472; the low one is the window
	// itself.
	EXPECT_EQ(pngSize((folder / (stamp + "_high.png")).string()), std::make_pair(4 * kWidth, 4 * kHeight));
	EXPECT_EQ(pngSize((folder / (stamp + "_low.png")).string()), std::make_pair(kWidth, kHeight));
	driver->exit();
}

TEST_F(CaptureTest, AFolderThatCannotBeMadeIsNotLookedAtAndTheFrameGoesOn) {
	startInDeveloperMode(); // no AppRenders folder: the day folder cannot be made non-recursively
	app->bSaveHighRes = true;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	driver->runFrames(1);
	const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
	EXPECT_EQ(log.find("ofApp"), std::string::npos) << log;
	EXPECT_FALSE(app->bSaveHighRes);
	// A growing journal proves the scenes keep updating after the failed capture.
	EXPECT_GE(app->journal->size(), 1u);
	const std::size_t calls = app->journal->size();
	driver->runFrames(1);
	EXPECT_GT(app->journal->size(), calls) << "the scenes run on";
	driver->exit();
}

namespace {

double residentMiB() {
	std::ifstream statm("/proc/self/statm");
	long pages = 0, resident = 0;
	// The second field of statm is the resident page count; times the page size, over 2^20, gives
	// MiB.
	statm >> pages >> resident;
	return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// What the dog scene does every frame: paint into a multisampled canvas and resolve it. Software GL
// lets go of the last multisampled frame buffer it resolved (the capture's) only at the next resolve.
struct PaintedCanvas {
	ofFbo canvas;
	void onDraw(ofEventArgs&) {
		canvas.begin();
		ofClear(255, 255, 255, 255);
		canvas.end();
		canvas.getTextureReference().draw(0, 0, 4, 4);
	}
};

} // namespace

// Four times the window with four samples is some 700 MB: the first capture makes it, later ones
// at the same window size draw into the same one, and a capture after a change of size makes it
// again at the new size and gives the old one back.
TEST_F(CaptureTest, TheFrameBufferIsKeptUntilTheWindowSizeChanges) {
	fs::create_directories(root / "AppRenders");
	startInDeveloperMode();
	PaintedCanvas scene;
	// A 64 by 64 canvas at four samples, resolved each frame like the dog scene's.
	scene.canvas.allocate(64, 64, GL_RGBA, 4);
	// Runs after the app's draw, so each frame's resolve follows any capture in it.
	ofAddListener(ofEvents().draw, &scene, &PaintedCanvas::onDraw, OF_EVENT_ORDER_AFTER_APP);
	driver->runFrames(3);
	// The baseline is taken after three frames, once the canvas has been allocated and resolved.
	const double before = residentMiB();
	auto capture = [&](const char* which) {
		app->bSaveHighRes = true;
		const auto start = std::chrono::steady_clock::now();
		driver->runFrames(1);
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		EXPECT_FALSE(app->bSaveHighRes);
		// One more frame resolves the canvas again, which lets software GL release the capture's
		// buffer before memory is read.
		driver->runFrames(1);
		std::printf("%s capture: %.2f s; resident %.1f MiB before the first, %.1f MiB now\n", which, seconds, before,
		            residentMiB());
	};
	// The fixed clock gives every capture this same name, so each capture overwrites the last.
	const fs::path high = root / "AppRenders" / "3_7" / "2026-03-07-18-29-35-000_high.png";

	capture("first");
	ASSERT_TRUE(app->highResFbo.isAllocated());
	EXPECT_EQ(pngSize(high.string()), std::make_pair(4 * kWidth, 4 * kHeight));
	{
		// A copy shares the GL objects and keeps their names taken: a new allocation gets other names.
		ofFbo first = app->highResFbo;
		capture("second");
		ASSERT_TRUE(app->highResFbo.isAllocated());
		// Equal names mean the second capture drew into the first capture's frame buffer.
		EXPECT_EQ(app->highResFbo.getFbo(), first.getFbo()) << "a second capture at the same size reallocated";
		EXPECT_EQ(app->highResFbo.getTextureReference().getTextureData().textureID,
		          first.getTextureReference().getTextureData().textureID);
	}

	constexpr int kSmallWidth = 350;
	constexpr int kSmallHeight = 217;
	ofSetWindowShape(kSmallWidth, kSmallHeight);
	// A window resize is not applied at once, so frames run until the window reports the new size.
	ASSERT_TRUE(kelvory_test::waitUntil([&] {
		driver->runFrames(1);
		return ofGetWidth() == kSmallWidth && ofGetHeight() == kSmallHeight;
	}));
	const double held = residentMiB();
	capture("resized");
	EXPECT_EQ(app->highResFbo.getWidth(), 4 * kSmallWidth);
	EXPECT_EQ(app->highResFbo.getHeight(), 4 * kSmallHeight);
	EXPECT_EQ(pngSize(high.string()), std::make_pair(4 * kSmallWidth, 4 * kSmallHeight));
	// Colour and depth-stencil at four samples, and the resolved colour.
	auto bufferMiB = [](int w, int h) { return 16.0 * w * h * (4 * 8 + 4) / 1048576.0; };
	// Resident memory must fall by the large buffer less the small one, with 64 MiB slack for
	// other allocations.
	EXPECT_LT(residentMiB(), held - bufferMiB(kWidth, kHeight) + bufferMiB(kSmallWidth, kSmallHeight) + 64.0)
	        << "the first size's frame buffer is still held";
	ofRemoveListener(ofEvents().draw, &scene, &PaintedCanvas::onDraw, OF_EVENT_ORDER_AFTER_APP);
	driver->exit();
}
