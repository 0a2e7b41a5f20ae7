// What the bad-files suites share: a scratch folder per test, and the log a call printed.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Utils.h"

namespace kelvory_test {

// A scratch folder of its own (named by prefix and process) and empty application settings.
class ScratchFolderTest : public testing::Test {
protected:
	explicit ScratchFolderTest(const std::string& prefix)
	    : dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {}

	void SetUp() override {
		std::filesystem::remove_all(dir);
		std::filesystem::create_directories(dir);
		kd::Utils::settings.clear();
	}
	void TearDown() override {
		std::error_code ignored;
		std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ignored);
		std::filesystem::remove_all(dir, ignored);
		kd::Utils::settings.clear();
	}
	std::string at(const std::string& name) const { return (dir / name).string(); }
	static void write(const std::string& path, const std::string& text) {
		std::ofstream(path, std::ios::binary) << text;
	}

	std::filesystem::path dir;
};

// Everything the call printed, on either stream.
inline std::string logOf(const std::function<void()>& call) {
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	call();
	std::cout.flush();
	std::fflush(nullptr);
	return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}

// Lines of log holding every one of parts.
inline int linesWith(const std::string& log, const std::vector<std::string>& parts) {
	int n = 0;
	std::istringstream in(log);
	for (std::string line; std::getline(in, line);) {
		bool all = true;
		for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
		n += all;
	}
	return n;
}

} // namespace kelvory_test
