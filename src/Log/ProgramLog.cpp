/*
 * Formats printf-style text into a std::string in two passes.
 */
#include "ProgramLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string ProgramLog::format(const char* fmt, ...) {
	va_list args;
	va_start(args, fmt);
	va_list sizing;
	// The sizing pass uses up its list, so it runs on a copy. A result of 0 or less leaves the
	// text empty.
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
