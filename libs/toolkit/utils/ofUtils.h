#pragma once

#include "ofConstants.h"
#include "ofLog.h"

#include <bitset>
#include <chrono>
#include <functional>

// ---------------------------------------------------------------------------
// Elapsed time, measured from the last ofResetElapsedTimeCounter() (the run
// loop calls it just before setup()).
void ofResetElapsedTimeCounter();
float ofGetElapsedTimef();
unsigned long long ofGetElapsedTimeMillis();
unsigned long long ofGetElapsedTimeMicros();
// Replaces the clock: the function returns microseconds since the last reset.
// An empty function restores the real monotonic clock.
void ofSetElapsedTimeSource(std::function<uint64_t()> microsSinceReset);

// Frame information. The run loop writes it; tests may set it directly.
unsigned long long ofGetFrameNum();
void ofSetFrameNum(uint64_t frameNum);
float ofGetFrameRate();
void ofSetCurrentFrameRate(float fps);
double ofGetLastFrameTime();
void ofSetLastFrameTime(double seconds);
// Target frame rate; 0 means no cap.
void ofSetFrameRate(int targetRate);
float ofGetTargetFrameRate();

// Wall clock (local time). An empty function restores the real clock.
void ofSetSystemClockSource(std::function<std::chrono::system_clock::time_point()> now);
int ofGetSeconds();
int ofGetMinutes();
int ofGetHours();
unsigned int ofGetUnixTime();
unsigned long long ofGetSystemTime();
unsigned long long ofGetSystemTimeMicros();
int ofGetYear();
int ofGetMonth();
int ofGetDay();
int ofGetWeekday();
// "%Y-%m-%d-%H-%M-%S-%i" (%i = milliseconds).
std::string ofGetTimestampString();
std::string ofGetTimestampString(const std::string& timestampFormat);

void ofSleepMillis(int millis);

// ---------------------------------------------------------------------------
// Data path. The root defaults to "<executable dir>/data/"; a relative root is
// resolved against the executable's directory.
void ofSetDataPathRoot(const std::string& root);
std::string ofToDataPath(const std::string& path, bool absolute = false);
void ofEnableDataPath();
void ofDisableDataPath();

// ---------------------------------------------------------------------------
// Strings and conversions.

template <class T>
std::string ofToString(const T& value) {
	std::ostringstream out;
	out << value;
	return out.str();
}

// Fixed notation with `precision` decimals.
template <class T>
std::string ofToString(const T& value, int precision) {
	std::ostringstream out;
	out << std::fixed << std::setprecision(precision) << value;
	return out.str();
}

// Fixed notation (so floats get six decimals), right-aligned to `width`.
template <class T>
std::string ofToString(const T& value, int width, char fill) {
	std::ostringstream out;
	out << std::fixed << std::setfill(fill) << std::setw(width) << value;
	return out.str();
}

template <class T>
std::string ofToString(const T& value, int precision, int width, char fill) {
	std::ostringstream out;
	out << std::fixed << std::setfill(fill) << std::setw(width) << std::setprecision(precision) << value;
	return out.str();
}

// "{a, b, c}"
template <class T>
std::string ofToString(const std::vector<T>& values) {
	std::stringstream out;
	int n = int(values.size());
	out << "{";
	if (n > 0) {
		for (int i = 0; i < n - 1; i++) out << values[i] << ", ";
		out << values[n - 1];
	}
	out << "}";
	return out.str();
}

template <class T>
std::string ofToHex(const T& value) {
	std::ostringstream out;
	// Bytes from most to least significant.
	for (int k = int(sizeof(T)) - 1; k >= 0; k--) {
		out << std::setfill('0') << std::setw(2) << std::hex << std::uppercase
		    << int(reinterpret_cast<const unsigned char*>(&value)[k]);
	}
	return out.str();
}
template <>
std::string ofToHex(const std::string& value);
std::string ofToHex(const char* value);

int ofHexToInt(const std::string& intHexString);
char ofHexToChar(const std::string& charHexString);
float ofHexToFloat(const std::string& floatHexString);
std::string ofHexToString(const std::string& stringHexString);

int ofToInt(const std::string& intString);
char ofToChar(const std::string& charString);
float ofToFloat(const std::string& floatString);
double ofToDouble(const std::string& doubleString);
bool ofToBool(const std::string& boolString);

template <class T>
std::string ofToBinary(const T& value) {
	std::bitset<8 * sizeof(T)> bits;
	const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
	size_t bit = 0;
	for (int k = int(sizeof(T)) - 1; k >= 0; k--)
		for (int b = 7; b >= 0; b--) bits[8 * sizeof(T) - 1 - bit++] = (bytes[k] >> b) & 1;
	return bits.to_string();
}
template <>
std::string ofToBinary(const std::string& value);
std::string ofToBinary(const char* value);

int ofBinaryToInt(const std::string& value);
char ofBinaryToChar(const std::string& value);
float ofBinaryToFloat(const std::string& value);
std::string ofBinaryToString(const std::string& value);

// `delimiter` is a whole substring; an empty delimiter returns {source}.
std::vector<std::string> ofSplitString(const std::string& source, const std::string& delimiter,
                                       bool ignoreEmpty = false, bool trim = false);
std::string ofJoinString(const std::vector<std::string>& stringElements, const std::string& delimiter);
void ofStringReplace(std::string& input, const std::string& searchStr, const std::string& replaceStr);
bool ofIsStringInString(const std::string& haystack, const std::string& needle);
int ofStringTimesInString(const std::string& haystack, const std::string& needle);
std::string ofToLower(const std::string& src);
std::string ofToUpper(const std::string& src);
std::string ofVAArgsToString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string ofVAArgsToString(const char* format, va_list args);

std::string ofGetVersionInfo();
unsigned int ofGetVersionMajor();
unsigned int ofGetVersionMinor();
unsigned int ofGetVersionPatch();
ofTargetPlatform ofGetTargetPlatform();

// ---------------------------------------------------------------------------
// Container helpers.

template <class T>
void ofRandomize(std::vector<T>& values) {
	// rand()-driven like the rest of the toolkit's randomness, so ofSeedRandom applies.
	for (size_t i = values.size(); i > 1; --i) std::swap(values[i - 1], values[size_t(rand()) % i]);
}

template <class T, class BoolFunction>
void ofRemove(std::vector<T>& values, BoolFunction shouldErase) {
	values.erase(std::remove_if(values.begin(), values.end(), shouldErase), values.end());
}

template <class T>
void ofSort(std::vector<T>& values) {
	std::sort(values.begin(), values.end());
}

template <class T, class BoolFunction>
void ofSort(std::vector<T>& values, BoolFunction compare) {
	std::sort(values.begin(), values.end(), compare);
}

template <class T>
unsigned int ofFind(const std::vector<T>& values, const T& target) {
	return unsigned(std::distance(values.begin(), std::find(values.begin(), values.end(), target)));
}

template <class T>
bool ofContains(const std::vector<T>& values, const T& target) {
	return ofFind(values, target) != values.size();
}
