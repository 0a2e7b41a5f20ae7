/*
 * Provides shared utilities: elapsed and wall-clock time with replaceable sources, frame counters,
 * timestamp formatting, data-folder path resolution, and string, hex and binary conversions.
 * Elapsed time comes from a monotonic clock measured from a reset point, unless a source function
 * is installed. Wall time comes from the system clock or an installed source, and localNow splits
 * it into local calendar fields for the getters and the timestamp formatter. The data root is
 * either set by ofSetDataPathRoot or chosen on first use as the executable's data folder, and
 * ofToDataPath reads it under its own mutex. Frame values are plain atomics that callers set and
 * read.
 */
#include "ofUtils.h"
#include "ofFileUtils.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// ----- elapsed time -----

int64_t monotonicMicros() {
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	// Microseconds since an arbitrary fixed point; wall-clock adjustments do not change it.
	return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Set during static initialisation, so elapsed time counts from program start until
// ofResetElapsedTimeCounter is called.
std::atomic<int64_t> resetMicros{monotonicMicros()};
// Lets ofGetElapsedTimeMicros skip clockMutex when no source is installed.
std::atomic<bool> hasElapsedSource{false};

std::mutex& clockMutex() {
	static std::mutex m;
	return m;
}

// Both sources are guarded by clockMutex. An empty function means the real clock is used.
std::function<uint64_t()>& elapsedSource() {
	static std::function<uint64_t()> source;
	return source;
}

std::function<std::chrono::system_clock::time_point()>& wallSource() {
	static std::function<std::chrono::system_clock::time_point()> source;
	return source;
}

// ----- frame information -----

std::atomic<uint64_t> frameNum{0};
// The rate reported before any measurement.
std::atomic<float> currentFps{60.0f};
std::atomic<double> lastFrameTime{0.0};
std::atomic<int> targetFps{0};

// ----- wall clock -----

std::chrono::system_clock::time_point wallNow() {
	{
		// The source runs with clockMutex held, so it must not call anything here that takes
		// clockMutex, or the non-recursive mutex deadlocks.
		std::lock_guard<std::mutex> lock(clockMutex());
		if (wallSource()) return wallSource()();
	}
	return std::chrono::system_clock::now();
}

struct LocalTime {
	std::tm tm;
	int millis;
	int micros;
};

LocalTime localNow() {
	auto now = wallNow();
	auto sinceEpoch = now.time_since_epoch();
	auto secs = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
	// The sub-second part, which is negative for times before the epoch.
	auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch - secs).count();
	// Borrows a second: -1.5 s gives secs -1 and micros -500000, adjusted to secs -2 and micros
	// 500000.
	if (micros < 0) {
		secs -= std::chrono::seconds(1);
		micros += 1000000;
	}
	std::time_t t = std::time_t(secs.count());
	LocalTime out;
	// localtime_r fills the fields for the process's local time zone without using a shared result
	// buffer.
	localtime_r(&t, &out.tm);
	// millis runs from 0 to 999. micros is the whole sub-second part, 0 to 999999, not the
	// remainder after millis.
	out.millis = int(micros / 1000);
	out.micros = int(micros);
	return out;
}

// ----- data path -----

std::mutex& dataPathMutex() {
	static std::mutex m;
	return m;
}

std::atomic<bool> dataPathEnabled{true};
// dataRootSet, dataRootGiven and dataRootResolved are read and written only under dataPathMutex.
bool dataRootSet = false;
std::string dataRootGiven;    // as passed to ofSetDataPathRoot
std::string dataRootResolved; // absolute, with a trailing slash

// Only a leading slash counts as absolute.
bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Stops at length 1 so "/" stays "/", while "data//" becomes "data".
std::string withoutTrailingSlash(std::string path) {
	while (path.size() > 1 && path.back() == '/') path.pop_back();
	return path;
}

std::string resolveAgainstExeDir(const std::string& path) {
	if (isAbsolutePath(path)) return path;
	std::string joined = ofFilePath::getCurrentExeDir() + path;
	// For example, exe dir "/app/bin/" and path "../data/" join to "/app/bin/../data/", which
	// normalises to "/app/data/".
	std::string normal = std::filesystem::path(joined).lexically_normal().string();
	// lexically_normal keeps a trailing separator only as an empty final element.
	if (!path.empty() && path.back() == '/' && (normal.empty() || normal.back() != '/')) normal += '/';
	return normal;
}

