#pragma once

struct GLFWwindow;

// A hidden window with a GL 2.1 context, as the program's, made current and handed to the toolkit.
class BenchGLWindow {
public:
	// withViewport sets the toolkit's viewport to the whole window, for benches that draw in it.
	BenchGLWindow(int width, int height, const char* title, bool withViewport = false);
	~BenchGLWindow();
	BenchGLWindow(const BenchGLWindow&) = delete;
	BenchGLWindow& operator=(const BenchGLWindow&) = delete;

	bool ok() const { return window != nullptr; }

private:
	GLFWwindow* window = nullptr;
};
