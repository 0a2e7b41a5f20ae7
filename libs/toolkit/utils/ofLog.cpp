/*
 * Implements the logging front end and its output channels: a level check, one shared channel, and
 * formatting into "[level] module: message" lines. Process-wide state lives in atomics and
 * function-local statics in the anonymous namespace, and stateMutex guards the per-module map and
 * the channel pointer. An ofLog object logs in one of two ways: the message and printf
 * constructors log at once, while the stream constructors collect text and log it from the
 * destructor. Both routes meet in _log, which filters by level and passes the text to the current
 * channel. The console channel picks its stream by level, and the file channel serialises its
 * writes with its own mutex.
 */
#include "ofLog.h"

#include "ofConsoleLine.h"
#include "ofUtils.h"

#include <atomic>

namespace {

// Global threshold, kept as an atomic so it can be read and set without taking stateMutex.
std::atomic<int> globalLevel{OF_LOG_NOTICE};
// Each ofLog constructor reads this once into its padding, so a change affects only objects
// constructed later.
std::atomic<bool> autoSpace{false};

// Function-local statics are built on first call, so code that logs during other static
// initialisation still finds them constructed.
std::mutex& stateMutex() {
	static std::mutex m;
	return m;
}

// Per-module thresholds. They are read and written only under stateMutex.
std::map<std::string, ofLogLevel>& moduleLevels() {
	static std::map<std::string, ofLogLevel> levels;
	return levels;
}

// Starts as a console channel. It may be set to null, and _log then drops every message.
std::shared_ptr<ofBaseLoggerChannel>& channelSlot() {
	static std::shared_ptr<ofBaseLoggerChannel> channel = std::make_shared<ofConsoleLoggerChannel>();
	return channel;
}

// Example: WARNING, module "net", message "down" gives "[warning] net: down". With an empty module
// the "module: " part is left out, and the padded names keep the bracketed tag seven characters
// wide.
std::string formatLine(ofLogLevel level, const std::string& module, const std::string& message) {
	std::string line = "[" + ofGetLogLevelName(level, true) + "] ";
	if (!module.empty()) line += module + ": ";
	line += message;
	return line;
}

} // namespace

void ofSetLogLevel(ofLogLevel level) { globalLevel = level; }

void ofSetLogLevel(std::string module, ofLogLevel level) {
	std::lock_guard<std::mutex> lock(stateMutex());
	// Inserts or overwrites the entry. An empty module name is a key like any other, so setting it
	// changes the threshold for messages logged without a module.
	moduleLevels()[module] = level;
}

ofLogLevel ofGetLogLevel() { return ofLogLevel(globalLevel.load()); }

ofLogLevel ofGetLogLevel(std::string module) {
	std::lock_guard<std::mutex> lock(stateMutex());
	auto it = moduleLevels().find(module);
	// A module with no entry follows the global threshold as it is at call time, so later global
	// changes still reach it.
	if (it == moduleLevels().end()) return ofLogLevel(globalLevel.load());
	return it->second;
}

std::string ofGetLogLevelName(ofLogLevel level, bool pad) {
	switch (level) {
		case OF_LOG_VERBOSE:
			return "verbose";
		case OF_LOG_NOTICE:
			return pad ? "notice " : "notice";
		case OF_LOG_WARNING:
			return "warning";
		case OF_LOG_ERROR:
			return pad ? " error " : "error";
		case OF_LOG_FATAL_ERROR:
			return pad ? " fatal " : "fatal";
		case OF_LOG_SILENT:
			return pad ? "silent " : "silent";
	}
	// Reached only for values outside the enum, which get an empty name.
	return "";
}

void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> loggerChannel) {
	std::lock_guard<std::mutex> lock(stateMutex());
	// The previous channel is released here, unless a caller of ofGetLoggerChannel still holds a
	// copy; that copy keeps it alive until the log call returns.
	channelSlot() = std::move(loggerChannel);
}

std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel() {
	std::lock_guard<std::mutex> lock(stateMutex());
	// Returns a copy so the caller can keep using the channel after the lock is released.
	return channelSlot();
}

void ofLogToFile(const std::string& path, bool append) {
	// setFile resolves the path through ofToDataPath. If the file cannot be opened, the channel is
	// still installed and writes nothing.
	ofSetLoggerChannel(std::make_shared<ofFileLoggerChannel>(path, append));
}

void ofLogToConsole() { ofSetLoggerChannel(std::make_shared<ofConsoleLoggerChannel>()); }

// ---------------------------------------------------------------------------

ofLog::ofLog() : level(OF_LOG_NOTICE), bPrinted(false), padding(autoSpace ? " " : "") {}

// padding is captured here. The message-taking constructors leave it empty because they never
// stream.
ofLog::ofLog(ofLogLevel _level) : level(_level), bPrinted(false), padding(autoSpace ? " " : "") {}

// bPrinted is true, so the destructor skips its own log call and the message is not printed twice.
ofLog::ofLog(ofLogLevel _level, const std::string& msg) : level(_level), bPrinted(true) { _log(level, "", msg); }

ofLog::ofLog(ofLogLevel _level, const char* format, ...) : level(_level), bPrinted(true) {
	// A message that the level filter drops skips the formatting cost entirely.
	if (!checkLog(level, "")) return;
	va_list args;
	va_start(args, format);
	std::string msg = ofVAArgsToString(format, args);
	va_end(args);
	_log(level, "", msg);
}

// A temporary such as ofLog() << "a" is destroyed at the end of its full expression, and that is
// when the streamed text is emitted.
ofLog::~ofLog() {
	if (!bPrinted) _log(level, module, message.str());
}

