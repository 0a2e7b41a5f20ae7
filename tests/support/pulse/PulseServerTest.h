#pragma once
// Base of a test suite that shares one private PulseAudio server (see PrivatePulseServer.h): started
// before the suite's first test, stopped after its last.
#include "PrivatePulseServer.h"

#include <gtest/gtest.h>

class PulseServerTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		server = new PrivatePulseServer;
		ASSERT_TRUE(server->start()) << server->lastError();
	}
	static void TearDownTestSuite() {
		delete server;
		server = nullptr;
	}
	void SetUp() override { ASSERT_TRUE(server && server->running()); }

	static inline PrivatePulseServer* server = nullptr;
};
