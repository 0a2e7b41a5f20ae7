/*
 * Tests the logger. It checks the console line format and which stream each level goes to, the
 * several ways to call it, global and per-module thresholds, auto-spacing, level names, the file
 * channel and a custom channel. It also checks that lines written from several threads at once
 * come out whole. The Logging fixture resets every piece of global logger state these tests
 * change. SharedLogFile sends file descriptors 1 and 2 into one temporary file for the thread
 * test, the same way a shell redirect would.
 */
#include "CoreTestSupport.h"
#include "ofConsoleLine.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

class Logging : public ::testing::Test {
protected:
	void TearDown() override {
		ofSetLogLevel(OF_LOG_NOTICE);
		// Per-module levels outlive a test, so the two modules set in the threshold test are reset
		// by name.
		ofSetLogLevel("quiet", OF_LOG_NOTICE);
		ofSetLogLevel("chatty", OF_LOG_NOTICE);
		ofLog::setAutoSpace(false);
		ofLogToConsole();
	}
};

} // namespace

TEST_F(Logging, ConsoleFormatAndStreamSplit) {
	// Verbose is the lowest threshold, so all five cases print.
	ofSetLogLevel(OF_LOG_VERBOSE);
	struct Case {
		ofLogLevel level;
		const char* module;
		const char* line;
		bool toStderr;
	} cases[] = {
	        {OF_LOG_VERBOSE, "", "[verbose] msg\n", false},
	        {OF_LOG_NOTICE, "", "[notice ] msg\n", false},
	        {OF_LOG_WARNING, "ofMath", "[warning] ofMath: msg\n", false},
	        {OF_LOG_ERROR, "ofImage", "[ error ] ofImage: msg\n", true},
	        {OF_LOG_FATAL_ERROR, "", "[ fatal ] msg\n", true},
	};
	for (const Case& c : cases) {
		ConsoleCapture capture;
		// Each level has its own macro, so the switch picks it; default covers the fatal case.
		switch (c.level) {
			case OF_LOG_VERBOSE:
				ofLogVerbose(c.module) << "msg";
				break;
			case OF_LOG_NOTICE:
				ofLogNotice(c.module) << "msg";
				break;
			case OF_LOG_WARNING:
				ofLogWarning(c.module) << "msg";
				break;
			case OF_LOG_ERROR:
				ofLogError(c.module) << "msg";
				break;
			default:
				ofLogFatalError(c.module) << "msg";
				break;
		}
		auto [out, err] = capture.take();
		// Error and fatal go to stderr and the other levels go to stdout; the other stream must
		// stay empty. The tag is always seven characters, and "module: " appears only when the
		// module is not empty.
		EXPECT_EQ(c.toStderr ? err : out, c.line);
		EXPECT_EQ(c.toStderr ? out : err, "");
	}
}

TEST_F(Logging, AllCallFormsProduceTheSameLines) {
	ConsoleCapture capture;
	ofLog() << "plain " << 42;
	ofLog(OF_LOG_WARNING) << "stream";
	ofLog(OF_LOG_WARNING, std::string("whole string"));
	ofLog(OF_LOG_NOTICE, "%d items of %s", 3, "x");
	ofLogWarning("mod", "direct");
	ofLogNotice("mod", "%.2f", 1.5);
	ofLogError("mod", std::string("to stderr"));
	auto [out, err] = capture.take();
	EXPECT_EQ(out, "[notice ] plain 42\n"
	               "[warning] stream\n"
	               "[warning] whole string\n"
	               "[notice ] 3 items of x\n"
	               "[warning] mod: direct\n"
	               "[notice ] mod: 1.50\n");
	EXPECT_EQ(err, "[ error ] mod: to stderr\n");
}

TEST_F(Logging, ThresholdsGlobalAndPerModule) {
	ConsoleCapture capture;
	// The default threshold is notice, so verbose is dropped.
	ofLogVerbose() << "hidden by default";
	ofSetLogLevel(OF_LOG_WARNING);
	ofLogNotice() << "hidden";
	ofLogWarning() << "shown";
	// A module's own level overrides the global one. "quiet" at error hides its warning, and
	// "chatty" at verbose prints even though the global level is warning. "other" has no level of
	// its own, so it follows the global one.
	ofSetLogLevel("quiet", OF_LOG_ERROR);
	ofSetLogLevel("chatty", OF_LOG_VERBOSE);
	ofLogWarning("quiet") << "hidden";
	ofLogVerbose("chatty") << "shown";
	ofLogWarning("other") << "shown";
	// Silent hides everything, even fatal, which would otherwise reach stderr.
	ofSetLogLevel(OF_LOG_SILENT);
	ofLogWarning("other") << "hidden";
	ofLog(OF_LOG_FATAL_ERROR, "hidden");
	auto [out, err] = capture.take();
	EXPECT_EQ(out, "[warning] shown\n[verbose] chatty: shown\n[warning] other: shown\n");
	EXPECT_EQ(err, "");
	EXPECT_EQ(ofGetLogLevel(), OF_LOG_SILENT);
	EXPECT_EQ(ofGetLogLevel("quiet"), OF_LOG_ERROR);
}

TEST_F(Logging, AutoSpacePadsEachItem) {
	ofLog::setAutoSpace(true);
	ConsoleCapture capture;
	// Every item is followed by a space, the last one too, giving "a 1 b ".
	ofLogNotice() << "a" << 1 << "b";
	auto [out, err] = capture.take();
	EXPECT_EQ(out, "[notice ] a 1 b \n");
}

