// Lightning beams on the test clock: a new beam's values, its strength over frames (rise, hold,
// fade, erased by the manager), and the core's flicker shared by every beam.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LightningManager.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "TestSupport.h"

namespace {

using kelvory_test::kDt;

class Lightning : public ::testing::Test {
protected:
	void SetUp() override {
		ofSeedRandom(77);
		ofSetElapsedTimeSource([this] { return micros; });
	}
	void TearDown() override { ofSetElapsedTimeSource({}); }
	void tick() { micros += 16'667; }

	uint64_t micros = 12'000'000;
};

TEST_F(Lightning, ANewBeamHasEveryValueSet) {
	LightningStrike strike;
	EXPECT_EQ(strike.width, 0);
	EXPECT_EQ(strike.flickerWidth, 0);
	EXPECT_EQ(strike.maxWidth, 0);
	EXPECT_EQ(strike.length, 55);
	EXPECT_FLOAT_EQ(strike.amount, 0.1f);
	EXPECT_FALSE(strike.bRemove);
	EXPECT_EQ(strike.birthTime, 12.0f);
	EXPECT_GE(strike.riseTime, 0.15f);
	EXPECT_LE(strike.riseTime, 0.25f);
	EXPECT_GE(strike.fadeTime, 0.1f);
	EXPECT_LE(strike.fadeTime, 0.15f);

	LightningManager manager;
	manager.add(ofVec3f(3, 1, 40), ofColor(10, 200, 90));
	ASSERT_EQ(manager.strikes.size(), 1u);
	const LightningStrike& added = *manager.strikes.front();
	EXPECT_EQ(added.direction, ofVec3f(0, 1, 0));
	EXPECT_EQ(added.position, ofVec3f(3, 1, 40));
	EXPECT_FLOAT_EQ(added.maxWidth, 0.6f);
	EXPECT_EQ(added.color, ofColor(10, 200, 90));
	EXPECT_EQ(added.width, 0);
}

TEST_F(Lightning, ABeamFlashesUpInThreeFramesHoldsAndFadesOut) {
	LightningManager manager;
	manager.add(ofVec3f(0, 0, 0), ofColor(255, 0, 0));
	LightningStrike& strike = *manager.strikes.front();
	strike.riseTime = 0.25f;
	strike.fadeTime = 0.1f;

	// Strength after each update at 60 fps: up by a third of full, held until the rise time,
	// then down by a sixth.
	std::vector<float> amounts = {0.4333f, 0.7667f};
	amounts.insert(amounts.end(), 12, 1.0f); // until 0.25 s have passed
	amounts.insert(amounts.end(), {0.8333f, 0.6667f, 0.5f, 0.3333f, 0.1667f});
	for (size_t i = 0; i < amounts.size(); ++i) {
		tick();
		manager.update(kDt);
		ASSERT_EQ(manager.strikes.size(), 1u) << i;
		EXPECT_NEAR(strike.amount, amounts[i], 1e-3f) << "update " << i + 1;
		EXPECT_NEAR(strike.width, amounts[i] * 0.6f, 1e-3f) << "update " << i + 1;
	}
	// The update that takes it below 0 flags it, and the manager erases it there.
	int more = 0;
	while (!manager.strikes.empty() && more < 3) {
		tick();
		manager.update(kDt);
		++more;
	}
	EXPECT_TRUE(manager.strikes.empty());
	EXPECT_EQ(more, 1); // the sixth fading update
}

TEST_F(Lightning, BeamsFlickerInStepWhateverTheirAgeAndWidth) {
	LightningManager manager;
	manager.add(ofVec3f(0, 0, 0), ofColor(255, 255, 255));
	for (int i = 0; i < 2; ++i) tick(), manager.update(kDt);
	manager.add(ofVec3f(5, 0, 0), ofColor(255, 255, 255));
	manager.strikes[0]->maxWidth = 0.6f;
	manager.strikes[1]->maxWidth = 0.3f;
	for (auto& s : manager.strikes) s->riseTime = 10;

	// The core's half-width relative to the band's: 1 + 0.5 cos(5 t).
	struct Case {
		float t;
		float ratio;
	};
	const float pi = static_cast<float>(PI);
	for (const Case& c : {Case{20 * pi / 5, 1.5f}, Case{21 * pi / 5, 0.5f}, Case{20.5f * pi / 5, 1.0f},
	                      Case{13.1f, 1 + 0.5f * std::cos(5 * 13.1f)}}) {
		micros = static_cast<uint64_t>(static_cast<double>(c.t) * 1e6);
		manager.update(kDt);
		for (const auto& s : manager.strikes) {
			ASSERT_GT(s->width, 0);
			EXPECT_NEAR(s->flickerWidth / s->width, c.ratio, 2e-3f) << "t " << c.t << " max " << s->maxWidth;
		}
	}
}

} // namespace
