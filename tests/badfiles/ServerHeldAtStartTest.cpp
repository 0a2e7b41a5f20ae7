// The program starts beside a sound server that does not answer (held with SIGSTOP). The back end
// is chosen once per process, so this has a process of its own. Nothing waits on the server: the
// streams and the album track start as they do when the server went away (waiting, on the clock),
// and come back once the server answers.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "ServerStreams.h"
#include "TestSupport.h"
#include "TrackTestSupport.h"

using namespace serverstreams;

namespace {

using ServerHeldAtStart = ServerStreamsTest;

TEST_F(ServerHeldAtStart, TheStreamsWaitForTheServerAndComeBackWhenItAnswers) {
	tracktest::ScratchDataDir dir;
	dir.copyFixture("song6s.mp3", "track.mp3");
	server.hold(true);
	const auto startedAt = Clock::now();
	Streams streams;
	ASSERT_TRUE(streams.open()) << log->all();
	const double opened = secondsSince(startedAt);
	const auto listedAt = Clock::now();
	EXPECT_TRUE(streams.in.getDeviceList().empty()) << "none found yet";
	const double listed = secondsSince(listedAt);
	const auto showAt = Clock::now();
	while (secondsSince(showAt) < 3.0) Streams::frame();
	const int songMs = streams.player.getPositionMS();
	std::cout << "beside a held server: the streams and the track set up in " << opened << " s, the device list in "
	          << listed << " s; the song at " << songMs << " ms after 3 s" << std::endl;
	EXPECT_LT(opened, 5.0) << "the start-up waited on the held server";
	EXPECT_LT(listed, 1.0);
	EXPECT_GT(songMs, 2000) << "the track runs on its clock";
	EXPECT_EQ(log->count("the sound server stopped answering"), 3) << log->all();

	server.hold(false);
	const auto resumedAt = Clock::now();
	EXPECT_TRUE(streams.allBack(kelvory_test::kDeadline)) << log->all();
	EXPECT_TRUE(kelvory_test::waitUntil([&] {
		Streams::frame();
		return log->count("the sound server answers again") == 3;
	})) << log->all();
	std::cout << "every stream back " << secondsSince(resumedAt) << " s after the server went on" << std::endl;
	EXPECT_FALSE(streams.in.getDeviceList().empty());
}

} // namespace
