// A save killed at any moment (SIGKILL: no handler, no flush) leaves either the old file or the
// new one, whole. Each round forks a child that saves generation after generation, of changing
// sizes, and kills it after a random delay; the file must then read back as one whole generation.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "UserDefaults.h"
#include "Utils.h"

namespace fs = std::filesystem;

namespace {

int entriesOf(int generation) { return 20 + (generation % 7) * 150; }

void saveAppSettings(const std::string& path, int generation) {
	kd::Utils::settings.clear();
	kd::Utils::addAppSetting("gen", generation);
	kd::Utils::addAppSetting("count", entriesOf(generation));
	for (int k = 0; k < entriesOf(generation); ++k) kd::Utils::addAppSetting("v" + std::to_string(k), generation);
	kd::Utils::saveAppSettings(path);
}

// The generation the file holds, or -1 when it is not one whole generation.
int appSettingsGeneration(const std::string& path) {
	if (!kd::Utils::loadAppSettings(path)) return -1;
	const int gen = kd::Utils::getAppSettingI("gen", -1);
	const int count = kd::Utils::getAppSettingI("count", -1);
	if (count != entriesOf(gen) || kd::Utils::settings.size() != std::size_t(count) + 2) return -1;
	for (int k = 0; k < count; ++k) {
		if (kd::Utils::getAppSettingI("v" + std::to_string(k), -1) != gen) return -1;
	}
	return gen;
}

void saveUserDefaults(const std::string& path, int generation) {
	UserDefaults defaults(path);
	defaults.setInteger(generation, "gen");
	for (int k = 0; k < entriesOf(generation); ++k) defaults.setInteger(generation, "v" + std::to_string(k));
	defaults.synchronize();
}

// Each save keeps the keys it read (older generations' extra ones too) and sets its own.
int userDefaultsGeneration(const std::string& path) {
	const std::string text = kelvory_test::readTextFile(path);
	if (text.rfind("[defaults]\n", 0) != 0 || text.back() != '\n') return -1;
	UserDefaults defaults(path);
	const int gen = defaults.integerForKey("gen");
	for (int k = 0; k < entriesOf(gen); ++k) {
		if (defaults.integerForKey("v" + std::to_string(k)) != gen) return -1;
	}
	return gen;
}

} // namespace

TEST(SaveKillTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
	struct Case {
		const char* what;
		const char* file;
		std::function<void(const std::string&, int)> save;
		std::function<int(const std::string&)> generation;
	};
	const Case cases[] = {
	        {"app settings", "app_settings.xml", saveAppSettings, appSettingsGeneration},
	        {"user defaults", "user-defaults.conf", saveUserDefaults, userDefaultsGeneration},
	};
	const fs::path dir = fs::temp_directory_path() / ("kelvory-savekill-" + std::to_string(::getpid()));
	std::mt19937 random(20261213);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		fs::remove_all(dir);
		fs::create_directories(dir);
		const std::string path = (dir / c.file).string();
		c.save(path, 1);
		int last = 1;
		for (int round = 0; round < 40; ++round) {
			const pid_t child = ::fork();
			ASSERT_GE(child, 0);
			if (child == 0) {
				for (int gen = last + 1;; ++gen) c.save(path, gen);
			}
			::usleep(std::uniform_int_distribution<unsigned>(200, 15000)(random));
			::kill(child, SIGKILL);
			int status = 0;
			::waitpid(child, &status, 0);
			const int gen = c.generation(path);
			ASSERT_GE(gen, last) << "round " << round << ": the file is not one whole generation";
			last = gen;
		}
		// The next save clears what the killed ones left beside the file.
		c.save(path, last + 1);
		EXPECT_EQ(c.generation(path), last + 1);
		std::vector<std::string> names;
		for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
		EXPECT_EQ(names, std::vector<std::string>{c.file});
	}
	fs::remove_all(dir);
}