TEST_F(Logging, LevelNames) {
	EXPECT_EQ(ofGetLogLevelName(OF_LOG_NOTICE), "notice");
	// The padded form is always seven characters wide, so "warning" is unchanged.
	EXPECT_EQ(ofGetLogLevelName(OF_LOG_NOTICE, true), "notice ");
	EXPECT_EQ(ofGetLogLevelName(OF_LOG_ERROR, true), " error ");
	EXPECT_EQ(ofGetLogLevelName(OF_LOG_FATAL_ERROR, true), " fatal ");
	EXPECT_EQ(ofGetLogLevelName(OF_LOG_WARNING, true), "warning");
}

TEST_F(Logging, FileChannelWritesAHeaderThenTheSameLines) {
	std::string path = ::testing::TempDir() + "kelvory_log_test.txt";
	std::remove(path.c_str());
	ofSetSystemClockSource([] { return std::chrono::system_clock::from_time_t(0); });
	ofLogToFile(path);
	ofLogWarning("mod") << "into the file";
	ofLogError() << "also here";
	// Output goes back to the console and the real clock is restored before the file is read.
	ofLogToConsole();
	ofSetSystemClockSource(nullptr);

	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	std::string expectedStamp;
	{
		ofSetSystemClockSource([] { return std::chrono::system_clock::from_time_t(0); });
		expectedStamp = ofGetTimestampString();
		ofSetSystemClockSource(nullptr);
	}
	// The file starts with two blank lines and a dashed header carrying the stamp, then holds the
	// same lines as the console would. The error line goes into the same file.
	EXPECT_EQ(text.str(), "\n\n--------------------------------------- " + expectedStamp +
	                              "\n[warning] mod: into the file\n[ error ] also here\n");
	std::remove(path.c_str());
}

TEST_F(Logging, CustomChannelReceivesLevelModuleAndMessage) {
	struct Recorder : ofBaseLoggerChannel {
		std::vector<std::string> lines;
		using ofBaseLoggerChannel::log;
		void log(ofLogLevel level, const std::string& module, const std::string& message) override {
			lines.push_back(ofGetLogLevelName(level) + "|" + module + "|" + message);
		}
	};
	auto recorder = std::make_shared<Recorder>();
	ofSetLoggerChannel(recorder);
	ofLogWarning("m") << "x";
	ofLog(OF_LOG_ERROR, "%s", "y");
	// The format string is applied before the channel gets the message, the level name is
	// unpadded, and an empty module stays empty ("error||y").
	EXPECT_EQ(recorder->lines, (std::vector<std::string>{"warning|m|x", "error||y"}));
}

namespace {

// Standard output and standard error into one file, as `program >log 2>&1` has them, while in scope.
class SharedLogFile {
public:
	// Flushing stdio first sends already-buffered text to the real streams and not into the file.
	SharedLogFile() {
		std::fflush(stdout);
		std::fflush(stderr);
		savedOut = ::dup(1);
		savedErr = ::dup(2);
		// mkstemp needs a writable array ending in XXXXXX and writes the chosen name into it.
		char name[] = "/tmp/kelvory-log-XXXXXX";
		fd = ::mkstemp(name);
		path = name;
		::dup2(fd, 1);
		::dup2(fd, 2);
	}
	~SharedLogFile() {
		restore();
		std::remove(path.c_str());
	}
	// Restores the streams first so that all output is flushed into the file before it is read in
	// full.
	std::string take() {
		restore();
		std::ifstream in(path);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

private:
	void restore() {
		// The fd < 0 check lets take() and the destructor both call this without closing anything
		// twice.
		if (fd < 0) return;
		// Both the C++ streams and C stdio are flushed before the original descriptors are put
		// back, so pending text lands in the file.
		std::cout.flush();
		std::cerr.flush();
		std::fflush(stdout);
		std::fflush(stderr);
		::dup2(savedOut, 1);
		::dup2(savedErr, 2);
		::close(savedOut);
		::close(savedErr);
		::close(fd);
		fd = -1;
	}
	int savedOut = -1, savedErr = -1, fd = -1;
	std::string path;
};

} // namespace

// The program prints from the main thread, the device layer's thread (whole printf lines) and
// listener queues at once, into one log: no line may come out mixed with another.
TEST_F(Logging, LinesFromSeveralThreadsComeOutWhole) {
	// Four writers print 3000 lines each, 12000 in all.
	constexpr int kLines = 3000;
	SharedLogFile log;
	{
		std::vector<std::thread> writers;
		writers.emplace_back([] {
			for (int i = 0; i < kLines; ++i) ofLogNotice("sound") << "notice line " << i;
		});
		writers.emplace_back([] {
			for (int i = 0; i < kLines; ++i) ofLogError("sound") << "error line " << i;
		});
		writers.emplace_back([] {
			for (int i = 0; i < kLines; ++i) {
				// Flushing after each printf writes every line on its own, so it competes with the
				// other writers one line at a time.
				std::printf("printf line %d\n", i);
				std::fflush(stdout);
			}
		});
		writers.emplace_back([] {
			for (int i = 0; i < kLines; ++i) ofConsoleLine() << "console line " << i;
		});
		for (std::thread& t : writers) t.join();
	}
	const std::string text = log.take();
	// One alternative for each writer; a line that matches none of them holds pieces of two lines.
	const std::regex whole(R"((\[notice \] sound: notice|\[ error \] sound: error|printf|console) line \d+)");
	std::istringstream lines(text);
	std::string line;
	int seen = 0;
	std::vector<std::string> mixed;
	while (std::getline(lines, line)) {
		++seen;
		// Up to five bad lines are kept for the failure message.
		if (!std::regex_match(line, whole) && mixed.size() < 5) mixed.push_back(line);
	}
	EXPECT_TRUE(mixed.empty()) << "mixed lines, e.g. \"" << mixed.front() << "\"";
	// The exact count shows that no line was lost or split in two.
	EXPECT_EQ(seen, 4 * kLines);
}
