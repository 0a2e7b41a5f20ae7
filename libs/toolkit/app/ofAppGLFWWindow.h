#pragma once
// The GLFW window: an OpenGL 2.1 compatibility context (RGBA8, depth 24, stencil 0, 4x MSAA,
// double buffered), created hidden and shown once the renderer is ready. It turns GLFW input
// into the core events with the key values and mouse buttons of the macOS build.

#include <map>
#include <string>

#include "ofConstants.h"
#include "ofVec3f.h"

struct GLFWwindow;

class ofAppGLFWWindow {
public:
	ofAppGLFWWindow();
	~ofAppGLFWWindow();
	ofAppGLFWWindow(const ofAppGLFWWindow&) = delete;
	ofAppGLFWWindow& operator=(const ofAppGLFWWindow&) = delete;

	void setNumSamples(int samples);
	// The program's name, set before setupOpenGL: the window's title and, on X11, its class and
	// instance name, by which window lists and task bars know it.
	void setAppName(const std::string& name) { appName = name; }

	// Initialises GLFW, creates the window, makes its context current and sets up the renderer.
	// Returns false (with a log line) when no window could be made.
	bool setupOpenGL(int w, int h, ofWindowMode mode);
	// Destroys the window and terminates GLFW.
	void close();
	bool isOpen() const { return window != nullptr; }
	GLFWwindow* getGLFWWindow() const { return window; }

	bool getWindowShouldClose() const;
	void setWindowShouldClose();
	void swapBuffers();
	// Polls GLFW and then delivers a key press still waiting for its character.
	void pollEvents();

	int getWidth() const;
	int getHeight() const;
	ofVec3f getWindowSize() const;
	ofVec3f getScreenSize() const;
	ofVec3f getWindowPosition() const;
	void setWindowPosition(int x, int y);
	void setWindowShape(int w, int h);
	void setWindowTitle(const std::string& title);
	ofWindowMode getWindowMode() const { return windowMode; }
	void setFullscreen(bool fullscreen);
	void toggleFullscreen();
	void hideCursor();
	void showCursor();
	void setVerticalSync(bool sync);

	// GLFW's callbacks land here; tests inject input through the same functions.
	void onKey(int key, int scancode, int action, int mods);
	void onChar(unsigned int codepoint);
	void onMouseButton(int button, int action, int mods);
	void onCursorPos(double x, double y);
	void onWindowSize(int w, int h);
	void onCursorEnter(int entered);
	void onDrop(int count, const char** paths);
	// A key press whose character never came is delivered with the key's own character.
	void flushPendingKey();

private:
	struct PendingKey {
		bool waiting = false;
		int key = 0;
		int scancode = 0;
		int mods = 0;
	};

	void pressKey(int value, int key, int scancode, unsigned int codepoint);
	void installCallbacks();

	GLFWwindow* window = nullptr;
	bool glfwStarted = false;
	int samples = 4;
	std::string appName;
	ofWindowMode windowMode = OF_WINDOW;
	int width = 0;
	int height = 0;
	// Where the window was before going fullscreen.
	int windowedX = 0;
	int windowedY = 0;
	int windowedW = 0;
	int windowedH = 0;

	PendingKey pending;
	std::map<int, int> pressedValues; // GLFW key -> the value its press delivered
	bool buttonPressed = false;
	int buttonInUse = 0;
};
