#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ofColor.h"
#include "ofPixels.h"

struct GLFWwindow;

// A small GLFW window with a GL 2.1 context, set up the way the app's window does it.
class GLTestContext {
public:
	static constexpr int kWidth = 160;
	static constexpr int kHeight = 120;

	// Returns false (and the test should skip) when no display or context is available.
	bool open(int width = kWidth, int height = kHeight);
	// Marks the context unavailable first, as the window does before destroying it.
	void close();
	~GLTestContext() { close(); }

	// The back buffer, row 0 = top of the window.
	static ofPixels readWindow();
	// Saves the picture for a person to look at when the running test has failed
	// (or always, with KELVORY_SAVE_PICTURES set).
	static void saveIfFailed(const ofPixels& pixels, const std::string& name);
	// Saves the picture, always, as <build>/test-pictures/<name>.png; returns the file's path.
	static std::string savePicture(const ofPixels& pixels, const std::string& name);

private:
	GLFWwindow* window = nullptr;
};

// Whether a pixel is close to a colour (each channel within tolerance).
bool near(const ofColor& a, const ofColor& b, int tolerance = 8);
// How many of every other pixel in each direction are near a colour.
int countNear(const ofPixels& pixels, const ofColor& colour, int tolerance);

// A test with its own window, a black background and a frame begun (2D screen set up).
class GLFrameTest : public ::testing::Test {
protected:
	void SetUp() override;
	GLTestContext context;
};
