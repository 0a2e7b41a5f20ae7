#include "UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
	void SetUp() override {
		dir = fs::temp_directory_path() / ("kelvory-ud-" + std::to_string(::getpid()) + "-" +
		                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::remove_all(dir);
		fs::create_directories(dir);
		path = (dir / "kelvory" / "user-defaults.conf").string();
	}
	void TearDown() override { fs::remove_all(dir); }

	std::string readFile() const { return kelvory_test::readTextFile(path); }

	fs::path dir;
	std::string path;
};

} // namespace

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerUntilTheUserSetsAValue) {
	UserDefaults defaults(path);
	defaults.registerDefaults({{"UD_B_KV_LaunchAtStartup", false}, {"UD_WINDOW_W", 1400}});
	EXPECT_FALSE(defaults.boolForKey("UD_B_KV_LaunchAtStartup"));
	EXPECT_EQ(defaults.integerForKey("UD_WINDOW_W"), 1400);
	EXPECT_FALSE(defaults.boolForKey("unknown"));

	defaults.setBool(true, "UD_B_KV_LaunchAtStartup");
	EXPECT_TRUE(defaults.boolForKey("UD_B_KV_LaunchAtStartup"));
}

TEST_F(UserDefaultsTest, ValuesSurviveARestartButRegisteredDefaultsAreNotWritten) {
	{
		UserDefaults first(path);
		first.registerDefaults({{"UD_B_KV_UseLiveAudioInput", false}, {"UD_WINDOW_X", 10}});
		first.setBool(true, "UD_B_KV_UseLiveAudioInput");
		first.setString("two\nlines \\ here", "note");
		ASSERT_TRUE(first.synchronize());
	}
	UserDefaults second(path);
	EXPECT_TRUE(second.boolForKey("UD_B_KV_UseLiveAudioInput"));
	EXPECT_EQ(second.stringForKey("note"), "two\nlines \\ here");
	EXPECT_EQ(readFile().find("UD_WINDOW_X"), std::string::npos);
	EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(UserDefaultsTest, MalformedLinesAreSkippedAndTheRestIsKept) {
	fs::create_directories(fs::path(path).parent_path());
	std::ofstream(path) << "[defaults]\ngood=bool:true\nnoequals\n=int:3\nbad=int:12x\nnum=int:7\nodd=float:1\n";
	testing::internal::CaptureStdout();
	UserDefaults defaults(path);
	const std::string log = testing::internal::GetCapturedStdout();
	EXPECT_TRUE(defaults.boolForKey("good"));
	EXPECT_EQ(defaults.integerForKey("num"), 7);
	EXPECT_EQ(defaults.integerForKey("bad"), 0);
	EXPECT_NE(log.find("malformed line 3"), std::string::npos);
}

TEST_F(UserDefaultsTest, AnUnwritableFolderFailsTheSaveButKeepsTheValues) {
	const std::string blocker = (dir / "file").string();
	std::ofstream(blocker) << "x";
	UserDefaults defaults(blocker + "/kelvory/user-defaults.conf");
	defaults.setBool(true, "k");
	testing::internal::CaptureStdout();
	EXPECT_FALSE(defaults.synchronize());
	EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot create the folder"), std::string::npos);
	EXPECT_TRUE(defaults.boolForKey("k"));
}

TEST_F(UserDefaultsTest, StandardPathFollowsXdgConfigHome) {
	const char* old = std::getenv("XDG_CONFIG_HOME");
	const std::string saved = old ? old : "";
	setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
	EXPECT_EQ(UserDefaults::standardPath(), (dir / "kelvory" / "user-defaults.conf").string());
	setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
	EXPECT_NE(UserDefaults::standardPath().find("/.config/kelvory/user-defaults.conf"), std::string::npos);
	if (old)
		setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
	else
		unsetenv("XDG_CONFIG_HOME");
}
