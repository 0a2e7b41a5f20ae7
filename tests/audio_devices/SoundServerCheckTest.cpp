// The question the sound layer asks before anything that could wait on the sound server: does the
// server answer, and is it still the one a stream was opened on? On a private PulseAudio server
// that the test holds, kills and starts again.
#include "PrivatePulseServer.h"
#include "TestSupport.h"
#include "ofSoundServerCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Verdict = ofSoundServerCheck::Verdict;

// The answer, and how long it took.
std::pair<ofSoundServerCheck::Answer, double> asked() {
	const auto start = std::chrono::steady_clock::now();
	const ofSoundServerCheck::Answer a = ofSoundServerCheck::ask(ofSoundServerCheck::kSeconds);
	return {a, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// Connections a client makes while the server is held wait in its queue; once that is full,
// connecting is refused at once, as if there were no server.
void fillQueue(const std::string& server) {
	const std::string path = server.substr(server.find('/'));
	for (int i = 0; i < 16; ++i) {
		const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		path.copy(address.sun_path, sizeof address.sun_path - 1);
		const bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0;
		::close(fd);
		if (refused) return;
	}
}

TEST(SoundServerCheck, TellsTheServerThatAnswersFromAHeldAGoneAndANewOne) {
	PrivatePulseServer server;
	ASSERT_TRUE(server.start()) << server.lastError();

	const auto [first, _] = asked();
	ASSERT_EQ(first.verdict, Verdict::Answers);

	server.hold(true);
	for (int i = 0; i < 2; ++i) {
		SCOPED_TRACE("asked while held, " + std::to_string(i));
		const auto [held, heldTook] = asked();
		EXPECT_EQ(held.verdict, Verdict::Silent);
		EXPECT_GE(heldTook, ofSoundServerCheck::kSeconds * 0.9) << "its deadline, not less";
		EXPECT_LT(heldTook, ofSoundServerCheck::kSeconds + 5.0) << "and not much more";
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

	// A new server held before this connects again to it, its queue full.
	server.kill();
	EXPECT_EQ(asked().first.verdict, Verdict::Gone);
	ASSERT_TRUE(server.restart()) << server.lastError();
	server.hold(true);
	fillQueue(server.serverString());
	EXPECT_EQ(asked().first.verdict, Verdict::Silent) << "held, not gone";
	server.hold(false);
	// Once it has taken the connections from its queue.
	EXPECT_TRUE(kelvory_test::waitUntil([] { return asked().first.verdict == Verdict::Answers; }));
}

} // namespace
