// The program whose "SoundMenuView.ui" is missing, broken or has no window: the settings controller
// still exists, so the source comes from the user defaults, the scenes run, and the exit saves the
// user's choices as they were.
#include "RecordingApp.h"
#include "SoundMenuViewController.h"
#include "ofFileUtils.h"
#include "ofTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One case: the name shown by SCOPED_TRACE, the text written as SoundMenuView.ui, and the
// live-input choice stored in the user defaults. That choice also sets the source and beat
// detector the case expects.
struct ViewCase {
	const char* name;
	const char* ui; // nullptr: no file
	bool live;
};

// Reads the whole file into one string. A file that cannot be read gives an empty string, so the
// find checks below fail and print what was read.
std::string readAll(const fs::path& path) {
	std::ifstream in(path);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

} // namespace

TEST(AppWithoutView, TheControllerStaysTheSourceComesFromTheUserDefaultsAndTheScenesRun) {
	// The resources folder sits two directories above the executable's own directory, and each
	// case below replaces all of it.
	const fs::path bundle = fs::path(ofFilePath::getCurrentExeDir()).parent_path().parent_path();
	const fs::path resources = bundle / "Resources";
	// The config folder is named after the process id so concurrent runs do not share it.
	// PULSE_SERVER names a socket that does not exist, and USER is unset so the developer mode
	// that AppMenuKeys turns on with it stays off.
	const fs::path config = fs::temp_directory_path() / ("kelvory-no-view-" + std::to_string(::getpid()));
	setenv("XDG_CONFIG_HOME", config.c_str(), 1);
	setenv("PULSE_SERVER", "unix:/nonexistent/kelvory-no-view", 1);
	unsetenv("USER");

	// The three ways the view fails: no file, XML cut off before its closing tags, and a valid
	// file whose only object is the source button, with no soundMenuWindow. The live flag differs
	// between cases so both sources are checked.
	const ViewCase cases[] = {
	        {"missing", nullptr, false},
	        {"broken", "<interface><object class=\"GtkWindow\" id=\"soundMenuWindow\">", true},
	        {"without its window",
	         "<?xml version=\"1.0\"?><interface><object class=\"GtkButton\" id=\"audioSourceButton\">"
	         "<property name=\"label\">Live Input</property></object></interface>",
	         false},
	};
	for (const ViewCase& c : cases) {
		SCOPED_TRACE(c.name);
		RecordingApp::resetStatics();
		// Each case starts from a fresh copy of the data folder. The view file is then deleted
		// and, only when the case has text, written again with it.
		fs::remove_all(resources);
		fs::copy(fs::path(KELVORY_DATA_DIR), resources, fs::copy_options::recursive);
		fs::remove(resources / "SoundMenuView.ui");
		if (c.ui) std::ofstream(resources / "SoundMenuView.ui") << c.ui;
		// Launch-at-start-up is stored as true, and the exit must write it back unchanged even
		// though no check box was ever built.
		fs::remove_all(config);
		fs::create_directories(config / "kelvory");
		std::ofstream(config / "kelvory" / "user-defaults.conf")
		        << "[defaults]\nUD_B_KV_LaunchAtStartup=bool:true\nUD_B_KV_UseLiveAudioInput=bool:"
		        << (c.live ? "true" : "false") << "\n";

		ofTestDriver driver(1.0 / 60.0, 640, 480);
		// A copy of app->journal is taken before setup so the recorded calls can still be read
		// through it after the driver exits.
		auto* app = new RecordingApp();
		auto journal = app->journal;
		ASSERT_TRUE(driver.setup(app));
		ASSERT_TRUE(app->soundMenuViewController) << "needs GTK on the test's display";
		EXPECT_EQ(app->soundMenuViewController->window(), nullptr);
		// inputType 0 is the live input and 1 the album track, and the detector in use must be the
		// one for that source.
		EXPECT_EQ(ofApp::inputType, c.live ? 0 : 1);
		EXPECT_EQ(app->beatDetection, c.live ? &app->liveBeatDetection : &app->mp3BeatDetection);
		ASSERT_FALSE(app->scenes.empty());
		// Only the three frames' calls are counted: each frame's update reaches the "dog" scene
		// once, so the count is 3.
		journal->clear();
		EXPECT_EQ(driver.runFrames(3), 3);
		EXPECT_EQ(std::count(journal->begin(), journal->end(), "dog.update"), 3);
		EXPECT_EQ(driver.exit(), 0);

		const std::string saved = readAll(config / "kelvory" / "user-defaults.conf");
		EXPECT_NE(saved.find("UD_B_KV_LaunchAtStartup=bool:true"), std::string::npos) << saved;
		EXPECT_NE(saved.find(std::string("UD_B_KV_UseLiveAudioInput=bool:") + (c.live ? "true" : "false")),
		          std::string::npos)
		        << saved;
	}
	fs::remove_all(config);
}
