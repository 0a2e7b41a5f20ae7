/*
 * Opens a hidden GLFW window with a GL 2.1 context, makes it current and tells the toolkit GL is
 * ready. Any failure leaves window null, which ok() reports.
 */
#include "BenchGLWindow.h"

#include <GLFW/glfw3.h>

#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofRectangle.h"

BenchGLWindow::BenchGLWindow(int width, int height, const char* title, bool withViewport) {
	if (!glfwInit()) return;
	glfwDefaultWindowHints();
	glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
	glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
	glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
	window = glfwCreateWindow(width, height, title, nullptr, nullptr);
	if (!window) return;
	glfwMakeContextCurrent(window);
	ofGLReadyCallback();
	ofGLSetWindowSize(width, height);
	if (withViewport) ofViewport(ofRectangle(0, 0, width, height));
}

BenchGLWindow::~BenchGLWindow() {
	if (window) {
		// GL names still alive must not be deleted without a context.
		ofGLSetContextAvailable(false);
		glfwDestroyWindow(window);
	}
	// Runs even when init or window creation failed.
	glfwTerminate();
}
