// The sound server crashes (SIGKILL) and a new one starts on the same runtime folder, again and
// again, at different moments: while the streams read and write, while they reopen, just before the
// exit. Live input, a pass-through output and the album track must each notice the loss and come
// back on every new server that starts before the exit, and the exit (what the program's teardown
// does to them) must end within 5 s whatever the server is doing.
//
// KELVORY_RESTART_CYCLES (default 6) and KELVORY_RESTART_MAX_DELAY_MS (the longest wait before a
// new server starts, default 1500) make the long run: 100 cycles with up to 8000 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ServerStreams.h"
#include "TestSupport.h"
#include "TrackTestSupport.h"
#include "ofSoundServerCheck.h"

using namespace std::chrono_literals;
using namespace serverstreams;

namespace {

enum class Moment { WhileRunning, WhileReopening, BeforeExit };

const char* name(Moment m) {
	switch (m) {
		case Moment::WhileRunning:
			return "while the streams run";
		case Moment::WhileReopening:
			return "while they reopen";
		case Moment::BeforeExit:
			return "just before the exit";
	}
	return "";
}

using ServerRestartTest = serverstreams::ServerStreamsTest;

} // namespace

TEST_F(ServerRestartTest, EveryStreamComesBackAndTheExitNeverWaitsOnTheServer) {
	const int cycles = envOr("KELVORY_RESTART_CYCLES", 6);
	const int maxDelayMs = envOr("KELVORY_RESTART_MAX_DELAY_MS", 1500);
	const unsigned seed = unsigned(envOr("KELVORY_RESTART_SEED", int(std::random_device{}() & 0x7fffffff)));
	std::cout << "seed " << seed << " (KELVORY_RESTART_SEED repeats it)" << std::endl;
	std::mt19937 random(seed);
	const auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };

	tracktest::ScratchDataDir dir;
	dir.copyFixture("song6s.mp3", "track.mp3");

	int exitsInTime = 0, restartsBeforeExit = 0, streamsBack = 0;
	double slowestExit = 0;
	for (int cycle = 0; cycle < cycles; ++cycle) {
		const Moment moment = Moment(cycle % 3);
		const int delayMs = between(0, maxDelayMs);
		SCOPED_TRACE("cycle " + std::to_string(cycle) + ", killed " + name(moment) + ", new server after " +
		             std::to_string(delayMs) + " ms");
		if (!server.running()) {
			ASSERT_TRUE(server.restart()) << server.lastError();
		}
		auto streams = std::make_unique<Streams>();
		ASSERT_TRUE(streams->open());
		ASSERT_TRUE(streams->allBack(kelvory_test::kDeadline)) << "the streams run";

		// The kill lands anywhere in a block (about 12 ms), or in the teardown's first moments.
		std::this_thread::sleep_for(std::chrono::milliseconds(between(0, 40)));
		server.kill();
		if (moment == Moment::WhileReopening) {
			// A new server; the streams start to reopen on it and it dies again under them.
			for (int f = 0; f < 3; ++f) Streams::frame();
			ASSERT_TRUE(server.restart()) << server.lastError();
			const auto until = Clock::now() + std::chrono::milliseconds(between(0, 1200));
			while (Clock::now() < until) Streams::frame();
			server.kill();
		}
		if (moment != Moment::BeforeExit) {
			const auto until = Clock::now() + std::chrono::milliseconds(delayMs);
			while (Clock::now() < until) Streams::frame();
			ASSERT_TRUE(server.restart()) << server.lastError();
			++restartsBeforeExit;
			if (streams->allBack(20s)) {
				++streamsBack;
			} else {
				ADD_FAILURE() << "not every stream is back: " << sourceOutputs() << " capture(s), " << sinkInputs()
				              << " playback(s)\n"
				              << log->all();
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(between(0, 40)));
			server.kill(); // and once more just before the exit
		}

		// The exit runs on a thread of its own so that a hang fails here rather than at the suite's
		// time limit; a stream given up stays behind on purpose.
		const auto start = Clock::now();
		auto done = std::async(std::launch::async, [&streams] {
			streams->exit();
			streams.reset();
		});
		if (moment == Moment::BeforeExit) {
			// The new server may come while the exit runs. Started from this thread: the server
			// ends with the thread that started it.
			done.wait_for(std::chrono::milliseconds(delayMs));
			ASSERT_TRUE(server.restart()) << server.lastError();
		}
		if (done.wait_until(start + 5s) != std::future_status::ready) {
			std::cerr << "the exit still waits after 5 s (cycle " << cycle << ", " << name(moment) << ")\n"
			          << log->all() << std::flush;
			// Where it waits, for the report (where gdb is there and may attach).
			const std::string where =
			        "gdb -p " + std::to_string(::getpid()) + " -batch -ex 'thread apply all bt' 1>&2 2>/dev/null";
			if (std::system(where.c_str()) != 0) std::cerr << "(no stacks: gdb did not attach)\n";
			std::_Exit(1); // nothing to join: the waiting thread never returns
		}
		const double took = std::chrono::duration<double>(Clock::now() - start).count();
		slowestExit = std::max(slowestExit, took);
		if (took > 2.0)
			std::cout << "cycle " << cycle << ", killed " << name(moment) << ": the exit took " << took << " s\n";
		++exitsInTime;
	}
	std::cout << cycles << " cycles: " << exitsInTime << " exits within 5 s (slowest " << slowestExit << " s), "
	          << streamsBack << " of " << restartsBeforeExit << " restarts before the exit found every stream back, "
	          << log->count("given up") << " stream(s) given up" << std::endl;
	EXPECT_EQ(exitsInTime, cycles);
	EXPECT_EQ(streamsBack, restartsBeforeExit);
}

namespace {

// Stops calling back for a while, once: as a stream whose connection hangs does.
struct StallingInput : ofBaseSoundInput {
	void audioIn(float*, int, int) override {
		++blocks;
		if (stallOnce.exchange(false)) std::this_thread::sleep_for(4s);
	}
	std::atomic<bool> stallOnce{false};
	std::atomic<long> blocks{0};
};

} // namespace

// A device that gives no blocks for a while (suspended, quiet) on a server that still answers: the
// stream waits for it, without a line, and goes on by itself on the same connection.
TEST_F(ServerRestartTest, AStreamWhoseCallbacksStopWhileItsServerAnswersWaitsForThem) {
	StallingInput input;
	ofSoundStream in;
	in.setInput(&input);
	ASSERT_TRUE(in.setup(0, 2, 44100, 512, 4));
	const auto framesUntil = [&](const std::function<bool()>& done) {
		return kelvory_test::waitUntil([&] {
			Streams::frame();
			return done();
		});
	};
	ASSERT_TRUE(framesUntil([&] { return input.blocks > 10; })) << "the input stream runs";

	const uint64_t before = ofSoundServerCheck::nowMicros();
	input.stallOnce = true;
	ASSERT_TRUE(framesUntil([&] { return !input.stallOnce; })) << "the stall begins";
	const long stalled = input.blocks;
	EXPECT_TRUE(framesUntil([&] { return input.blocks > stalled + 10; })) << "it goes on by itself";
	EXPECT_GT(ofSoundServerCheck::latest().answeredMicros, before) << "its server was asked meanwhile";
	EXPECT_EQ(sourceOutputs(), 1) << "on the same capture";
	in.close();
	EXPECT_EQ(log->count("sound server"), 0) << log->all();
}
