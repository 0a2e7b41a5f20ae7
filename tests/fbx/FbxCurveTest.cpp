// Animation curves: constant (standard and next), linear, cubic with slopes, weighted cubic,
// shared key attributes, and the time units.
#include "FbxTestSupport.h"

using namespace fbxtest;
using fbx::Time;

TEST(FbxCurve, InterpolationModesAgainstHandWorkedValues) {
	auto scene = loadFixture("curves.fbx");
	const fbx::Node* n = scene->findNode("Animated");
	ASSERT_NE(n, nullptr);
	const fbx::AnimLayer& layer = *scene->currentAnimStack()->layers[0];
	// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return void and cannot sit in a
	// lambda that returns a pointer, so a missing curve is only reported here and is stopped by
	// the ASSERT inside the loop.
	auto curve = [&](const char* property, size_t channel) {
		const fbx::AnimCurve* c = layer.curve(n->id, property, channel);
		EXPECT_NE(c, nullptr);
		return c;
	};
	// Rows pair a curve, chosen by property and channel, with its value at a time in seconds,
	// checked to 1e-4. On translation channel 0 the constant rule keeps 1.0 at 0.5 s and gives 2.0
	// only at the key at 1 s, while channel 1, marked constant-next, already gives 2.0 at 0.5 s.
	const struct {
		const char* what;
		const char* property;
		size_t channel;
		double seconds, expected;
	} cases[] = {
	        {"constant holds", "Lcl Translation", 0, 0.5, 1.0},
	        {"constant at a key", "Lcl Translation", 0, 1.0, 2.0},
	        {"before the first key", "Lcl Translation", 0, -1.0, 1.0},
	        {"after the last key", "Lcl Translation", 0, 3.0, 3.0},
	        {"constant next", "Lcl Translation", 1, 0.5, 2.0},
	        {"constant next at a key", "Lcl Translation", 1, 1.0, 2.0},
	        {"linear", "Lcl Translation", 2, 0.25, 2.5},
	        {"linear down", "Lcl Translation", 2, 1.5, 5.0},
	        {"cubic with slopes 20 and 0", "Lcl Rotation", 0, 0.5, 7.5},
	        {"cubic end", "Lcl Rotation", 0, 1.0, 10.0},
	        {"weighted, zero-length handles", "Lcl Rotation", 1, 0.25, 2.5},
	        {"shared attributes: linear first", "Lcl Rotation", 2, 0.5, 5.0},
	        {"shared attributes: then constant", "Lcl Rotation", 2, 1.5, 10.0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		const fbx::AnimCurve* k = curve(c.property, c.channel);
		ASSERT_NE(k, nullptr);
		EXPECT_NEAR(k->evaluate(Time::fromSeconds(c.seconds)), c.expected, 1e-4);
	}
	// Rotation channel 2 gives its keys different modes, linear on key 0 and constant on key 2,
	// matching the table's interpolated 5.0 at 0.5 s and held 10.0 at 1.5 s.
	const fbx::AnimCurve* z = curve("Lcl Rotation", 2);
	EXPECT_EQ(z->keys[0].interpolation, fbx::Interpolation::Linear);
	EXPECT_EQ(z->keys[2].interpolation, fbx::Interpolation::Constant);
	EXPECT_TRUE(curve("Lcl Translation", 1)->keys[0].constantNext);
	EXPECT_EQ(curve("Lcl Rotation", 0)->keys[0].rightSlope, 20.0);
	// The node's animated rotation is the three curves together.
	EXPECT_TRUE(near(n->localRotation(Time::fromSeconds(0.5)), {7.5, 5.0, 5.0}, 1e-4));
}

TEST(FbxCurve, TimeUnitsAndCustomFrameRate) {
	// One frame at 24 fps is 1924423250 ticks; 1/24 s is 41.67 ms, which milliseconds() reports as
	// 41, so it truncates rather than rounds.
	EXPECT_EQ(Time::fromFrame(1, 24).ticks, 1924423250);
	EXPECT_EQ(Time::fromFrame(1, 24).milliseconds(), 41);
	EXPECT_EQ(Time::fromSeconds(1.0).ticks, Time::kTicksPerSecond);
	EXPECT_TRUE(Time::infinite().isInfinite());
	auto scene = loadFixture("curves.fbx");
	EXPECT_EQ(scene->globalSettings().timeMode, fbx::TimeMode::Custom);
	EXPECT_EQ(scene->globalSettings().frameRate(), 12.5);
	EXPECT_EQ(fbx::GlobalSettings::frameRateOf(fbx::TimeMode::PAL, -1), 25.0);
	EXPECT_EQ(fbx::GlobalSettings::frameRateOf(fbx::TimeMode::Custom, -1), 30.0);
}

TEST(FbxCurve, FarApartKeysEvaluateWithoutOverflow) {
	fbx::AnimCurve c;
	c.keys.resize(2);
	// The key times sit near both ends of int64, so their difference is about 2^64, too wide for a
	// signed 64-bit value, and time 0 lies almost exactly halfway.
	c.keys[0].time = Time(INT64_MIN + 1);
	c.keys[1].time = Time(INT64_MAX - 1);
	c.keys[1].value = 10.0;
	EXPECT_NEAR(c.evaluate(Time(0)), 5.0, 1e-9);
	c.keys[0].interpolation = fbx::Interpolation::Cubic;
	EXPECT_NEAR(c.evaluate(Time(0)), 5.0, 1e-9);
	// A finite time too large for ticks clamps to one below kInfiniteTicks, so it is not read back
	// as infinite.
	EXPECT_EQ(Time::fromSeconds(1e300).ticks, Time::kInfiniteTicks - 1);
}