// The caller must hold dataPathMutex. The default root is the executable's folder plus "data/",
// used unless ofSetDataPathRoot ran first.
void ensureDataRoot() {
	if (dataRootSet) return;
	dataRootGiven = ofFilePath::getCurrentExeDir() + "data/";
	dataRootResolved = dataRootGiven;
	dataRootSet = true;
}

bool hasPrefix(const std::string& s, const std::string& prefix) {
	// An empty prefix matches nothing, so an empty root never stops prefixing.
	return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}

std::string trimmed(const std::string& s) {
	size_t b = 0, e = s.size();
	while (b < e && std::isspace((unsigned char)s[b])) ++b;
	while (e > b && std::isspace((unsigned char)s[e - 1])) --e;
	return s.substr(b, e - b);
}

const char* kWeekdayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};

// pad(7, 2) gives "07" and pad(5, 2, ' ') gives " 5". Wider values are not cut: pad(123, 2) gives
// "123".
std::string pad(int value, int width, char fill = '0') {
	std::ostringstream out;
	out << std::setfill(fill) << std::setw(width) << value;
	return out.str();
}

std::string timezoneOffset(const std::tm& tm, bool iso) {
	// tm_gmtoff is seconds east of UTC. For example, -12600 gives sign '-', 3 hours and 30
	// minutes, so "-03:30" for ISO and "-0330" otherwise.
	long offset = tm.tm_gmtoff;
	char sign = offset < 0 ? '-' : '+';
	offset = offset < 0 ? -offset : offset;
	int hours = int(offset / 3600), minutes = int((offset % 3600) / 60);
	return std::string(1, sign) + pad(hours, 2) + (iso ? ":" : "") + pad(minutes, 2);
}

} // namespace

// ---------------------------------------------------------------------------
// Elapsed time

void ofResetElapsedTimeCounter() { resetMicros = monotonicMicros(); }

void ofSetElapsedTimeSource(std::function<uint64_t()> microsSinceReset) {
	std::lock_guard<std::mutex> lock(clockMutex());
	// An empty function uninstalls the source; the flag is changed under the lock together with
	// it.
	hasElapsedSource = bool(microsSinceReset);
	elapsedSource() = std::move(microsSinceReset);
}

unsigned long long ofGetElapsedTimeMicros() {
	if (hasElapsedSource) {
		std::lock_guard<std::mutex> lock(clockMutex());
		// The function itself is checked again under the lock, since it may have been cleared
		// after the flag was read.
		if (elapsedSource()) return elapsedSource()();
	}
	int64_t elapsed = monotonicMicros() - resetMicros.load();
	// Clamped to 0 in case another thread resets the counter between the clock read and the
	// reset-point load.
	return elapsed < 0 ? 0 : (unsigned long long)elapsed;
}

unsigned long long ofGetElapsedTimeMillis() { return ofGetElapsedTimeMicros() / 1000; }

float ofGetElapsedTimef() { return float(ofGetElapsedTimeMicros() / 1000000.0); }

// ---------------------------------------------------------------------------
// Frame information

unsigned long long ofGetFrameNum() { return frameNum; }
// Nothing here advances the frame count; the setters only store what the caller gives.
void ofSetFrameNum(uint64_t n) { frameNum = n; }
float ofGetFrameRate() { return currentFps; }
void ofSetCurrentFrameRate(float fps) { currentFps = fps; }
double ofGetLastFrameTime() { return lastFrameTime; }
void ofSetLastFrameTime(double seconds) { lastFrameTime = seconds; }

void ofSetFrameRate(int targetRate) {
	// A negative rate is stored as 0.
	targetFps = targetRate < 0 ? 0 : targetRate;
	// Before the first frame the reported rate starts at the target.
	if (targetRate > 0 && frameNum == 0) currentFps = float(targetRate);
}

float ofGetTargetFrameRate() { return float(targetFps.load()); }

// ---------------------------------------------------------------------------
// Wall clock

void ofSetSystemClockSource(std::function<std::chrono::system_clock::time_point()> now) {
	std::lock_guard<std::mutex> lock(clockMutex());
	wallSource() = std::move(now);
}

// Each getter samples the clock on its own, so reading hours and then minutes across a change of
// hour can mix two moments; ofGetTimestampString gives a consistent set.
int ofGetSeconds() { return localNow().tm.tm_sec; }
int ofGetMinutes() { return localNow().tm.tm_min; }
int ofGetHours() { return localNow().tm.tm_hour; }
int ofGetYear() { return localNow().tm.tm_year + 1900; }
int ofGetMonth() { return localNow().tm.tm_mon + 1; }
int ofGetDay() { return localNow().tm.tm_mday; }
// 0 is Sunday, matching the order of kWeekdayNames.
int ofGetWeekday() { return localNow().tm.tm_wday; }

