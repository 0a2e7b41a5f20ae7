/*
 * Stress-tests the logger and the clock under concurrent use. Four workers each log 200 notices
 * while reading the clock and a module log level, as another thread keeps flipping that level and
 * the elapsed-time source until every worker is done; each captured line must then be whole and
 * the total must be exactly 800. A second test swaps logger channels while a thread logs 2000
 * warnings, and both counters together must reach exactly 2000.
 */
#include "CoreTestSupport.h"

#include <atomic>
#include <regex>
#include <thread>

// Audio and loader threads log and read the clock while the main thread
// changes log levels and the clock source.
TEST(CoreThreads, ConcurrentLogLinesStayWholeAndNoneAreLost) {
	const int threads = 4, perThread = 200;
	std::atomic<bool> stop{false};
	ConsoleCapture capture;
	std::vector<std::thread> workers;
	for (int t = 0; t < threads; ++t) {
		workers.emplace_back([t] {
			for (int i = 0; i < perThread; ++i) {
				ofLogNotice("worker") << "thread " << t << " message " << i;
				(void)ofGetElapsedTimeMicros();
				(void)ofGetLogLevel("other");
			}
		});
	}
	std::thread changer([&] {
		int n = 0;
		while (!stop) {
			ofSetLogLevel("other", (n++ % 2) ? OF_LOG_ERROR : OF_LOG_VERBOSE);
			// n is incremented before this, so every third pass clears the source and the others
			// install a fixed 5 microsecond source.
			ofSetElapsedTimeSource(n % 3 ? std::function<uint64_t()>([] { return uint64_t(5); }) : nullptr);
		}
	});
	for (auto& w : workers) w.join();
	// stop is set only after all workers join, so the changer races them for the whole run.
	stop = true;
	changer.join();
	// Both shared settings are restored, so later tests start from defaults.
	ofSetElapsedTimeSource(nullptr);
	ofSetLogLevel("other", OF_LOG_NOTICE);

	auto [out, err] = capture.take();
	EXPECT_EQ(err, "");
	std::istringstream lines(out);
	std::string line;
	int count = 0;
	// t runs 0 to 3, so one digit matches any thread, and a split or merged line fails the
	// full-line match.
	const std::regex whole(R"(\[notice \] worker: thread \d message \d+)");
	while (std::getline(lines, line)) {
		EXPECT_TRUE(std::regex_match(line, whole)) << line;
		++count;
	}
	EXPECT_EQ(count, threads * perThread);
}

TEST(CoreThreads, ChannelSwapWhileLogging) {
	struct Counter : ofBaseLoggerChannel {
		std::atomic<int> lines{0};
		using ofBaseLoggerChannel::log;
		void log(ofLogLevel, const std::string&, const std::string&) override { ++lines; }
	};
	auto a = std::make_shared<Counter>();
	auto b = std::make_shared<Counter>();
	ofSetLoggerChannel(a);
	std::thread logger([] {
		for (int i = 0; i < 2000; ++i) ofLogWarning("w") << i;
	});
	// The channel alternates between a and b while logging runs, so no line may be dropped or
	// counted twice across the swaps.
	for (int i = 0; i < 200; ++i) ofSetLoggerChannel(i % 2 ? std::shared_ptr<ofBaseLoggerChannel>(a) : b);
	logger.join();
	// Console logging is restored, so later tests do not write into a or b.
	ofLogToConsole();
	EXPECT_EQ(a->lines + b->lines, 2000);
}
