// The background's beat pulse: rise, clamp, decay and what it does to the colours.
#include <gtest/gtest.h>

#include "BackgroundManager.h"

namespace {

TEST(BackgroundPulse, EveryBeatAddsAndEachFrameDecays) {
	BackgroundManager bg;
	// Five beats spread over all three bands give exactly 1.0, so each beat adds 0.2 whichever
	// band it comes from.
	for (int i = 0; i < 5; ++i) bg.beatEvent(bandBeatCode(i % 3), nullptr);
	EXPECT_NEAR(bg.pulse, 1.0f, 1e-6);
	bg.update(1 / 60.0f);
	EXPECT_NEAR(bg.pulse, 0.93f, 1e-6);
	// Ten frames at 0.93 leave 0.93^10 ≈ 0.484.
	for (int i = 0; i < 9; ++i) bg.update(1 / 60.0f);
	EXPECT_LT(bg.pulse, 0.5f);
	EXPECT_GT(bg.pulse, 0.45f);
	// Twice the frame time, twice the decay.
	BackgroundManager slow;
	slow.pulse = 1;
	slow.update(1 / 30.0f);
	// The decay is linear in the frame time: 1 − 2 × 0.07 = 0.86, not 0.93² ≈ 0.865.
	EXPECT_NEAR(slow.pulse, 0.86f, 1e-6);
}

TEST(BackgroundPulse, ABurstIsClampedBeforeTheDecay) {
	BackgroundManager bg;
	for (int i = 0; i < 15; ++i) bg.beatEvent(BeatCode::LowBand, nullptr);
	EXPECT_NEAR(bg.pulse, 3.0f, 1e-5) << "above the clamp until the next update";
	bg.update(1 / 60.0f);
	// Fifteen beats make 3.0; the update clamps that to 1.4, then decays it to 1.302.
	EXPECT_NEAR(bg.pulse, 1.4f * 0.93f, 1e-6);
}

TEST(BackgroundPulse, BrightnessAndCircleColourSaturateAtOne) {
	struct Case {
		float pulse;
		int grey;
		ofColor circle;
	};
	// Both colours rise with the pulse up to 1, and the 1.4 row repeats the 1.0 values.
	const Case cases[] = {
	        {0, 14, {240, 20, 60}},
	        {0.5f, 39, {240, 126, 53}},
	        {1, 65, {240, 233, 46}},
	        {1.4f, 65, {240, 233, 46}},
	};
	for (const Case& c : cases) {
		BackgroundManager bg;
		bg.pulse = c.pulse;
		EXPECT_EQ(bg.glowGrey(), c.grey) << c.pulse;
		ofColor got = bg.circleColor();
		EXPECT_NEAR(got.r, c.circle.r, 1) << c.pulse;
		EXPECT_NEAR(got.g, c.circle.g, 1) << c.pulse;
		EXPECT_NEAR(got.b, c.circle.b, 1) << c.pulse;
	}
}

} // namespace
