#pragma once
// A log channel that keeps every line, for suites whose sound threads log while the test reads.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "ofLog.h"

class LogLines : public ofBaseLoggerChannel {
public:
	void log(ofLogLevel, const std::string& module, const std::string& message) override {
		std::lock_guard<std::mutex> lock(mutex);
		lines.push_back(module + ": " + message);
	}
	int count(const std::string& text) {
		std::lock_guard<std::mutex> lock(mutex);
		int n = 0;
		for (const auto& l : lines) n += l.find(text) != std::string::npos;
		return n;
	}
	std::size_t size() {
		std::lock_guard<std::mutex> lock(mutex);
		return lines.size();
	}
	std::string all() {
		std::lock_guard<std::mutex> lock(mutex);
		std::string s;
		for (const auto& l : lines) s += l + "\n";
		return s;
	}

private:
	std::mutex mutex;
	std::vector<std::string> lines;
};
