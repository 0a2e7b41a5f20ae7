// Large files of a real kind are read whole: a timeline of tens of thousands of events, a drawing,
// application settings or a panel file of megabytes. Only a file past the reader's bound, thousands
// of times any such file, counts as unreadable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppPhysicsWorld.h"
#include "BadFilesFixture.h"
#include "SongManager.h"
#include "TestSupport.h"
#include "UserDefaults.h"
#include "Utils.h"
#include "WordSmith.h"
#include "ofParameterGroup.h"
#include "ofVec3f.h"
#include "ofxBulletWorldRigid.h"
#include "ofxControlPanel.h"
#include "ofxXmlSettings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kTwoMB = 2000000;

class LargeFiles : public kelvory_test::ScratchFolderTest {
protected:
	LargeFiles() : ScratchFolderTest("kelvory-largefiles-") {}
};

using kelvory_test::linesWith;
using kelvory_test::logOf;

} // namespace

// 45,000 events in 4.5 MB: the first 5000, in file order, with the one line of the bound.
TEST_F(LargeFiles, ATimelineOf45000EventsGivesItsFirst5000WithOneLine) {
	const std::string path = at("events.xml");
	{
		std::ofstream out(path);
		char line[160];
		for (int i = 0; i < 45000; ++i) {
			std::snprintf(line, sizeof(line),
			              "<event type=\"lyric\" min=\"0\" sec=\"%d.5\" label=\"ember\" x=\"0.25\" y=\"1.5\" "
			              "z=\"-2\"><value>w%05d</value></event>\n",
			              i % 200, i);
			out << line;
		}
	}
	ASSERT_GE(fs::file_size(path), 4500000u);

	SongManager songs;
	const std::string log = logOf([&] { songs.load(path); });
	ASSERT_EQ(songs.events.size(), std::size_t(SongManager::kMaxEvents));
	EXPECT_EQ(songs.events.front().text, "w00000");
	EXPECT_EQ(songs.events.back().text, "w04999");
	EXPECT_FLOAT_EQ(songs.events.back().time, 4999 % 200 + 0.5f);
	EXPECT_EQ(songs.events.back().label, "ember");
	EXPECT_EQ(linesWith(log, {path, "holds 45000 events", "read the first 5000", "left out 40000"}), 1) << log;
	EXPECT_EQ(linesWith(log, {"SongManager"}), 1) << log;
}

// A drawing of 2 MB: every group with its rectangles, and a word of it builds its boxes.
TEST_F(LargeFiles, ADrawingOf2MBGivesItsWords) {
	const std::string path = at("words.svg");
	const int groups = 2000, rects = 20;
	{
		std::ofstream out(path);
		out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
		char line[160];
		for (int g = 0; g < groups; ++g) {
			out << "<g id=\"word" << g << "\">\n";
			for (int r = 0; r < rects; ++r) {
				std::snprintf(line, sizeof(line),
				              "<rect x=\"%d\" y=\"%d\" width=\"8.5\" height=\"12.25\" fill=\"#e8a060\"/>\n", r * 10, g);
				out << line;
			}
			out << "</g>\n";
		}
		out << "</svg>\n";
	}
	ASSERT_GE(fs::file_size(path), kTwoMB);

	auto world = AppPhysicsWorld::create();
	WordSmith smith;
	smith.setup(world);
	smith.load(path);
	ASSERT_EQ(smith.getWords().size(), std::size_t(groups));
	const WordSmith::Word& last = smith.getWords().back();
	EXPECT_EQ(last.id, "word1999");
	ASSERT_EQ(last.rects.size(), std::size_t(rects));
	EXPECT_FLOAT_EQ(last.rects.back().x, 190);
	EXPECT_FLOAT_EQ(last.rects.back().y, 1999);
	EXPECT_FLOAT_EQ(last.rects.back().height, 12.25f);

	logOf([&] { smith.addWord("word1999", "last", ofVec3f(0, 1, 0), 0.018f); });
	EXPECT_EQ(smith.boxes.size(), std::size_t(rects));
	smith.boxes.clear();
}