void ofLog::setAutoSpace(bool space) { autoSpace = space; }

void ofLog::setChannel(std::shared_ptr<ofBaseLoggerChannel> channel) { ofSetLoggerChannel(std::move(channel)); }

std::shared_ptr<ofBaseLoggerChannel> ofLog::getChannel() { return ofGetLoggerChannel(); }

// Levels compare as enum ordinals. With threshold WARNING, NOTICE is dropped and ERROR passes.
bool ofLog::checkLog(ofLogLevel lvl, const std::string& mod) { return lvl >= ofGetLogLevel(mod); }

void ofLog::_log(ofLogLevel lvl, const std::string& mod, const std::string& msg) {
	// The stream and plain-message routes reach this point unchecked, so the level filter runs
	// here for them.
	if (!checkLog(lvl, mod)) return;
	// The channel is called after stateMutex is released, so a slow channel does not hold up level
	// or channel changes on other threads.
	std::shared_ptr<ofBaseLoggerChannel> channel = ofGetLoggerChannel();
	if (channel) channel->log(lvl, mod, msg);
}

// Each body runs after ofLog's default constructor has set NOTICE, bPrinted false and padding. The
// stream form then changes only level and module, so the destructor prints; the two message forms
// set bPrinted so nothing prints twice.
#define OF_LOG_SUBCLASS(Name, Level)                                                                                   \
	Name::Name(const std::string& _module) {                                                                           \
		level = Level;                                                                                                 \
		module = _module;                                                                                              \
	}                                                                                                                  \
	Name::Name(const std::string& _module, const std::string& msg) {                                                   \
		level = Level;                                                                                                 \
		bPrinted = true;                                                                                               \
		_log(Level, _module, msg);                                                                                     \
	}                                                                                                                  \
	Name::Name(const std::string& _module, const char* format, ...) {                                                  \
		level = Level;                                                                                                 \
		bPrinted = true;                                                                                               \
		if (!checkLog(Level, _module)) return;                                                                         \
		va_list args;                                                                                                  \
		va_start(args, format);                                                                                        \
		std::string msg = ofVAArgsToString(format, args);                                                              \
		va_end(args);                                                                                                  \
		_log(Level, _module, msg);                                                                                     \
	}

OF_LOG_SUBCLASS(ofLogVerbose, OF_LOG_VERBOSE)
OF_LOG_SUBCLASS(ofLogNotice, OF_LOG_NOTICE)
OF_LOG_SUBCLASS(ofLogWarning, OF_LOG_WARNING)
OF_LOG_SUBCLASS(ofLogError, OF_LOG_ERROR)
OF_LOG_SUBCLASS(ofLogFatalError, OF_LOG_FATAL_ERROR)

#undef OF_LOG_SUBCLASS

// ---------------------------------------------------------------------------

void ofBaseLoggerChannel::log(ofLogLevel level, const std::string& module, const char* format, ...) {
	// Packs the variadic arguments into a va_list for the overload below.
	va_list args;
	va_start(args, format);
	log(level, module, format, args);
	va_end(args);
}

void ofBaseLoggerChannel::log(ofLogLevel level, const std::string& module, const char* format, va_list args) {
	// Subclasses override only the string overload, and both formatting overloads end up there.
	log(level, module, ofVAArgsToString(format, args));
}

void ofConsoleLoggerChannel::log(ofLogLevel level, const std::string& module, const std::string& message) {
	// ERROR, FATAL and SILENT (ordinal 3 and up) go to the error stream; VERBOSE, NOTICE and
	// WARNING go to standard output.
	ofConsoleLine::write(level < OF_LOG_ERROR ? ofConsoleLine::To::Output : ofConsoleLine::To::Error,
	                     formatLine(level, module, message));
}

ofFileLoggerChannel::ofFileLoggerChannel() {}

ofFileLoggerChannel::ofFileLoggerChannel(const std::string& path, bool append) { setFile(path, append); }

ofFileLoggerChannel::~ofFileLoggerChannel() { close(); }

// Holding the channel mutex means no log call writes while the stream is being swapped.
void ofFileLoggerChannel::setFile(const std::string& path, bool append) {
	std::lock_guard<std::mutex> lock(mutex);
	if (file.is_open()) file.close();
	// A relative path lands under the data folder, and the result is made absolute.
	std::string full = ofToDataPath(path, true);
	// Without ios::app an existing file is truncated.
	file.open(full.c_str(), append ? std::ios::app : std::ios::out);
	if (!file.is_open()) {
		// Written straight to std::cerr, not through ofLog, because ofLog could reach this same
		// channel, whose non-recursive mutex is held here.
		std::cerr << formatLine(OF_LOG_ERROR, "ofFileLoggerChannel", "couldn't open log file \"" + full + "\"")
		          << std::endl;
		return;
	}
	// Two blank lines and a timestamped rule separate this run's entries from earlier ones when
	// appending.
	file << std::endl;
	file << std::endl;
	file << "--------------------------------------- " << ofGetTimestampString() << std::endl;
}

void ofFileLoggerChannel::close() {
	std::lock_guard<std::mutex> lock(mutex);
	if (file.is_open()) file.close();
}

void ofFileLoggerChannel::log(ofLogLevel level, const std::string& module, const std::string& message) {
	std::lock_guard<std::mutex> lock(mutex);
	// With no open file the message is dropped without notice.
	if (file.is_open()) file << formatLine(level, module, message) << std::endl;
}