unsigned int ofGetUnixTime() {
	return unsigned(std::chrono::duration_cast<std::chrono::seconds>(wallNow().time_since_epoch()).count());
}

// Despite the name, this is the monotonic clock in milliseconds, and ofSetSystemClockSource does
// not affect it.
unsigned long long ofGetSystemTime() { return (unsigned long long)(monotonicMicros() / 1000); }

unsigned long long ofGetSystemTimeMicros() { return (unsigned long long)monotonicMicros(); }

// Each field is zero-padded and dash-separated; at 09:05:03.042 the time part reads
// "09-05-03-042".
std::string ofGetTimestampString() { return ofGetTimestampString("%Y-%m-%d-%H-%M-%S-%i"); }

std::string ofGetTimestampString(const std::string& format) {
	LocalTime now = localNow();
	const std::tm& tm = now.tm;
	// Hours 0 and 12 map to 12, and 13 maps to 1.
	int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
	std::string out;
	for (size_t i = 0; i < format.size(); ++i) {
		char c = format[i];
		// A '%' as the last character is copied as is.
		if (c != '%' || i + 1 == format.size()) {
			out += c;
			continue;
		}
		char spec = format[++i];
		switch (spec) {
			case 'w':
				// The three-letter forms are the first three letters of the full names.
				out += std::string(kWeekdayNames[tm.tm_wday]).substr(0, 3);
				break;
			case 'W':
				out += kWeekdayNames[tm.tm_wday];
				break;
			case 'b':
				out += std::string(kMonthNames[tm.tm_mon]).substr(0, 3);
				break;
			case 'B':
				out += kMonthNames[tm.tm_mon];
				break;
			case 'd':
				out += pad(tm.tm_mday, 2);
				break;
			case 'e':
				out += std::to_string(tm.tm_mday);
				break;
			case 'f':
				// 'f' and 'o' pad with a space instead of a zero, so day 5 gives " 5".
				out += pad(tm.tm_mday, 2, ' ');
				break;
			case 'm':
				out += pad(tm.tm_mon + 1, 2);
				break;
			case 'n':
				out += std::to_string(tm.tm_mon + 1);
				break;
			case 'o':
				out += pad(tm.tm_mon + 1, 2, ' ');
				break;
			case 'y':
				out += pad((tm.tm_year + 1900) % 100, 2);
				break;
			case 'Y':
				out += pad(tm.tm_year + 1900, 4);
				break;
			case 'H':
				out += pad(tm.tm_hour, 2);
				break;
			case 'h':
				out += pad(hour12, 2);
				break;
			case 'a':
				out += tm.tm_hour < 12 ? "am" : "pm";
				break;
			case 'A':
				out += tm.tm_hour < 12 ? "AM" : "PM";
				break;
			case 'M':
				out += pad(tm.tm_min, 2);
				break;
			case 'S':
				out += pad(tm.tm_sec, 2);
				break;
			case 's':
				// Seconds with a six-digit fraction, e.g. "03.042517".
				out += pad(tm.tm_sec, 2) + "." + pad(now.micros, 6);
				break;
			case 'i':
				out += pad(now.millis, 3);
				break;
			case 'c':
				// Tenths of a second: 42 ms gives "0".
				out += std::to_string(now.millis / 100);
				break;
			case 'F':
				out += pad(now.micros, 6);
				break;
			case 'z':
				out += timezoneOffset(tm, true);
				break;
			case 'Z':
				out += timezoneOffset(tm, false);
				break;
			case '%':
				out += '%';
				break;
			default:
				// Unknown specifiers are kept verbatim: "%q" stays "%q".
				out += '%';
				out += spec;
				break;
		}
	}
	return out;
}

