// The animation clock on the test clock: steps, wraps, frame numbers and spans that give no frames.

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "ofxFBXAnimation.h"

namespace {

constexpr int64_t kMs = ofxFBXAnimation::kTicksPerMilli;
const fbx::Time kFrame = fbx::Time::fromFrame(1, 24.0);

ofxFBXAnimation clockOver(int64_t startMs, int64_t stopMs, fbx::Time frame = kFrame) {
	ofxFBXAnimation a;
	a.setup(fbx::Time(startMs * kMs), fbx::Time(stopMs * kMs), frame);
	return a;
}

TEST(AnimationClock, StepsOncePerIntervalAndNeverCatchesUp) {
	player::TestClock clock;
	ofxFBXAnimation a = clockOver(0, 2000);
	EXPECT_EQ(a.frameMillis, 41u);
	struct Step {
		uint64_t atMs;
		bool steps;
		int64_t frames; // frames advanced since the start
	};
	// 30 steps a second at speed 1: an interval of 33.3 ms.
	const Step steps[] = {
	        {33, true, 1}, // the first interval counts from before the start
	        {50, false, 1},   {66, false, 1}, {67, true, 2}, {5000, true, 3}, // a long pause gives one frame only
	        {5001, false, 3},
	};
	for (const Step& s : steps) {
		clock.setMillis(s.atMs);
		a.update();
		EXPECT_EQ(a.isFrameNew(), s.steps) << s.atMs;
		EXPECT_EQ(a.getCurrentFbxTime().ticks, kFrame.ticks * s.frames) << s.atMs;
	}
}

TEST(AnimationClock, SpeedBoundsTheInterval) {
	struct Case {
		float speed;
		uint64_t afterMs;
		bool steps;
	};
	const Case cases[] = {{2.0f, 17, true},        {2.0f, 16, false}, {0.0f, 1000000, false},
	                      {-1.0f, 1000000, false}, {100.0f, 2, true}, {100.0f, 1, false}};
	for (const Case& c : cases) {
		player::TestClock clock;
		ofxFBXAnimation a = clockOver(0, 2000);
		a.setSpeed(c.speed);
		clock.setMillis(1000);
		a.update();
		clock.advanceMillis(c.afterMs);
		a.update();
		EXPECT_EQ(a.isFrameNew(), c.steps) << c.speed << " after " << c.afterMs;
	}
}

TEST(AnimationClock, WrapsToTheStartExactly) {
	player::TestClock clock;
	ofxFBXAnimation a = clockOver(100, 200);
	a.setFrame(2); // 183.3 ms: the next step passes the stop time
	clock.setMillis(1000);
	a.update();
	EXPECT_TRUE(a.isFrameNew());
	EXPECT_EQ(a.getCurrentFbxTime(), a.startTime);
	a.currentTime = a.stopTime; // the stop time itself stays
	a.bPlaying = false;
	a.update();
	EXPECT_EQ(a.getCurrentFbxTime(), a.stopTime);
}

TEST(AnimationClock, FramesAndPositions) {
	ofxFBXAnimation a = clockOver(0, 2000);
	EXPECT_EQ(a.getTotalNumFrames(), 48);
	a.setPosition(0.5f);
	EXPECT_EQ(a.getCurrentFbxTime().ticks, 1000 * kMs);
	EXPECT_EQ(a.getFrameNum(), 24);
	a.setPosition(1.5f);
	EXPECT_EQ(a.getCurrentFbxTime(), a.stopTime);
	EXPECT_EQ(a.getFrameNum(), a.getTotalNumFrames()) << "the stop time gives the count";
	a.setFrame(-3);
	EXPECT_EQ(a.getCurrentFbxTime(), a.startTime);
	a.setFrame(500);
	EXPECT_EQ(a.getCurrentFbxTime().ticks, kFrame.ticks * 48);

	// A span starting before zero counts the same.
	EXPECT_EQ(clockOver(-1000, 1000).getTotalNumFrames(), 48);
}

TEST(AnimationClock, SpansWithoutFramesGiveNone) {
	struct Case {
		const char* name;
		int64_t startMs, stopMs;
		fbx::Time frame;
	};
	const Case cases[] = {
	        {"stop before start", 2000, 1000, kFrame},
	        {"empty span", 500, 500, kFrame},
	        {"no frame time", 0, 2000, fbx::Time(0)},
	        {"frame under a millisecond", 0, 2000, fbx::Time(kMs / 2)},
	};
	for (const Case& c : cases) {
		ofxFBXAnimation a = clockOver(c.startMs, c.stopMs, c.frame);
		EXPECT_EQ(a.getTotalNumFrames(), 0) << c.name;
		EXPECT_EQ(a.getFrameNum(), 0) << c.name;
		a.setFrame(10);
		EXPECT_EQ(a.getCurrentFbxTime(), a.startTime) << c.name;
	}
	// A clock never set up (the shared stand-in) is just as safe.
	ofxFBXAnimation blank;
	EXPECT_EQ(blank.getTotalNumFrames(), 0);
	EXPECT_EQ(blank.getFrameNum(), 0);
	blank.setFrame(3);
	blank.setPosition(0.5f);
	EXPECT_EQ(blank.getCurrentFbxTime().ticks, 0);
}

} // namespace