// Application settings of 2 MB are read, and the exit writes them back without setting them aside.
TEST_F(LargeFiles, ApplicationSettingsOf2MBAreReadAndWrittenBack) {
	const std::string path = at("app_settings.xml");
	const int legacy = 20000;
	{
		std::ofstream out(path);
		out << "<window x=\"10\" y=\"10\" width=\"1400\" height=\"868\"></window>\n";
		for (int i = 0; i < legacy; ++i) {
			out << "<setting name=\"legacy" << i << "\" value=\"" << std::string(60, char('a' + i % 26))
			    << "\"></setting>\n";
		}
		out << "<setting name=\"AppPanelX\" value=\"250.5\"></setting>\n";
	}
	ASSERT_GE(fs::file_size(path), kTwoMB);

	std::string log = logOf([&] { EXPECT_TRUE(kd::Utils::loadAppSettings(path)); });
	EXPECT_EQ(log.find("unable to load"), std::string::npos) << log;
	EXPECT_EQ(kd::Utils::settings.size(), std::size_t(legacy + 1));
	EXPECT_FLOAT_EQ(kd::Utils::getAppSettingF("AppPanelX", 10), 250.5f);

	kd::Utils::addAppSetting("FFTPanelX", 20);
	log = logOf([&] { EXPECT_TRUE(kd::Utils::saveAppSettings(path)); });
	EXPECT_EQ(log, "");
	EXPECT_FALSE(fs::exists(path + ".unreadable"));
	const std::string written = kelvory_test::readTextFile(path);
	EXPECT_NE(written.find("<setting name=\"legacy19999\" value=\"" + std::string(60, char('a' + 19999 % 26))),
	          std::string::npos);
	EXPECT_NE(written.find("<setting name=\"FFTPanelX\" value=\"20\""), std::string::npos);
}

// A panel file of 2 MB, mostly elements of no entry: the panel's values are read, without a word.
TEST_F(LargeFiles, APanelFileOf2MBIsRead) {
	const std::string path = at("settings.xml");
	{
		std::ofstream out(path);
		out << "<Notes>\n";
		for (int i = 0; i < 40000; ++i) out << "<note><val_0>" << std::string(40, 'n') << "</val_0></note>\n";
		out << "</Notes>\n<Dog>\n<Flock_Radius>\n<val_0>3.5</val_0>\n</Flock_Radius>\n</Dog>\n"
		    << "<gain><val_0>0.75</val_0></gain>\n";
	}
	ASSERT_GE(fs::file_size(path), kTwoMB);

	ofParameterGroup dog;
	dog.setName("Dog");
	ofParameter<float> radius("Flock Radius", 1, 0, 10);
	dog.add(radius);
	ofParameter<float> gain("gain", 0.3f, 0, 1);
	ofxControlPanel panel;
	panel.setup("Dogs Settings", 10, 10, 300, 420, true, false);
	panel.addGroup(dog);
	panel.addSlider(gain);
	EXPECT_EQ(logOf([&] { panel.loadSettings(path); }), "");
	EXPECT_FLOAT_EQ(radius.get(), 3.5f);
	EXPECT_FLOAT_EQ(gain.get(), 0.75f);
}

// User defaults of 2 MB: the two choices are read, and the exit writes the new ones over the file,
// keeping its other keys and setting nothing aside.
TEST_F(LargeFiles, UserDefaultsOf2MBAreReadAndWrittenBack) {
	const std::string path = at("kelvory/user-defaults.conf");
	const int others = 30000;
	fs::create_directories(dir / "kelvory");
	{
		std::ofstream out(path);
		out << "[defaults]\nUD_B_KV_UseLiveAudioInput=bool:true\nUD_B_KV_LaunchAtStartup=bool:true\n";
		for (int i = 0; i < others; ++i) out << "other" << i << "=string:" << std::string(60, 'o') << "\n";
	}
	ASSERT_GE(fs::file_size(path), kTwoMB);

	std::string log = logOf([&] {
		UserDefaults defaults(path);
		EXPECT_TRUE(defaults.boolForKey("UD_B_KV_UseLiveAudioInput"));
		EXPECT_TRUE(defaults.boolForKey("UD_B_KV_LaunchAtStartup"));
		EXPECT_EQ(defaults.stringForKey("other29999"), std::string(60, 'o'));
		defaults.setBool(false, "UD_B_KV_LaunchAtStartup");
		EXPECT_TRUE(defaults.synchronize());
	});
	EXPECT_EQ(log, "");
	EXPECT_FALSE(fs::exists(path + ".unreadable"));

	UserDefaults again(path);
	EXPECT_TRUE(again.boolForKey("UD_B_KV_UseLiveAudioInput"));
	EXPECT_FALSE(again.boolForKey("UD_B_KV_LaunchAtStartup"));
	EXPECT_EQ(again.stringForKey("other0"), std::string(60, 'o'));
}
