#pragma once
// Small helpers shared by the suites.

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace kelvory_test {

// One frame at 60 frames a second: the step the suites drive scenes and detectors with.
constexpr float kDt = 1 / 60.0f;

// The whole file as text ("" when it cannot be read).
inline std::string readTextFile(const std::string& path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// A moment of local time, for clocks injected into the toolkit.
inline std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute, int second,
                                                       int millis = 0) {
	std::tm tm{};
	tm.tm_year = year - 1900;
	tm.tm_mon = month - 1;
	tm.tm_mday = day;
	tm.tm_hour = hour;
	tm.tm_min = minute;
	tm.tm_sec = second;
	tm.tm_isdst = -1;
	return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(millis);
}

// How long a test waits for something that must happen: generous enough for a loaded 2-core machine
// under the sanitizers. Reaching it is a failure, never a pass.
constexpr std::chrono::seconds kDeadline{60};

// Polls until `condition` holds; false when the deadline passed first.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::steady_clock::duration deadline = kDeadline) {
	const auto end = std::chrono::steady_clock::now() + deadline;
	while (!condition()) {
		if (std::chrono::steady_clock::now() >= end) return condition();
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return true;
}

// What is written to std::cout while the guard lives (not the C library's stdout).
class CaptureStdout {
public:
	CaptureStdout() : old_(std::cout.rdbuf(out_.rdbuf())) {}
	~CaptureStdout() { std::cout.rdbuf(old_); }
	CaptureStdout(const CaptureStdout&) = delete;
	CaptureStdout& operator=(const CaptureStdout&) = delete;
	std::string text() const { return out_.str(); }

private:
	std::ostringstream out_;
	std::streambuf* old_;
};

} // namespace kelvory_test
