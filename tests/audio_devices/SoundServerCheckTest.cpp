// The question the sound layer asks before anything that could wait on the sound server: does the
// server answer, and is it still the one a stream was opened on? On a private PulseAudio server
// that the test holds, kills and starts again.
#include "PrivatePulseServer.h"
#include "ofSoundServerCheck.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Verdict = ofSoundServerCheck::Verdict;

// The answer, and how long it took.
std::pair<ofSoundServerCheck::Answer, double> asked() {
	const auto start = std::chrono::steady_clock::now();
	const ofSoundServerCheck::Answer a = ofSoundServerCheck::ask(ofSoundServerCheck::kSeconds);
	return {a, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

TEST(SoundServerCheck, TellsTheServerThatAnswersFromAHeldAGoneAndANewOne) {
	PrivatePulseServer server;
	ASSERT_TRUE(server.start()) << server.lastError();

	const auto [first, _] = asked();
	ASSERT_EQ(first.verdict, Verdict::Answers);

	server.hold(true);
	const auto [held, heldTook] = asked();
	EXPECT_EQ(held.verdict, Verdict::Silent);
	EXPECT_GE(heldTook, ofSoundServerCheck::kSeconds * 0.9) << "its deadline, not less";
	EXPECT_LT(heldTook, ofSoundServerCheck::kSeconds + 5.0) << "and not much more";
	// Each question leaves a connection waiting to be accepted; once the server's queue of them is
	// full, connecting is refused at once, as if there were no server.
	for (int i = 0; i < 8; ++i) {
		SCOPED_TRACE("asked again, " + std::to_string(i));
		EXPECT_EQ(asked().first.verdict, Verdict::Silent);
	}
	server.hold(false);

	const auto [again, __] = asked();
	EXPECT_EQ(again.verdict, Verdict::Answers);
	EXPECT_EQ(again.cookie, first.cookie) << "the same server, held a while";

	server.kill();
	const auto [gone, goneTook] = asked();
	EXPECT_EQ(gone.verdict, Verdict::Gone);
	EXPECT_LT(goneTook, ofSoundServerCheck::kSeconds) << "refused at once";

	ASSERT_TRUE(server.restart()) << server.lastError();
	const auto [fresh, ___] = asked();
	EXPECT_EQ(fresh.verdict, Verdict::Answers);
	EXPECT_NE(fresh.cookie, first.cookie) << "another server on the same socket";
}

} // namespace
