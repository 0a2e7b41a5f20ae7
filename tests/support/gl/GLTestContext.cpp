/*
 * Opens a small GLFW window with a GL 2.1 context for rendering tests and hands its framebuffer
 * size to the openFrameworks renderer. It then reads the back buffer as top-down RGBA pixels for
 * colour checks. GLFrameTest's SetUp opens a context and begins a frame, and skips the test when
 * no context can be made. Pictures are saved under the build folder when a test fails.
 */
#include "GLTestContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"

bool GLTestContext::open(int width, int height) {
	if (!glfwInit()) {
		return false;
	}
	glfwDefaultWindowHints();
	glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
	glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
	glfwWindowHint(GLFW_DEPTH_BITS, 24);
	glfwWindowHint(GLFW_SAMPLES, 0);
	glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
	window = glfwCreateWindow(width, height, "toolkit gl test", nullptr, nullptr);
	if (!window) {
		return false;
	}
	glfwMakeContextCurrent(window);
	int fbw = 0, fbh = 0;
	// The renderer is told the framebuffer size GLFW reports, which can differ from the window
	// size that was asked for.
	glfwGetFramebufferSize(window, &fbw, &fbh);
	ofGLReadyCallback();
	ofGLSetWindowSize(fbw, fbh);
	return true;
}

void GLTestContext::close() {
	if (window) {
		ofGLSetContextAvailable(false);
		glfwDestroyWindow(window);
		window = nullptr;
	}
}

ofPixels GLTestContext::readWindow() {
	ofGLRenderer& r = ofGetGLRenderer();
	int w = r.getWindowWidth();
	int h = r.getWindowHeight();
	ofPixels pix;
	pix.allocate(w, h, 4);
	// Pack alignment 1 makes glReadPixels write the rows of w * 4 bytes back to back, matching the
	// buffer allocated above.
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadBuffer(GL_BACK);
	glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pix.getPixels());
	// GL returns the bottom row first, so a vertical mirror makes row 0 the top of the window.
	pix.mirror(true, false);
	return pix;
}

void GLTestContext::saveIfFailed(const ofPixels& pixels, const std::string& name) {
	// KELVORY_SAVE_PICTURES=1 keeps every picture, for a look at passing tests too.
	if (!::testing::Test::HasFailure() && !std::getenv("KELVORY_SAVE_PICTURES")) {
		return;
	}
	std::cerr << "picture saved to " << savePicture(pixels, name) << "\n";
}

std::string GLTestContext::savePicture(const ofPixels& pixels, const std::string& name) {
	const std::filesystem::path file = std::filesystem::path(KELVORY_BINARY_DIR) / "test-pictures" / (name + ".png");
	std::filesystem::create_directories(file.parent_path());
	ofSaveImage(pixels, file.string());
	return file.string();
}

int countNear(const ofPixels& pixels, const ofColor& colour, int tolerance) {
	int n = 0;
	// Stepping by 2 in both directions samples a quarter of the pixels: 80 × 60 = 4800 of them for
	// the default 160×120 window.
	for (int y = 0; y < static_cast<int>(pixels.getHeight()); y += 2)
		for (int x = 0; x < static_cast<int>(pixels.getWidth()); x += 2)
			if (near(pixels.getColor(x, y), colour, tolerance)) ++n;
	return n;
}

bool near(const ofColor& a, const ofColor& b, int tolerance) {
	// Only red, green and blue are compared; alpha is ignored.
	return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

void GLFrameTest::SetUp() {
	// GTEST_SKIP in SetUp skips the test body when no display or context is available.
	if (!context.open()) GTEST_SKIP() << "no GL context";
	ofBackground(0);
	ofGLBeginFrame();
}
