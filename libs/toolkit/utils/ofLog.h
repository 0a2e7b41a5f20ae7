/*
 * Declares the logging API: the level enum, global and per-module thresholds, channel selection,
 * the streaming ofLog class with one subclass per fixed level, and the channel interface with
 * console and file implementations. Callers construct a temporary ofLog or subclass. It checks the
 * level and hands the finished text to whichever channel is installed.
 */
#pragma once

#include "ofConstants.h"

#include <cstdarg>
#include <mutex>

// The order matters: a message passes when its ordinal is at least the threshold's, so a SILENT
// threshold drops every level below it.
enum ofLogLevel {
	OF_LOG_VERBOSE,
	OF_LOG_NOTICE,
	OF_LOG_WARNING,
	OF_LOG_ERROR,
	OF_LOG_FATAL_ERROR,
	OF_LOG_SILENT // for ofSetLogLevel only: nothing is printed
};

class ofBaseLoggerChannel;

// Global threshold (default NOTICE); a module threshold overrides it for that module.
void ofSetLogLevel(ofLogLevel level);
// The module name is taken by value and stored as the map key.
void ofSetLogLevel(std::string module, ofLogLevel level);
ofLogLevel ofGetLogLevel();
ofLogLevel ofGetLogLevel(std::string module);
// "verbose", "notice", "warning", "error", "fatal", "silent"; padded to 7 characters with `pad`.
std::string ofGetLogLevelName(ofLogLevel level, bool pad = false);

// With append false an existing file is truncated. The path is resolved through ofToDataPath.
void ofLogToFile(const std::string& path, bool append = false);
void ofLogToConsole();
// Null is accepted, and logging then outputs nothing.
void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> loggerChannel);
std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel();

// Prints "[level] module: message" when the statement ends.
//   ofLog() << "a";  ofLog(OF_LOG_WARNING, "b");  ofLogError("module") << "c";
class ofLog {
public:
	ofLog();
	ofLog(ofLogLevel level);
	ofLog(ofLogLevel level, const std::string& message);
	// For a member function the attribute counts the implicit this as argument 1, so the format
	// string is argument 3 and the values start at 4.
	ofLog(ofLogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
	virtual ~ofLog();

	// Each object prints from its destructor, so a copy would emit the text again; the
	// stringstream member cannot be copied in any case.
	ofLog(const ofLog&) = delete;
	ofLog& operator=(const ofLog&) = delete;

	// Affects only ofLog objects constructed after the call.
	static void setAutoSpace(bool autoSpace);
	static void setChannel(std::shared_ptr<ofBaseLoggerChannel> channel);
	static std::shared_ptr<ofBaseLoggerChannel> getChannel();

	template <class T>
	ofLog& operator<<(const T& value) {
		// padding follows every value, so with auto-space on, ofLog() << "a" << 1 yields "a 1 "
		// with a trailing space.
		message << value << padding;
		return *this;
	}
	// Needed for std::endl and similar manipulators, which are function templates and cannot be
	// deduced as the T above.
	ofLog& operator<<(std::ostream& (*func)(std::ostream&)) {
		func(message);
		return *this;
	}

protected:
	ofLogLevel level;
	// True when a constructor has already logged; the destructor then stays silent.
	bool bPrinted;
	// Empty for the plain ofLog constructors, which gives a line with no module part.
	std::string module;

	void _log(ofLogLevel level, const std::string& module, const std::string& message);
	bool checkLog(ofLogLevel level, const std::string& module);

private:
	std::stringstream message;
	std::string padding;
};

class ofLogVerbose : public ofLog {
public:
	// With the default empty module, the line prints without a module part.
	ofLogVerbose(const std::string& module = "");
	ofLogVerbose(const std::string& module, const std::string& message);
	ofLogVerbose(const std::string& module, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

class ofLogNotice : public ofLog {
public:
	ofLogNotice(const std::string& module = "");
	ofLogNotice(const std::string& module, const std::string& message);
	ofLogNotice(const std::string& module, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

class ofLogWarning : public ofLog {
public:
	ofLogWarning(const std::string& module = "");
	ofLogWarning(const std::string& module, const std::string& message);
	ofLogWarning(const std::string& module, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

class ofLogError : public ofLog {
public:
	ofLogError(const std::string& module = "");
	ofLogError(const std::string& module, const std::string& message);
	ofLogError(const std::string& module, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

class ofLogFatalError : public ofLog {
public:
	ofLogFatalError(const std::string& module = "");
	ofLogFatalError(const std::string& module, const std::string& message);
	ofLogFatalError(const std::string& module, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

// Where finished log lines go. Implementations must be safe to call from any thread.
class ofBaseLoggerChannel {
public:
	virtual ~ofBaseLoggerChannel() {}
	virtual void log(ofLogLevel level, const std::string& module, const std::string& message) = 0;
	// The format string is argument 4 here, counting the implicit this and the two leading
	// parameters.
	virtual void log(ofLogLevel level, const std::string& module, const char* format, ...)
	        __attribute__((format(printf, 4, 5)));
	// By default formats with ofVAArgsToString and forwards the result to the string overload.
	virtual void log(ofLogLevel level, const std::string& module, const char* format, va_list args);
};

// stdout below ERROR, stderr for ERROR and FATAL.
class ofConsoleLoggerChannel : public ofBaseLoggerChannel {
public:
	using ofBaseLoggerChannel::log;
	// The using-declaration above keeps the base's formatting overloads visible; declaring this
	// override alone would hide them.
	void log(ofLogLevel level, const std::string& module, const std::string& message) override;
};

class ofFileLoggerChannel : public ofBaseLoggerChannel {
public:
	ofFileLoggerChannel();
	ofFileLoggerChannel(const std::string& path, bool append);
	~ofFileLoggerChannel() override;
	void setFile(const std::string& path, bool append = false);
	void close();
	using ofBaseLoggerChannel::log;
	void log(ofLogLevel level, const std::string& module, const std::string& message) override;

private:
	std::ofstream file;
	// Serialises setFile, close and log, which may be called from different threads.
	std::mutex mutex;
};
