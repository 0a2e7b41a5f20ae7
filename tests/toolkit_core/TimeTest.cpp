/*
 * Tests the time functions against injected sources: lambdas given to ofSetElapsedTimeSource and
 * ofSetSystemClockSource decide what the elapsed-time, timestamp and date readers return. The
 * fixture's TearDown clears both sources and resets frame number, current rate 60, target rate 0
 * and last frame time, so each test starts from those defaults whatever the one before it changed.
 */
#include "CoreTestSupport.h"
#include "TestSupport.h"

namespace {

using kelvory_test::localTime;

class Clocks : public ::testing::Test {
protected:
	void TearDown() override {
		ofSetElapsedTimeSource(nullptr);
		ofSetSystemClockSource(nullptr);
		ofSetFrameNum(0);
		ofSetCurrentFrameRate(60);
		ofSetFrameRate(0);
		ofSetLastFrameTime(0);
	}
};

} // namespace

TEST_F(Clocks, ElapsedTimeReadsTheInjectedSource) {
	uint64_t micros = 1500000;
	// The lambda captures micros by reference, so changing micros changes the next read.
	ofSetElapsedTimeSource([&] { return micros; });
	EXPECT_FLOAT_EQ(ofGetElapsedTimef(), 1.5f);
	EXPECT_EQ(ofGetElapsedTimeMillis(), 1500u);
	EXPECT_EQ(ofGetElapsedTimeMicros(), 1500000u);
	micros = 2000999;
	// Milliseconds truncate: 2000999 microseconds read as 2000, not 2001.
	EXPECT_EQ(ofGetElapsedTimeMillis(), 2000u);
}

TEST_F(Clocks, RealElapsedTimeStartsAtTheResetAndGrows) {
	ofSetElapsedTimeSource(nullptr);
	// A null source restores the real clock, and the reset makes the first read fall under one
	// second.
	ofResetElapsedTimeCounter();
	unsigned long long first = ofGetElapsedTimeMicros();
	EXPECT_LT(first, 1000000u);
	ofSleepMillis(5);
	// The check asks for 4 of the 5 slept milliseconds, leaving 1 ms of slack.
	EXPECT_GE(ofGetElapsedTimeMicros(), first + 4000);
}

TEST_F(Clocks, TimestampIsZeroPaddedWithMilliseconds) {
	struct Case {
		std::chrono::system_clock::time_point when;
		const char* expected;
	} cases[] = {
	        {localTime(2011, 1, 15, 18, 29, 35, 299), "2011-01-15-18-29-35-299"},
	        {localTime(2011, 2, 3, 4, 5, 6, 7), "2011-02-03-04-05-06-007"},
	        {localTime(1999, 12, 31, 23, 59, 59, 999), "1999-12-31-23-59-59-999"},
	};
	for (const Case& c : cases) {
		ofSetSystemClockSource([&] { return c.when; });
		EXPECT_EQ(ofGetTimestampString(), c.expected);
	}
}

TEST_F(Clocks, TimestampFormatSpecifiers) {
	auto when = localTime(2011, 2, 3, 14, 5, 6, 70);
	ofSetSystemClockSource([&] { return when; });
	// %n and %e print month and day without padding, and %y gives a two-digit year.
	EXPECT_EQ(ofGetTimestampString("%y/%n/%e %H:%M"), "11/2/3 14:05");
	// With 14:05 and 70 ms, %h gives 02, %a gives pm, %i gives 070 and %c gives 0.
	EXPECT_EQ(ofGetTimestampString("%d.%m.%Y %h%a %i %c"), "03.02.2011 02pm 070 0");
	EXPECT_EQ(ofGetTimestampString("%w %W %b %B"), "Thu Thursday Feb February");
	// %% prints one percent sign, and %f and %o pad the day and month with a space.
	EXPECT_EQ(ofGetTimestampString("100%% [%f] [%o]"), "100% [ 3] [ 2]");
	// %F widens the 70 ms to six digits, giving 070000.
	EXPECT_EQ(ofGetTimestampString("%S.%F"), "06.070000");
}

TEST_F(Clocks, DateFieldsReadTheWallClock) {
	auto when = localTime(2011, 1, 15, 18, 29, 35, 299);
	ofSetSystemClockSource([&] { return when; });
	EXPECT_EQ(ofGetYear(), 2011);
	EXPECT_EQ(ofGetMonth(), 1);
	EXPECT_EQ(ofGetDay(), 15);
	EXPECT_EQ(ofGetWeekday(), 6); // a Saturday
	EXPECT_EQ(ofGetHours(), 18);
	EXPECT_EQ(ofGetMinutes(), 29);
	EXPECT_EQ(ofGetSeconds(), 35);
	// The Unix time must agree with the standard library's conversion of the same time point.
	EXPECT_EQ(ofGetUnixTime(), unsigned(std::chrono::system_clock::to_time_t(when)));
}

TEST_F(Clocks, FrameInformationIsSettable) {
	// These are the defaults restored by TearDown.
	EXPECT_EQ(ofGetFrameNum(), 0u);
	EXPECT_FLOAT_EQ(ofGetFrameRate(), 60.0f);
	EXPECT_EQ(ofGetTargetFrameRate(), 0.0f);
	ofSetFrameNum(42);
	ofSetLastFrameTime(0.016);
	ofSetCurrentFrameRate(59.5f);
	EXPECT_EQ(ofGetFrameNum(), 42u);
	EXPECT_DOUBLE_EQ(ofGetLastFrameTime(), 0.016);
	EXPECT_FLOAT_EQ(ofGetFrameRate(), 59.5f);
	ofSetFrameRate(30);
	EXPECT_EQ(ofGetTargetFrameRate(), 30.0f);
	ofSetFrameRate(0);
	EXPECT_EQ(ofGetTargetFrameRate(), 0.0f);
}

TEST_F(Clocks, TargetRateSetBeforeTheFirstFrameIsTheInitialRate) {
	// Before any frame is counted, a target rate also sets the reported rate; after frame 10, a
	// new target leaves the measured 24 in place.
	ofSetFrameRate(25);
	EXPECT_FLOAT_EQ(ofGetFrameRate(), 25.0f);
	ofSetFrameNum(10);
	ofSetCurrentFrameRate(24.0f);
	ofSetFrameRate(50);
	EXPECT_FLOAT_EQ(ofGetFrameRate(), 24.0f);
}
