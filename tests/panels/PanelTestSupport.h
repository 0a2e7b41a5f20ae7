/*
 * Each test run through DataFolderTest gets a fresh folder under the system temp directory. That
 * folder becomes the openFrameworks data root, so relative setting-file names used by the panels
 * resolve inside it. Every log call goes to a RecordingChannel that tests can inspect through
 * `channel`. The file helpers resolve names against `dir`, so they only work between SetUp and
 * TearDown. TearDown hands logging back to the console before the folder is deleted.
 */
#pragma once
// Shared pieces of the panel suites: a private data folder, file helpers and a log recorder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "ofLog.h"
#include "ofUtils.h"

namespace panels_test {

struct LogLine {
	ofLogLevel level;
	std::string module;
	std::string message;
};

// Keeps every logged line in memory in arrival order, with no filtering at log time, so a test can
// check both that nothing was logged and which errors were logged.
class RecordingChannel : public ofBaseLoggerChannel {
public:
	using ofBaseLoggerChannel::log;
	void log(ofLogLevel level, const std::string& module, const std::string& message) override {
		std::lock_guard<std::mutex> lock(mutex);
		lines.push_back({level, module, message});
	}
	// Returns a copy holding only lines at OF_LOG_ERROR or above, so lower-level notices never
	// make an error check fail.
	std::vector<LogLine> errors() {
		std::lock_guard<std::mutex> lock(mutex);
		std::vector<LogLine> out;
		for (const auto& l : lines) {
			if (l.level >= OF_LOG_ERROR) out.push_back(l);
		}
		return out;
	}
	std::vector<LogLine> lines;
	std::mutex mutex;
};

// Each test gets an empty data folder and its log lines recorded.
class DataFolderTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Together with the pid, this counter gives each test in a process its own folder name.
		// The remove_all clears anything an earlier run with the same pid left behind.
		static int serial = 0;
		dir = std::filesystem::temp_directory_path() /
		      ("kelvory-panels-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
		std::filesystem::remove_all(dir);
		std::filesystem::create_directories(dir);
		// The trailing slash lets the data-path code join a plain file name straight onto the
		// folder.
		ofSetDataPathRoot(dir.string() + "/");
		channel = std::make_shared<RecordingChannel>();
		ofSetLoggerChannel(channel);
	}
	void TearDown() override {
		// Logging goes back to the console first, so nothing logged after this test lands in its
		// recorder.
		ofLogToConsole();
		std::filesystem::remove_all(dir);
	}

	std::string path(const std::string& name) const { return (dir / name).string(); }
	std::string readFile(const std::string& name) const {
		std::ifstream in(path(name), std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}
	void writeFile(const std::string& name, const std::string& text) const {
		std::ofstream(path(name), std::ios::binary) << text;
	}
	// Sorted so that comparisons with expected name lists do not depend on directory iteration
	// order.
	std::vector<std::string> filesInFolder() const {
		std::vector<std::string> names;
		for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
		std::sort(names.begin(), names.end());
		return names;
	}

	std::filesystem::path dir;
	std::shared_ptr<RecordingChannel> channel;
};

} // namespace panels_test