void ofSleepMillis(int millis) {
	// A zero or negative duration returns at once.
	if (millis > 0) std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

// ---------------------------------------------------------------------------
// Data path

void ofSetDataPathRoot(const std::string& root) {
	std::lock_guard<std::mutex> lock(dataPathMutex());
	dataRootGiven = root;
	dataRootResolved = resolveAgainstExeDir(root);
	// A trailing slash is ensured so ofToDataPath can append names directly.
	if (dataRootResolved.empty() || dataRootResolved.back() != '/') dataRootResolved += '/';
	dataRootSet = true;
}

void ofEnableDataPath() { dataPathEnabled = true; }
void ofDisableDataPath() { dataPathEnabled = false; }

std::string ofToDataPath(const std::string& path, bool makeAbsolute) {
	// With the data path disabled, every path passes through unchanged.
	if (!dataPathEnabled) return path;
	if (isAbsolutePath(path)) return path;

	std::string given, resolved;
	{
		std::lock_guard<std::mutex> lock(dataPathMutex());
		ensureDataRoot();
		given = dataRootGiven;
		resolved = dataRootResolved;
	}

	std::string out;
	// A path that already starts with the root (as text) is not prefixed again.
	if (hasPrefix(path, withoutTrailingSlash(given))) {
		// With root "data/", "data/img.png" is resolved against the executable's folder instead of
		// becoming "data/data/img.png".
		out = resolveAgainstExeDir(path);
	} else if (path.empty()) {
		// An empty path names the root itself, trailing slash included.
		out = resolved;
	} else {
		out = resolved + path;
	}
	// Only a result that is still relative gets the working directory in front.
	if (makeAbsolute && !isAbsolutePath(out)) out = ofFilePath::getCurrentWorkingDirectory() + out;
	return out;
}

// ---------------------------------------------------------------------------
// Strings and conversions

template <>
std::string ofToHex(const std::string& value) {
	std::ostringstream out;
	// Two uppercase hex digits per byte: bytes 0x0A and 0xFF give "0AFF".
	for (unsigned char c : value) out << std::setfill('0') << std::setw(2) << std::hex << std::uppercase << int(c);
	return out.str();
}

std::string ofToHex(const char* value) { return ofToHex(std::string(value)); }

int ofHexToInt(const std::string& intHexString) {
	int x = 0;
	std::istringstream cur(intHexString);
	// Stream extraction reads only the leading valid digits and gives 0 when none parse.
	cur >> std::hex >> x;
	return x;
}

char ofHexToChar(const std::string& charHexString) {
	int x = 0;
	std::istringstream cur(charHexString);
	cur >> std::hex >> x;
	return char(x);
}

float ofHexToFloat(const std::string& floatHexString) {
	unsigned int x = 0;
	std::istringstream cur(floatHexString);
	cur >> std::hex >> x;
	float f;
	// memcpy reinterprets the 32 bits as a float, so "3F800000" gives 1.0f.
	std::memcpy(&f, &x, sizeof(f));
	return f;
}

std::string ofHexToString(const std::string& stringHexString) {
	std::string out;
	// Two hex digits per character; an odd final digit is parsed alone.
	for (size_t i = 0; i < stringHexString.size(); i += 2) {
		out += ofHexToChar(stringHexString.substr(i, 2));
	}
	return out;
}

namespace {
// Stream extraction: the longest valid prefix, 0 when nothing parses.
template <class T>
T parseWithStream(const std::string& text) {
	T x = T();
	std::istringstream cur(text);
	cur >> x;
	return x;
}
} // namespace

int ofToInt(const std::string& intString) { return parseWithStream<int>(intString); }
char ofToChar(const std::string& charString) { return parseWithStream<char>(charString); }
float ofToFloat(const std::string& floatString) { return parseWithStream<float>(floatString); }
double ofToDouble(const std::string& doubleString) { return parseWithStream<double>(doubleString); }

bool ofToBool(const std::string& boolString) {
	std::string lower = ofToLower(boolString);
	if (lower == "true") return true;
	if (lower == "false") return false;
	// Only "true" and "false" are matched as words, in any case. Otherwise "1" and "0" parse as
	// numbers, and anything that does not parse stays false.
	return parseWithStream<bool>(boolString);
}

template <>
std::string ofToBinary(const std::string& value) {
	std::string out;
	// Eight digits per byte, most significant bit first: byte 5 gives "00000101".
	for (unsigned char c : value) out += std::bitset<8>(c).to_string();
	return out;
}

std::string ofToBinary(const char* value) { return ofToBinary(std::string(value)); }

int ofBinaryToInt(const std::string& value) {
	const int intSize = sizeof(int) * 8;
	// The std::bitset string constructor throws std::invalid_argument on any character other than
	// '0' or '1'. "1010" gives 10.
	std::bitset<intSize> binaryString(value);
	return int(binaryString.to_ulong());
}

char ofBinaryToChar(const std::string& value) {
	std::bitset<8> binaryString(value);
	return char(binaryString.to_ulong());
}

float ofBinaryToFloat(const std::string& value) {
	std::bitset<32> binaryString(value);
	unsigned int bits = unsigned(binaryString.to_ulong());
	float f;
	std::memcpy(&f, &bits, sizeof(f));
	return f;
}

std::string ofBinaryToString(const std::string& value) {
	std::string out;
	// Eight binary digits per character.
	for (size_t i = 0; i < value.size(); i += 8) out += ofBinaryToChar(value.substr(i, 8));
	return out;
}

std::vector<std::string> ofSplitString(const std::string& source, const std::string& delimiter, bool ignoreEmpty,
                                       bool trim) {
	std::vector<std::string> result;
	// An empty delimiter yields the whole source as a single element.
	if (delimiter.empty()) {
		result.push_back(source);
		return result;
	}
	size_t start = 0;
	while (true) {
		size_t end = source.find(delimiter, start);
		// "a,,b" split on "," yields "a", "" and "b"; with ignoreEmpty the empty one is dropped.
		std::string sub = source.substr(start, end == std::string::npos ? std::string::npos : end - start);
		// Trimming comes before the empty test, so a field of spaces is dropped when both flags
		// are set.
		if (trim) sub = trimmed(sub);
		if (!ignoreEmpty || !sub.empty()) result.push_back(sub);
		if (end == std::string::npos) break;
		start = end + delimiter.size();
	}
	return result;
}

std::string ofJoinString(const std::vector<std::string>& stringElements, const std::string& delimiter) {
	std::string out;
	for (size_t i = 0; i < stringElements.size(); ++i) {
		if (i) out += delimiter;
		out += stringElements[i];
	}
	return out;
}

void ofStringReplace(std::string& input, const std::string& searchStr, const std::string& replaceStr) {
	if (searchStr.empty()) return;
	size_t pos = input.find(searchStr);
	while (pos != std::string::npos) {
		input.replace(pos, searchStr.size(), replaceStr);
		// The search resumes after the inserted text, so the replacement is never rescanned:
		// replacing "a" with "aa" in "aa" yields "aaaa".
		pos = input.find(searchStr, pos + replaceStr.size());
	}
}

bool ofIsStringInString(const std::string& haystack, const std::string& needle) {
	// strstr stops at the first NUL in either string, and an empty needle is found in any
	// haystack.
	return std::strstr(haystack.c_str(), needle.c_str()) != nullptr;
}

int ofStringTimesInString(const std::string& haystack, const std::string& needle) {
	// An empty needle would never advance; it occurs zero times.
	if (needle.empty()) return 0;
	int count = 0;
	size_t pos = 0;
	// Matches do not overlap: "aa" occurs twice in "aaaa".
	while ((pos = haystack.find(needle, pos)) != std::string::npos) {
		pos += needle.size();
		++count;
	}
	return count;
}

std::string ofToLower(const std::string& src) {
	// Each byte is mapped on its own through the C library.
	std::string dst(src);
	for (char& c : dst) c = char(std::tolower((unsigned char)c));
	return dst;
}

std::string ofToUpper(const std::string& src) {
	std::string dst(src);
	for (char& c : dst) c = char(std::toupper((unsigned char)c));
	return dst;
}

std::string ofVAArgsToString(const char* format, ...) {
	va_list args;
	va_start(args, format);
	std::string out = ofVAArgsToString(format, args);
	va_end(args);
	return out;
}

std::string ofVAArgsToString(const char* format, va_list args) {
	va_list copy;
	// vsnprintf consumes the va_list it is given, so the sizing pass uses a copy and the real pass
	// uses the original.
	va_copy(copy, args);
	int n = vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	// A negative count is a formatting error, and zero means the result is empty.
	if (n <= 0) return std::string();
	// One extra byte holds the terminating NUL that vsnprintf writes; the resize then drops it.
	std::string out(size_t(n) + 1, '\0');
	vsnprintf(&out[0], out.size(), format, args);
	out.resize(size_t(n));
	return out;
}

std::string ofGetVersionInfo() {
	std::stringstream sstr;
	// The result ends with a newline from std::endl.
	sstr << OF_VERSION_MAJOR << "." << OF_VERSION_MINOR << "." << OF_VERSION_PATCH << std::endl;
	return sstr.str();
}

unsigned int ofGetVersionMajor() { return OF_VERSION_MAJOR; }
unsigned int ofGetVersionMinor() { return OF_VERSION_MINOR; }
unsigned int ofGetVersionPatch() { return OF_VERSION_PATCH; }

// 64-bit x86 and ARM builds report OF_TARGET_LINUX64, and any other architecture reports
// OF_TARGET_LINUX.
ofTargetPlatform ofGetTargetPlatform() {
#if defined(__x86_64__) || defined(__aarch64__)
	return OF_TARGET_LINUX64;
#else
	return OF_TARGET_LINUX;
#endif
}
