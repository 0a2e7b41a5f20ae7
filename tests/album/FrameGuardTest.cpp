// The guard against pathological frames: a frame of ordinary layers passes, and a pass drawing
// far too many samples or draw calls fails with a line that names it.

#include <gtest/gtest.h>

#include <string>

#include "FrameGuard.h"
#include "GLTestContext.h"
#include "ofGLFrameProfile.h"
#include "ofGLUtils.h"
#include "ofGraphics.h"

namespace {

class FrameGuardGL : public GLFrameTest {
protected:
	void TearDown() override { ofGetGLFrameProfile().setMode(ofGLFrameProfile::Mode::Off); }

	// One profiled frame: `layers` whole-window rectangles in `pass`, then `draws` small ones.
	static void frame(const char* pass, int layers, int draws) {
		ofGLFrameProfile& profile = ofGetGLFrameProfile();
		profile.setMode(ofGLFrameProfile::Mode::Count);
		profile.beginFrame("update");
		profile.mark(pass);
		for (int i = 0; i < layers; ++i) ofRect(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
		for (int i = 0; i < draws; ++i) ofRect(0, 0, 1, 1);
		profile.endFrame();
	}
	static double windowLayer() {
		GLint samples = 0;
		glGetIntegerv(GL_SAMPLES, &samples);
		return double(GLTestContext::kWidth) * GLTestContext::kHeight * (samples > 0 ? samples : 1);
	}
};

TEST_F(FrameGuardGL, PassesOrdinaryFramesAndNamesThePassThatBrokeABound) {
	struct Case {
		const char* pass;
		int layers;
		int draws;
		bool ok;
		const char* said; // part of the failure line
	};
	FrameGuard::Bounds bounds;
	bounds.passLayers = 4;
	bounds.frameLayers = 8;
	bounds.canvasLayers = 2;
	bounds.passDrawCalls = 100;
	bounds.frameDrawCalls = 150;
	const Case cases[] = {
	        {"terrain", 3, 20, true, ""},
	        {"sparks and beams", 9, 0, false, "pass \"sparks and beams\" drew 9.0 window layers"},
	        {"dogs", 0, 120, false, "pass \"dogs\" made 120 draw calls"},
	        // The canvas is held to its own size: here a canvas layer is four window layers.
	        {"canvas paint", 7, 0, true, ""},
	        {"canvas paint", 9, 0, false, "pass \"canvas paint\" drew 2.2 canvas layers"},
	};
	for (const Case& c : cases) {
		FrameGuard guard(windowLayer(), 4 * windowLayer(), bounds);
		frame(c.pass, c.layers, c.draws);
		::testing::internal::CaptureStdout();
		const bool ok = guard.check(12.5);
		const std::string out = ::testing::internal::GetCapturedStdout();
		EXPECT_EQ(ok, c.ok) << c.pass << " " << c.layers << " " << out;
		EXPECT_EQ(guard.failedFrames(), c.ok ? 0 : 1);
		if (!c.ok) {
			EXPECT_NE(out.find(c.said), std::string::npos) << out;
			EXPECT_NE(out.find("song 0:12.50"), std::string::npos) << out;
		}
	}
}

TEST_F(FrameGuardGL, AFrameOverItsWholeBoundNamesItsHeaviestPass) {
	FrameGuard::Bounds bounds;
	bounds.passLayers = 4;
	bounds.frameLayers = 5;
	FrameGuard guard(windowLayer(), windowLayer(), bounds);
	ofGLFrameProfile& profile = ofGetGLFrameProfile();
	profile.setMode(ofGLFrameProfile::Mode::Count);
	profile.beginFrame("update");
	profile.mark("background");
	ofRect(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
	profile.mark("head");
	for (int i = 0; i < 3; ++i) ofRect(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
	profile.mark("panels");
	for (int i = 0; i < 2; ++i) ofRect(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
	profile.endFrame();
	::testing::internal::CaptureStdout();
	EXPECT_FALSE(guard.check(-1));
	const std::string out = ::testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("the frame drew 6.0 window layers"), std::string::npos) << out;
	EXPECT_NE(out.find("most in pass \"head\""), std::string::npos) << out;
}

} // namespace
