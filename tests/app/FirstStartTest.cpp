// A first start of the program as a new user has it: a fresh copy of the project's data folder, no
// saved settings, no developer mode, the album track. The show starts at once: both tuning panels
// (and with them the flock's debug views) stay hidden, the dog scene draws, and the track's first
// strong low beats bring a dog within seconds, and the terrain with it.
#include "Doggies/DogScene.h"
#include "ofApp.h"
#include "ofEvents.h"
#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofSoundClockPlayhead.h"
#include "ofTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// After the app's draw, before the buffers swap: the share of pixels in the window's lower third
// that something 3D was drawn into (the terrain under the flock; the background writes no depth).
struct LowerThirdDrawn {
	int width = 0, height = 0;
	double share = -1;
	void onDraw(ofEventArgs&) {
		std::vector<float> depth(size_t(width) * size_t(height / 3));
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, width, height / 3, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
		share = double(std::count_if(depth.begin(), depth.end(), [](float d) { return d < 1.0f; })) /
		        double(depth.size());
	}
};

} // namespace

TEST(FirstStart, ShowsTheDogSceneWithoutPanelsAndTheFirstDogWithinFiveSeconds) {
	// The program reads ../Resources from its own folder: a fresh copy of the project's data there.
	const fs::path bundle = fs::path(ofFilePath::getCurrentExeDir()).parent_path().parent_path();
	ASSERT_EQ(bundle.filename(), "app_first_start") << "runs from its own bundle, which it refreshes";
	const fs::path resources = bundle / "Resources";
	fs::remove_all(resources);
	fs::copy(fs::path(KELVORY_SOURCE_DIR) / "data", resources, fs::copy_options::recursive);
	ASSERT_TRUE(fs::exists(resources / "app_settings.xml")) << "the project ships the first start's settings";

	const fs::path config = fs::temp_directory_path() / ("kelvory-first-start-" + std::to_string(::getpid()));
	setenv("XDG_CONFIG_HOME", config.c_str(), 1);
	// The settings window would route devices: never on a sound server this test did not start.
	setenv("PULSE_SERVER", "unix:/nonexistent/kelvory-app-test", 1);
	unsetenv("USER");
	// The track plays on the frame clock: song time follows the frames, however slow they are.
	ofSoundSetPlayheadFactory([](std::shared_ptr<const ofSoundPcm> pcm) {
		return std::make_unique<ofSoundClockPlayhead>(pcm->sampleRate, [] { return ofGetElapsedTimeMicros(); });
	});

	constexpr int kWidth = 1400, kHeight = 868;
	ofTestDriver driver(1.0 / 60.0, kWidth, kHeight);
	auto* app = new ofApp();
	ASSERT_TRUE(driver.setup(app));
	// Without a display GTK can use there is no settings window to start the saved source.
	if (app->scenes.empty()) app->onInputTypeChange(InputType::AlbumTrack);
	ASSERT_EQ(app->beatDetection, &app->mp3BeatDetection);
	ASSERT_TRUE(app->songManager.isLoaded());
	ASSERT_FALSE(app->scenes.empty());
	auto* dogs = dynamic_cast<DogScene*>(app->scenes.front().get());
	ASSERT_NE(dogs, nullptr);

	// A frame at a time, until the first dog or a second past the deadline; then a few frames more,
	// in which the terrain fades in under it (the terrain shows with the low beats).
	double songTime = 0, firstDogAt = -1;
	while (firstDogAt < 0 && songTime < 6.0 && driver.runFrames(1) == 1) {
		songTime = app->songManager.getPosition() * app->songManager.duration;
		if (dogs->dogManager.getNumDogs() > 0) firstDogAt = songTime;
	}
	LowerThirdDrawn terrain{kWidth, kHeight};
	ofAddListener(ofEvents().draw, &terrain, &LowerThirdDrawn::onDraw, OF_EVENT_ORDER_AFTER_APP);
	driver.runFrames(10);
	ofRemoveListener(ofEvents().draw, &terrain, &LowerThirdDrawn::onDraw, OF_EVENT_ORDER_AFTER_APP);

	ASSERT_TRUE(app->gui);
	EXPECT_TRUE(app->gui->isHidden()) << "the scene panel";
	EXPECT_FALSE(dogs->isPanelVisible()) << "the flock's debug views";
	EXPECT_TRUE(app->mp3BeatDetection.panel.isHidden());
	EXPECT_TRUE(app->liveBeatDetection.panel.isHidden());
	EXPECT_EQ(app->activeScene(), dogs);
	EXPECT_TRUE(dogs->bActive);
	EXPECT_GT(terrain.share, 0.9) << "the terrain fills the lower third once the beats have begun";
	EXPECT_GE(firstDogAt, 0) << "no dog in the first six seconds";
	EXPECT_LE(firstDogAt, 5.0);

	driver.exit();
	ofSoundSetPlayheadFactory({});
	fs::remove_all(config);
}
