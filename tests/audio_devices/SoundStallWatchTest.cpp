// The stall watch's verdicts on a clock and a sound server of the test's own: callbacks that stand
// for the wait ask the server, and only an answer from after the stall began decides between a
// device that waits and a lost stream; an open in flight as long is slow or lost the same way.
#include "ofSoundStallWatch.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Answer = ofSoundServerCheck::Answer;
using ServerVerdict = ofSoundServerCheck::Verdict;
using Stall = ofSoundStallWatch::Stall;
using Open = ofSoundStallWatch::Open;

constexpr uint64_t kSecond = 1000000;
constexpr uint32_t kCookie = 7;

struct FakeServer {
	Answer answer;
	int requests = 0;
	Answer latest() const { return answer; }
	void request() { ++requests; }
	void answers(ServerVerdict verdict, uint32_t cookie, uint64_t micros) {
		answer.verdict = verdict;
		answer.cookie = cookie;
		answer.answeredMicros = micros;
	}
};

struct StallCase {
	const char* name;
	ServerVerdict verdict;
	uint32_t cookie;
	Stall expected;
};

TEST(SoundStallWatch, AskedAfterTheWaitItsServerTellsADeviceThatWaitsFromALostStream) {
	const StallCase cases[] = {
	        {"the server it was opened on", ServerVerdict::Answers, kCookie, Stall::DeviceWaits},
	        {"another server", ServerVerdict::Answers, kCookie + 1, Stall::Lost},
	        {"no server", ServerVerdict::Gone, 0, Stall::Lost},
	        {"a held server", ServerVerdict::Silent, 0, Stall::Lost},
	};
	for (const StallCase& c : cases) {
		SCOPED_TRACE(c.name);
		ofSoundStallWatch watch(1.0);
		FakeServer server;
		const uint64_t t0 = 100 * kSecond;
		server.answers(c.verdict, c.cookie, t0 - 1); // from before the stall: it does not count
		watch.opened(5);
		EXPECT_EQ(watch.look(5, false, kCookie, t0, server), Stall::Runs); // the first look without a callback
		EXPECT_EQ(watch.look(5, false, kCookie, t0 + kSecond - 1, server), Stall::Runs);
		EXPECT_EQ(server.requests, 0);
		EXPECT_EQ(watch.look(5, false, kCookie, t0 + kSecond, server), Stall::Runs);
		EXPECT_EQ(server.requests, 1);
		server.answers(c.verdict, c.cookie, t0 + kSecond);
		EXPECT_EQ(watch.look(5, false, kCookie, t0 + kSecond + 1, server), c.expected);
	}
}

TEST(SoundStallWatch, TheWaitCountsFromTheFirstLookWithoutACallback) {
	ofSoundStallWatch watch(1.0);
	FakeServer server;
	server.answers(ServerVerdict::Gone, 0, 1000 * kSecond); // every question would find it lost
	// Before the first look nothing was seen: the first counts as a move, whatever the count.
	EXPECT_EQ(watch.look(0, false, kCookie, 10 * kSecond, server), Stall::Runs);
	EXPECT_EQ(watch.look(0, false, kCookie, 11 * kSecond, server), Stall::Runs);
	EXPECT_EQ(watch.look(0, false, kCookie, 12 * kSecond, server), Stall::Lost);
	// A callback, then ten seconds without a look (the process was stopped): the wait only starts
	// at the first look that saw no callback. A stream that stopped by itself starts it again.
	EXPECT_EQ(watch.look(1, false, kCookie, 13 * kSecond, server), Stall::Runs);
	EXPECT_EQ(watch.look(1, false, kCookie, 23 * kSecond, server), Stall::Runs);
	EXPECT_EQ(watch.look(1, false, kCookie, 23 * kSecond + kSecond / 2, server), Stall::Runs);
	EXPECT_EQ(watch.look(1, true, kCookie, 23 * kSecond + kSecond * 3 / 4, server), Stall::Runs);
	EXPECT_EQ(watch.look(1, false, kCookie, 24 * kSecond, server), Stall::Runs);
	EXPECT_EQ(watch.look(1, false, kCookie, 25 * kSecond - 1, server), Stall::Runs);
	EXPECT_EQ(watch.look(1, false, kCookie, 25 * kSecond, server), Stall::Lost);
	EXPECT_EQ(server.requests, 0);

	// A device that waits is asked about again only after another whole wait.
	server.answers(ServerVerdict::Answers, kCookie, 30 * kSecond);
	watch.opened(2);
	EXPECT_EQ(watch.look(2, false, kCookie, 30 * kSecond, server), Stall::Runs);
	EXPECT_EQ(watch.look(2, false, kCookie, 31 * kSecond, server), Stall::DeviceWaits);
	server.answers(ServerVerdict::Silent, 0, 31 * kSecond + 1);
	EXPECT_EQ(watch.look(2, false, kCookie, 32 * kSecond - 1, server), Stall::Runs);
	EXPECT_EQ(watch.look(2, false, kCookie, 32 * kSecond, server), Stall::Lost);
}

TEST(SoundStallWatch, AnOpenInFlightForTheWaitIsSlowWhileTheServerAnswersElseLost) {
	ofSoundStallWatch watch(0.5);
	FakeServer server;
	const uint64_t t0 = 50 * kSecond;
	watch.openStarts(t0);
	EXPECT_EQ(watch.lookAtOpen(t0 + kSecond / 2 - 1, server), Open::NotYet);
	EXPECT_EQ(server.requests, 0);
	EXPECT_EQ(watch.lookAtOpen(t0 + kSecond / 2, server), Open::NotYet); // no answer since it started
	EXPECT_EQ(server.requests, 1);
	server.answers(ServerVerdict::Answers, kCookie + 1, t0 + kSecond / 2); // any server
	EXPECT_EQ(watch.lookAtOpen(t0 + kSecond / 2, server), Open::Slow);
	server.answers(ServerVerdict::Silent, 0, t0 + kSecond / 2 + 1);
	EXPECT_EQ(watch.lookAtOpen(t0 + kSecond - 1, server), Open::NotYet);
	EXPECT_EQ(watch.lookAtOpen(t0 + kSecond, server), Open::Lost);
}

} // namespace
