/*
 * Tests for kd::Utils's app settings: a static map from name to text that saveAppSettings writes
 * to an XML file and loadAppSettings reads back. Each test starts with an empty map and a
 * directory of its own under the temp directory, named with the process id, with no settings file
 * in it. TearDown removes the directory. The tests cover the saved layout, round trips of any
 * text, typed reads with defaults, duplicates and stray elements, and what a failed load leaves
 * behind.
 */
#include "Utils.h"

#include "ofMain.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class AppSettingsTest : public ::testing::Test {
protected:
	void SetUp() override {
		dir = fs::temp_directory_path() / ("kelvory-appsettings-" + std::to_string(::getpid()));
		fs::create_directories(dir);
		path = (dir / "app_settings.xml").string();
		fs::remove(path);
		// settings is static and shared by every test, so it is cleared to keep entries from
		// carrying over between tests.
		kd::Utils::settings.clear();
	}
	void TearDown() override { fs::remove_all(dir); }

	std::string readFile() const { return kelvory_test::readTextFile(path); }
	void writeFile(const std::string& text) const { std::ofstream(path) << text; }

	fs::path dir;
	std::string path;
};

} // namespace

TEST_F(AppSettingsTest, SavesTheWindowRecordThenSettingsSortedByName) {
	kd::Utils::addAppSetting("bAppPanelHidden", 1);
	kd::Utils::addAppSetting("AppPanelY", 10.0f);
	kd::Utils::addAppSetting("AppPanelX", 250.5f);
	ASSERT_TRUE(kd::Utils::saveAppSettings(path));
	const std::string text = readFile();

	// Floats are written with 20 decimals and ints as given. The names sort by byte: "AppPanelX" <
	// "AppPanelY" < "bAppPanelHidden", because 'A' (65) sorts before 'b' (98).
	const std::string expectedSettings = "<setting name=\"AppPanelX\" value=\"250.50000000000000000000\"></setting>\n"
	                                     "<setting name=\"AppPanelY\" value=\"10.00000000000000000000\"></setting>\n"
	                                     "<setting name=\"bAppPanelHidden\" value=\"1\"></setting>\n";
	// rfind from position 0 returning 0 means the file starts with the window record.
	EXPECT_EQ(text.rfind("<window x=\"", 0), 0u) << text;
	EXPECT_NE(text.find("\" width=\""), std::string::npos) << text;
	EXPECT_NE(text.find(expectedSettings), std::string::npos) << text;
}

TEST_F(AppSettingsTest, RoundTripKeepsEveryEntryAsText) {
	struct Case {
		const char* name;
		const char* text;
		int asInt;
		float asFloat;
	};
	// Text that does not parse reads as 0, not as the default -5. "250.5" reads as 250 as an int.
	const Case cases[] = {
	        {"AppPanelX", "250.5", 250, 250.5f},
	        {"bFFTPanelMin", "1", 1, 1.0f},
	        {"legacyName", "abc", 0, 0.0f},
	        {"quoted", "a\"b<c>&'d", 0, 0.0f},
	};
	for (const Case& c : cases) kd::Utils::settings[c.name] = c.text;
	ASSERT_TRUE(kd::Utils::saveAppSettings(path));

	kd::Utils::settings.clear();
	ASSERT_TRUE(kd::Utils::loadAppSettings(path));
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(kd::Utils::settings[c.name], c.text);
		EXPECT_EQ(kd::Utils::getAppSettingI(c.name, -5), c.asInt);
		EXPECT_FLOAT_EQ(kd::Utils::getAppSettingF(c.name, -5.0f), c.asFloat);
	}
	EXPECT_EQ(kd::Utils::getAppSettingI("missing", 7), 7);
	EXPECT_FLOAT_EQ(kd::Utils::getAppSettingF("missing", 1390.0f), 1390.0f);
}

TEST_F(AppSettingsTest, ALaterDuplicateWinsAndForeignElementsAreIgnored) {
	// The setting nested in foo is ignored. The setting with no name is stored under the empty
	// name. The last AppPanelX, with value 6, replaces the earlier 5.
	writeFile("<window x=\"3\" />\n<foo><setting name=\"AppPanelX\" value=\"1\" /></foo>\n"
	          "<setting name=\"AppPanelX\" value=\"5\" />\n<setting value=\"9\" />\n"
	          "<setting name=\"AppPanelX\" value=\"6\" />\n");
	ASSERT_TRUE(kd::Utils::loadAppSettings(path));
	EXPECT_EQ(kd::Utils::getAppSettingI("AppPanelX", 0), 6);
	EXPECT_EQ(kd::Utils::getAppSettingI("", 0), 9);
}

TEST_F(AppSettingsTest, BadFilesGiveDefaultsAWarningAndAreLeftAlone) {
	// The cases are a missing file, an empty file, an unclosed tag and a mismatched closing tag.
	// Each load fails, logs, empties the map and leaves the file's text as it was.
	const char* const files[] = {nullptr, "", "<setting name=\"AppPanelX\" value=\"5\"",
	                             "<setting name=\"a\" value=\"1\"></window>"};
	for (const char* content : files) {
		SCOPED_TRACE(content ? content : "(missing)");
		fs::remove(path);
		if (content) writeFile(content);
		kd::Utils::settings["stale"] = "1";
		testing::internal::CaptureStdout();
		EXPECT_FALSE(kd::Utils::loadAppSettings(path));
		const std::string log = testing::internal::GetCapturedStdout();
		EXPECT_NE(log.find("kd::Utils :: loadAppSettings : unable to load " + path), std::string::npos) << log;
		EXPECT_TRUE(kd::Utils::settings.empty());
		EXPECT_FALSE(kd::Utils::bSettingsLoadedOk);
		EXPECT_EQ(kd::Utils::getAppSettingF("FFTPanelX", 1090.0f), 1090.0f);
		if (content) {
			EXPECT_EQ(readFile(), content);
		}
	}
}
