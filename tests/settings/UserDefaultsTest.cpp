/*
 * Checks the store behind user-defaults.conf. Registered defaults answer reads but are never
 * saved, and set values survive a reload through synchronize. Malformed lines are logged and
 * skipped, and a failed save keeps the values in memory. The standard path comes from
 * XDG_CONFIG_HOME, then HOME, then the user database. Each test gets its own temporary folder from
 * the fixture, and tests that change environment variables or the current folder put them back
 * before they end.
 */
#include "UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Joining the process id and the test name keeps each test, and each parallel run of the
		// binary, in a folder of its own, e.g.
		// kelvory-ud-<pid>-MalformedLinesAreSkippedAndTheRestIsKept.
		dir = fs::temp_directory_path() / ("kelvory-ud-" + std::to_string(::getpid()) + "-" +
		                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
		// Clears whatever an earlier run with the same pid and name left behind, so every test
		// starts from an empty folder.
		fs::remove_all(dir);
		fs::create_directories(dir);
		// Only dir exists at this point: the kelvory subfolder is left for the store to create on
		// save, or for a test to make itself as the malformed-lines test does.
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
	// A key with neither a registered default nor a set value reads as false.
	EXPECT_FALSE(defaults.boolForKey("unknown"));

	defaults.setBool(true, "UD_B_KV_LaunchAtStartup");
	EXPECT_TRUE(defaults.boolForKey("UD_B_KV_LaunchAtStartup"));
}

TEST_F(UserDefaultsTest, ValuesSurviveARestartButRegisteredDefaultsAreNotWritten) {
	{
		UserDefaults first(path);
		first.registerDefaults({{"UD_B_KV_UseLiveAudioInput", false}, {"UD_WINDOW_X", 10}});
		first.setBool(true, "UD_B_KV_UseLiveAudioInput");
		// A newline and a backslash in the value check that the file format escapes both and reads
		// them back unchanged.
		first.setString("two\nlines \\ here", "note");
		// The inner scope destroys the first store before the second one reads the same file.
		ASSERT_TRUE(first.synchronize());
	}
	UserDefaults second(path);
	EXPECT_TRUE(second.boolForKey("UD_B_KV_UseLiveAudioInput"));
	EXPECT_EQ(second.stringForKey("note"), "two\nlines \\ here");
	EXPECT_EQ(readFile().find("UD_WINDOW_X"), std::string::npos);
	// A successful save leaves no sibling file named path + ".tmp".
	EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(UserDefaultsTest, MalformedLinesAreSkippedAndTheRestIsKept) {
	fs::create_directories(fs::path(path).parent_path());
	std::ofstream(path) << "[defaults]\ngood=bool:true\nnoequals\n=int:3\nbad=int:12x\nnum=int:7\nodd=float:1\n";
	// The store reads and reports on the file in its constructor, so the capture has to wrap
	// construction.
	testing::internal::CaptureStdout();
	UserDefaults defaults(path);
	const std::string log = testing::internal::GetCapturedStdout();
	EXPECT_TRUE(defaults.boolForKey("good"));
	EXPECT_EQ(defaults.integerForKey("num"), 7);
	// "12x" is rejected as a whole, so the key reads 0 rather than 12.
	EXPECT_EQ(defaults.integerForKey("bad"), 0);
	EXPECT_NE(log.find("malformed line 3"), std::string::npos);
}

TEST_F(UserDefaultsTest, AnUnwritableFolderFailsTheSaveButKeepsTheValues) {
	const std::string blocker = (dir / "file").string();
	// A regular file named "file" sits where a folder would have to be, so creating
	// blocker/kelvory cannot succeed.
	std::ofstream(blocker) << "x";
	UserDefaults defaults(blocker + "/kelvory/user-defaults.conf");
	defaults.setBool(true, "k");
	testing::internal::CaptureStdout();
	EXPECT_FALSE(defaults.synchronize());
	EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot create the folder"), std::string::npos);
	// The failed save leaves the in-memory value in place.
	EXPECT_TRUE(defaults.boolForKey("k"));
}

TEST_F(UserDefaultsTest, StandardPathFollowsXdgConfigHome) {
	const char* old = std::getenv("XDG_CONFIG_HOME");
	// The value is copied, because setenv may invalidate the pointer getenv returned.
	const std::string saved = old ? old : "";
	setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
	EXPECT_EQ(UserDefaults::standardPath(), (dir / "kelvory" / "user-defaults.conf").string());
	// A relative XDG_CONFIG_HOME is ignored, and the path falls back to HOME/.config.
	setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
	EXPECT_NE(UserDefaults::standardPath().find("/.config/kelvory/user-defaults.conf"), std::string::npos);
	if (old)
		setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
	else
		unsetenv("XDG_CONFIG_HOME");
}

// Without HOME the home folder is the user database's; without either nothing is read or written,
// the current folder least of all, and the save says so in one line.
TEST_F(UserDefaultsTest, WithoutHomeTheUserDatabaseNamesItAndWithoutEitherNothingIsWritten) {
	const char* oldHome = std::getenv("HOME");
	const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
	const std::string savedHome = oldHome ? oldHome : "", savedXdg = oldXdg ? oldXdg : "";
	unsetenv("HOME");
	unsetenv("XDG_CONFIG_HOME");
	// The user-database check runs only when that entry names an absolute home folder.
	const passwd* entry = getpwuid(getuid());
	if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
		EXPECT_EQ(UserDefaults::standardPath(), std::string(entry->pw_dir) + "/.config/kelvory/user-defaults.conf");
	}
	setenv("HOME", "", 1); // empty is no home either: never "/.config" at the root
	// rfind with position 0 is a prefix test: the path must not start with "/.config".
	EXPECT_EQ(UserDefaults::standardPath().rfind("/.config", 0), std::string::npos);

	const fs::path cwd = fs::current_path();
	// With the current folder inside dir, any write to a relative path would land in dir, and the
	// emptiness check below would catch it.
	fs::current_path(dir);
	{
		UserDefaults none("");
		none.setBool(true, "UD_B_KV_LaunchAtStartup");
		EXPECT_TRUE(none.boolForKey("UD_B_KV_LaunchAtStartup"));
		// Catches std::cout only, which is where synchronize reports.
		kelvory_test::CaptureStdout out;
		EXPECT_FALSE(none.synchronize());
		EXPECT_EQ(out.text(),
		          "UserDefaults :: synchronize : no home folder (HOME is unset and the user database names none); "
		          "the user defaults are not written\n");
	}
	// The current folder is restored before the assertion, so a failure cannot leave later tests
	// running in dir.
	fs::current_path(cwd);
	EXPECT_TRUE(fs::is_empty(dir)) << "nothing in the current folder";

	if (oldHome)
		setenv("HOME", savedHome.c_str(), 1);
	else
		unsetenv("HOME");
	if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}
