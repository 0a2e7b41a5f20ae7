#pragma once
// Small helpers shared by the suites.

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvory_test {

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

} // namespace kelvory_test
