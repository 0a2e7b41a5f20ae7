// The program with its settings window, driven frame by frame: the menu's Ctrl keys work in the 3D
// window and never reach the scenes as letters, GTK is pumped between frames (the driver's too),
// and the user's launch and source choices are read at start and written at exit.
#include "GtkRuntime.h"
#include "MainMenuController.h"
#include "RecordingApp.h"
#include "SoundMenuViewController.h"
#include "ofMainLoop.h"
#include "ofTestDriver.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class AppMenuKeys : public testing::Test {
protected:
	void SetUp() override {
		RecordingApp::resetStatics();
		config = fs::temp_directory_path() / ("kelvory-menu-keys-" + std::to_string(::getpid()));
		fs::create_directories(config / "kelvory");
		setenv("XDG_CONFIG_HOME", config.c_str(), 1);
		setenv("PULSE_SERVER", "unix:/nonexistent/kelvory-menu-keys", 1);
		setenv("USER", "Corlanve", 1); // developer mode: every other key reaches the scene
	}
	void TearDown() override {
		unsetenv("USER");
		fs::remove_all(config);
	}

	fs::path config;
};

TEST_F(AppMenuKeys, ControlKeysRunTheMenuCommandsAndChoicesPersist) {
	std::ofstream(config / "kelvory" / "user-defaults.conf")
	        << "[defaults]\nUD_B_KV_LaunchAtStartup=bool:false\nUD_B_KV_UseLiveAudioInput=bool:true\n";
	ofTestDriver driver(1.0 / 60.0, 640, 480);
	auto* app = new RecordingApp();
	auto journal = app->journal;
	ASSERT_TRUE(driver.setup(app));
	ASSERT_TRUE(app->soundMenuViewController) << "needs GTK on the test's display";
	SoundMenuViewController& settings = *app->soundMenuViewController;
	EXPECT_TRUE(settings.isLiveAudioSelected());
	EXPECT_EQ(ofApp::inputType, 0);
	EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(settings.window()))) << "hidden unless launch-at-start-up";
	driver.runFrames(2);

	journal->clear();
	ofInjectKeyPressed(GLFW_KEY_LEFT_CONTROL, 0, GLFW_MOD_CONTROL);
	ofInjectKeyPressed(GLFW_KEY_A, 0, GLFW_MOD_CONTROL);
	driver.runFrames(2);
	EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(settings.window())));

	// GTK's pending work runs between the driver's frames, never inside update.
	static bool idleRan;
	idleRan = false;
	g_idle_add(
	        [](gpointer) -> gboolean {
		        idleRan = true;
		        return G_SOURCE_REMOVE;
	        },
	        nullptr);
	EXPECT_FALSE(idleRan);
	driver.runFrames(1);
	EXPECT_TRUE(idleRan);

	gtk_button_clicked(GTK_BUTTON(settings.view().widget("audioSourceButton", GTK_TYPE_BUTTON)));
	driver.runFrames(2);
	EXPECT_EQ(ofApp::inputType, 1);
	EXPECT_FALSE(settings.isLiveAudioSelected());
	settings.checkLaunchBox(true);

	ofInjectKeyPressed(GLFW_KEY_Q, 0, GLFW_MOD_CONTROL);
	driver.runFrames(1);
	EXPECT_TRUE(driver.loopEnded()) << "Ctrl+Q quits through the normal exit";
	for (const std::string& call : *journal) {
		EXPECT_TRUE(call.find(".keya") == std::string::npos && call.find(".keyq") == std::string::npos) << call;
	}
	EXPECT_EQ(driver.exit(), 0);

	std::ifstream saved(config / "kelvory" / "user-defaults.conf");
	const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("UD_B_KV_LaunchAtStartup=bool:true"), std::string::npos) << text;
	EXPECT_NE(text.find("UD_B_KV_UseLiveAudioInput=bool:false"), std::string::npos) << text;
}

} // namespace
