#include "ProgramLog.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <vector>

ProgramLog::~ProgramLog() {
	static std::mutex lineMutex;
	// One write of the whole line, flushed, so a crash right after still shows it.
	const std::string line = text.str() + '\n';
	std::lock_guard<std::mutex> lock(lineMutex);
	std::ostream& out = to == To::Output ? std::cout : std::cerr;
	out << line << std::flush;
}

std::string ProgramLog::format(const char* fmt, ...) {
	va_list args;
	va_start(args, fmt);
	va_list sizing;
	va_copy(sizing, args);
	const int n = std::vsnprintf(nullptr, 0, fmt, sizing);
	va_end(sizing);
	std::string result;
	if (n > 0) {
		std::vector<char> buffer(static_cast<size_t>(n) + 1);
		std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
		result.assign(buffer.data(), static_cast<size_t>(n));
	}
	va_end(args);
	return result;
}
