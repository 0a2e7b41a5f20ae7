// The GL frame profile: passes marked by name and by scope, draw calls and samples per pass,
// wall times when timing, and nothing recorded while it is off.

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "ofGLFrameProfile.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"

namespace {

class FrameProfile : public GLFrameTest {
protected:
	// Profiling is switched off after each test so the shared profile cannot record into later
	// tests.
	void TearDown() override { ofGetGLFrameProfile().setMode(ofGLFrameProfile::Mode::Off); }

	// GL_SAMPLES is 0 without multisampling, which counts as one sample per pixel.
	static double samplesPerPixel() {
		GLint samples = 0;
		glGetIntegerv(GL_SAMPLES, &samples);
		return samples > 0 ? samples : 1;
	}
	// Returns the first pass in the last frame with that name, or nullptr.
	static const ofGLFrameProfile::Pass* find(const char* name) {
		for (const ofGLFrameProfile::Pass& p : ofGetGLFrameProfile().lastFrame())
			if (p.name == name) return &p;
		return nullptr;
	}
};

TEST_F(FrameProfile, CountsDrawCallsAndSamplesPerPassAndScopesGoBack) {
	ofGLFrameProfile& profile = ofGetGLFrameProfile();
	profile.setMode(ofGLFrameProfile::Mode::Count);
	// The name given to beginFrame opens the first pass, and mark starts the next one.
	profile.beginFrame("first");
	profile.mark("walls");
	ofRect(0, 0, 40, 30);
	{
		// The scope makes "dots" current, and leaving it returns to "walls".
		ofGLPassScope pass("dots");
		ofRect(50, 50, 10, 10);
		ofRect(70, 50, 10, 10);
	}
	ofRect(0, 40, 40, 30); // "walls" again
	profile.endFrame();

	// There are three passes in order of first use. Going back to "walls" does not add a fourth.
	ASSERT_EQ(profile.lastFrame().size(), 3u);
	EXPECT_EQ(profile.lastFrame()[0].name, "first");
	EXPECT_EQ(profile.lastFrame()[1].name, "walls");
	EXPECT_EQ(profile.lastFrame()[2].name, "dots");
	const double s = samplesPerPixel();
	const auto* walls = find("walls");
	const auto* dots = find("dots");
	EXPECT_EQ(walls->drawCalls, 2);
	EXPECT_EQ(dots->drawCalls, 2);
	EXPECT_EQ(find("first")->drawCalls, 0);
	// 2 rects × 40 × 30 pixels × samples per pixel.
	EXPECT_DOUBLE_EQ(static_cast<double>(walls->samples), 2 * 40 * 30 * s);
	EXPECT_DOUBLE_EQ(static_cast<double>(dots->samples), 2 * 10 * 10 * s);
	EXPECT_EQ(profile.lastFrameDrawCalls(), 4);
	EXPECT_EQ(profile.lastFrameSamples(), walls->samples + dots->samples);
	EXPECT_GT(profile.lastFrameMicros(), 0);
	EXPECT_FALSE(profile.inFrame());
}

TEST_F(FrameProfile, TimesEachPassWhenAsked) {
	ofGLFrameProfile& profile = ofGetGLFrameProfile();
	profile.setMode(ofGLFrameProfile::Mode::CountAndTime);
	profile.beginFrame("fill");
	for (int i = 0; i < 50; ++i) ofRect(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
	profile.mark("rest");
	profile.endFrame();
	const auto* fill = find("fill");
	ASSERT_NE(fill, nullptr);
	EXPECT_GT(fill->micros, 0);
	// The frame time covers at least the sum of its two passes.
	EXPECT_GE(profile.lastFrameMicros(), fill->micros + find("rest")->micros);
}

TEST_F(FrameProfile, RecordsNothingWhileOff) {
	ofGLFrameProfile& profile = ofGetGLFrameProfile();
	profile.setMode(ofGLFrameProfile::Mode::Count);
	profile.beginFrame();
	ofRect(0, 0, 10, 10);
	profile.endFrame();
	ASSERT_FALSE(profile.lastFrame().empty());

	profile.setMode(ofGLFrameProfile::Mode::Off);
	profile.beginFrame();
	// While off, beginFrame opens no frame and the pass scope below records nothing.
	EXPECT_FALSE(profile.inFrame());
	{
		ofGLPassScope pass("ignored");
		ofRect(0, 0, 10, 10);
	}
	profile.endFrame();
	EXPECT_EQ(profile.lastFrameDrawCalls(), 1) << "the last profiled frame stays";
	EXPECT_EQ(find("ignored"), nullptr);
}

} // namespace
