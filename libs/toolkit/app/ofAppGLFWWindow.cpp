#include "ofAppGLFWWindow.h"

#include <GLFW/glfw3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "ofEvents.h"
#include "ofGLRenderer.h"
#include "ofLog.h"

namespace {

ofAppGLFWWindow* owner(GLFWwindow* w) { return static_cast<ofAppGLFWWindow*>(glfwGetWindowUserPointer(w)); }

void errorCallback(int code, const char* description) {
	ofLogError("ofAppGLFWWindow") << "GLFW error " << code << ": " << description;
}

// The key value for keys that produce no character; 0 for keys that do (or are unknown).
int specialKeyValue(int key) {
	switch (key) {
		case GLFW_KEY_ESCAPE:
			return OF_KEY_ESC;
		case GLFW_KEY_ENTER:
		case GLFW_KEY_KP_ENTER:
			return OF_KEY_RETURN;
		case GLFW_KEY_TAB:
			return OF_KEY_TAB;
		case GLFW_KEY_BACKSPACE:
			return OF_KEY_BACKSPACE;
		case GLFW_KEY_DELETE:
			return OF_KEY_DEL;
		case GLFW_KEY_LEFT:
			return OF_KEY_LEFT;
		case GLFW_KEY_UP:
			return OF_KEY_UP;
		case GLFW_KEY_RIGHT:
			return OF_KEY_RIGHT;
		case GLFW_KEY_DOWN:
			return OF_KEY_DOWN;
		case GLFW_KEY_PAGE_UP:
			return OF_KEY_PAGE_UP;
		case GLFW_KEY_PAGE_DOWN:
			return OF_KEY_PAGE_DOWN;
		case GLFW_KEY_HOME:
			return OF_KEY_HOME;
		case GLFW_KEY_END:
			return OF_KEY_END;
		case GLFW_KEY_INSERT:
			return OF_KEY_INSERT;
		case GLFW_KEY_LEFT_SHIFT:
			return OF_KEY_LEFT_SHIFT;
		case GLFW_KEY_RIGHT_SHIFT:
			return OF_KEY_RIGHT_SHIFT;
		case GLFW_KEY_LEFT_CONTROL:
			return OF_KEY_LEFT_CONTROL;
		case GLFW_KEY_RIGHT_CONTROL:
			return OF_KEY_RIGHT_CONTROL;
		case GLFW_KEY_LEFT_ALT:
			return OF_KEY_LEFT_ALT;
		case GLFW_KEY_RIGHT_ALT:
			return OF_KEY_RIGHT_ALT;
		case GLFW_KEY_LEFT_SUPER:
			return OF_KEY_LEFT_SUPER;
		case GLFW_KEY_RIGHT_SUPER:
			return OF_KEY_RIGHT_SUPER;
		default:
			break;
	}
	if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return OF_KEY_F1 + (key - GLFW_KEY_F1);
	return 0;
}

// Whether the key can produce a character (its press waits for GLFW's char callback).
bool producesCharacter(int key) {
	if (specialKeyValue(key) != 0) return false;
	return (key >= GLFW_KEY_SPACE && key <= GLFW_KEY_GRAVE_ACCENT) ||
	       (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_EQUAL);
}

// The character of a key press that came without one (Ctrl/Alt held): the US-layout character,
// shifted letters upper case.
int fallbackCharacter(int key, int mods) {
	if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
		return (mods & GLFW_MOD_SHIFT) ? 'A' + (key - GLFW_KEY_A) : 'a' + (key - GLFW_KEY_A);
	}
	if (key >= GLFW_KEY_SPACE && key <= GLFW_KEY_GRAVE_ACCENT) return key;
	if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return '0' + (key - GLFW_KEY_KP_0);
	switch (key) {
		case GLFW_KEY_KP_DECIMAL:
			return '.';
		case GLFW_KEY_KP_DIVIDE:
			return '/';
		case GLFW_KEY_KP_MULTIPLY:
			return '*';
		case GLFW_KEY_KP_SUBTRACT:
			return '-';
		case GLFW_KEY_KP_ADD:
			return '+';
		case GLFW_KEY_KP_EQUAL:
			return '=';
		default:
			return 0;
	}
}

// GLFW numbers right 1 and middle 2; the toolkit middle 1 and right 2. As on macOS, Ctrl+left is
// the right button and Alt+left the middle one.
int toolkitButton(int button, int mods) {
	if (button == GLFW_MOUSE_BUTTON_LEFT) {
		if (mods & GLFW_MOD_CONTROL) return OF_MOUSE_BUTTON_RIGHT;
		if (mods & GLFW_MOD_ALT) return OF_MOUSE_BUTTON_MIDDLE;
		return OF_MOUSE_BUTTON_LEFT;
	}
	if (button == GLFW_MOUSE_BUTTON_RIGHT) return OF_MOUSE_BUTTON_RIGHT;
	if (button == GLFW_MOUSE_BUTTON_MIDDLE) return OF_MOUSE_BUTTON_MIDDLE;
	return button;
}

// The monitor that holds the window's top-left corner (the primary one when none does).
GLFWmonitor* monitorOf(GLFWwindow* window) {
	int wx = 0, wy = 0;
	if (window) glfwGetWindowPos(window, &wx, &wy);
	int count = 0;
	GLFWmonitor** monitors = glfwGetMonitors(&count);
	for (int i = 0; i < count; ++i) {
		int mx = 0, my = 0;
		glfwGetMonitorPos(monitors[i], &mx, &my);
		const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
		if (mode && wx >= mx && wx < mx + mode->width && wy >= my && wy < my + mode->height) return monitors[i];
	}
	return glfwGetPrimaryMonitor();
}

// The GL driver mallocs the window's colour and depth buffers (many MB each at 4 samples) and
// frees them at every change of size. glibc's dynamic mmap threshold rises to the largest block
// freed, so after the first resize those buffers came from the heap, whose freed holes stay
// resident: each resize added tens of MB for good. A fixed threshold (which also ends the dynamic
// one) keeps blocks of 1 MiB and more on mmap, given back when freed; a frame's smaller blocks
// stay on the heap as before. Fixing it also fixes the trim threshold at its 128 KiB default, and
// then every frame gave the top of the heap back and faulted it in again: it is raised to a bound
// a frame's own blocks stay below.
void giveBackLargeBlocks() {
#if defined(__GLIBC__)
	mallopt(M_MMAP_THRESHOLD, 1 << 20);
	mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
}

} // namespace

ofAppGLFWWindow::ofAppGLFWWindow() = default;

ofAppGLFWWindow::~ofAppGLFWWindow() { close(); }

void ofAppGLFWWindow::setNumSamples(int s) { samples = s; }

bool ofAppGLFWWindow::setupOpenGL(int w, int h, ofWindowMode mode) {
	close();
	giveBackLargeBlocks();
	glfwSetErrorCallback(errorCallback);
	if (!glfwInit()) {
		ofLogError("ofAppGLFWWindow") << "could not initialise GLFW";
		return false;
	}
	glfwStarted = true;
	windowMode = mode;

	int createW = w;
	int createH = h;
	GLFWmonitor* monitor = glfwGetPrimaryMonitor();
	const GLFWvidmode* video = monitor ? glfwGetVideoMode(monitor) : nullptr;
	if (mode != OF_WINDOW && video) {
		windowedW = w;
		windowedH = h;
		createW = video->width;
		createH = video->height;
	}

	for (int attemptSamples : {samples, 0}) {
		glfwDefaultWindowHints();
		glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
		glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
		glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
		glfwWindowHint(GLFW_RED_BITS, 8);
		glfwWindowHint(GLFW_GREEN_BITS, 8);
		glfwWindowHint(GLFW_BLUE_BITS, 8);
		glfwWindowHint(GLFW_ALPHA_BITS, 8);
		glfwWindowHint(GLFW_DEPTH_BITS, 24);
		glfwWindowHint(GLFW_STENCIL_BITS, 0);
		glfwWindowHint(GLFW_SAMPLES, attemptSamples);
		glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
		glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
		glfwWindowHint(GLFW_DECORATED, mode == OF_WINDOW ? GLFW_TRUE : GLFW_FALSE);
		if (!appName.empty()) {
			glfwWindowHintString(GLFW_X11_CLASS_NAME, appName.c_str());
			glfwWindowHintString(GLFW_X11_INSTANCE_NAME, appName.c_str());
		}
		window = glfwCreateWindow(createW, createH, appName.c_str(), nullptr, nullptr);
		if (window || attemptSamples == 0) break;
		ofLogWarning("ofAppGLFWWindow") << "no window with " << attemptSamples << " samples, trying without";
	}
	if (!window) {
		ofLogError("ofAppGLFWWindow") << "could not create a " << createW << "x" << createH << " window";
		close();
		return false;
	}

	glfwSetWindowUserPointer(window, this);
	glfwMakeContextCurrent(window);
	glfwSwapInterval(1);
	if (mode != OF_WINDOW && monitor) {
		int mx = 0, my = 0;
		glfwGetMonitorPos(monitor, &mx, &my);
		glfwSetWindowPos(window, mx, my);
	}
	glfwGetWindowSize(window, &width, &height);
	installCallbacks();

	int fbW = 0, fbH = 0;
	glfwGetFramebufferSize(window, &fbW, &fbH);
	ofGLSetContextAvailable(true);
	ofGLSetWindowSize(fbW, fbH);
	ofGLReadyCallback();
	glfwShowWindow(window);
	return true;
}

void ofAppGLFWWindow::installCallbacks() {
	glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
		owner(w)->onKey(key, scancode, action, mods);
	});
	glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int codepoint) { owner(w)->onChar(codepoint); });
	glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int mods) {
		owner(w)->onMouseButton(button, action, mods);
	});
	glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) { owner(w)->onCursorPos(x, y); });
	glfwSetWindowSizeCallback(window,
	                          [](GLFWwindow* w, int width, int height) { owner(w)->onWindowSize(width, height); });
	glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) { owner(w)->onCursorEnter(entered); });
	glfwSetDropCallback(window, [](GLFWwindow* w, int count, const char** paths) { owner(w)->onDrop(count, paths); });
}

void ofAppGLFWWindow::close() {
	if (window) {
		ofGLSetContextAvailable(false);
		glfwDestroyWindow(window);
		window = nullptr;
	}
	if (glfwStarted) {
		glfwTerminate();
		glfwStarted = false;
	}
	pending = PendingKey();
	pressedValues.clear();
	buttonPressed = false;
	width = height = 0;
}

bool ofAppGLFWWindow::getWindowShouldClose() const { return !window || glfwWindowShouldClose(window); }

void ofAppGLFWWindow::setWindowShouldClose() {
	if (window) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

void ofAppGLFWWindow::swapBuffers() {
	if (window) glfwSwapBuffers(window);
}

void ofAppGLFWWindow::pollEvents() {
	if (!window) return;
	glfwPollEvents();
	flushPendingKey();
}

int ofAppGLFWWindow::getWidth() const {
	return windowMode == OF_GAME_MODE ? static_cast<int>(getScreenSize().x) : width;
}

int ofAppGLFWWindow::getHeight() const {
	return windowMode == OF_GAME_MODE ? static_cast<int>(getScreenSize().y) : height;
}

ofVec3f ofAppGLFWWindow::getWindowSize() const {
	return ofVec3f(static_cast<float>(getWidth()), static_cast<float>(getHeight()), 0.0f);
}

ofVec3f ofAppGLFWWindow::getScreenSize() const {
	if (!glfwStarted) return ofVec3f();
	GLFWmonitor* monitor = monitorOf(window);
	const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
	if (!mode) return ofVec3f();
	return ofVec3f(static_cast<float>(mode->width), static_cast<float>(mode->height), 0.0f);
}

ofVec3f ofAppGLFWWindow::getWindowPosition() const {
	int x = 0, y = 0;
	if (window) glfwGetWindowPos(window, &x, &y);
	return ofVec3f(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

void ofAppGLFWWindow::setWindowPosition(int x, int y) {
	if (window) glfwSetWindowPos(window, x, y);
}

void ofAppGLFWWindow::setWindowShape(int w, int h) {
	if (window) glfwSetWindowSize(window, w, h);
}

void ofAppGLFWWindow::setWindowTitle(const std::string& title) {
	if (window) glfwSetWindowTitle(window, title.c_str());
}

// Fullscreen as on macOS: borderless and the size of the monitor holding the window; leaving it
// puts the window back where it was.
void ofAppGLFWWindow::setFullscreen(bool fullscreen) {
	if (!window || windowMode == OF_GAME_MODE) return;
	if (fullscreen == (windowMode == OF_FULLSCREEN)) return;
	if (fullscreen) {
		glfwGetWindowPos(window, &windowedX, &windowedY);
		glfwGetWindowSize(window, &windowedW, &windowedH);
		GLFWmonitor* monitor = monitorOf(window);
		const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
		if (!mode) return;
		int mx = 0, my = 0;
		glfwGetMonitorPos(monitor, &mx, &my);
		glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_FALSE);
		glfwSetWindowPos(window, mx, my);
		glfwSetWindowSize(window, mode->width, mode->height);
		windowMode = OF_FULLSCREEN;
	} else {
		glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_TRUE);
		glfwSetWindowSize(window, windowedW, windowedH);
		glfwSetWindowPos(window, windowedX, windowedY);
		windowMode = OF_WINDOW;
	}
}

void ofAppGLFWWindow::toggleFullscreen() {
	if (windowMode == OF_GAME_MODE) return;
	setFullscreen(windowMode == OF_WINDOW);
}

void ofAppGLFWWindow::hideCursor() {
	if (window) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}

void ofAppGLFWWindow::showCursor() {
	if (window) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void ofAppGLFWWindow::setVerticalSync(bool sync) {
	if (window) glfwSwapInterval(sync ? 1 : 0);
}

void ofAppGLFWWindow::pressKey(int value, int key, int scancode, unsigned int codepoint) {
	pressedValues[key] = value;
	ofNotifyKeyPressed(value, key, scancode, codepoint);
	if (value == OF_KEY_ESC && ofGetEscapeQuitsApp()) setWindowShouldClose();
}

// Printable keys wait for the character GLFW reports right after the key event; everything else is
// delivered at once. Repeats are presses without a release in between.
void ofAppGLFWWindow::onKey(int key, int scancode, int action, int mods) {
	flushPendingKey();
	if (action == GLFW_PRESS || action == GLFW_REPEAT) {
		if (producesCharacter(key)) {
			pending = PendingKey{true, key, scancode, mods};
		} else {
			const int value = specialKeyValue(key);
			pressKey(value, key, scancode, value > 0 && value < OF_KEY_MODIFIER ? static_cast<unsigned>(value) : 0);
		}
	} else if (action == GLFW_RELEASE) {
		int value = specialKeyValue(key);
		auto it = pressedValues.find(key);
		if (it != pressedValues.end()) {
			value = it->second;
			pressedValues.erase(it);
		} else if (producesCharacter(key)) {
			value = fallbackCharacter(key, mods);
		}
		const unsigned codepoint = value > 0 && value < OF_KEY_MODIFIER ? static_cast<unsigned>(value) : 0;
		ofNotifyKeyReleased(value, key, scancode, codepoint);
	}
}

void ofAppGLFWWindow::onChar(unsigned int codepoint) {
	if (!pending.waiting) return;
	pending.waiting = false;
	pressKey(static_cast<int>(codepoint), pending.key, pending.scancode, codepoint);
}

void ofAppGLFWWindow::flushPendingKey() {
	if (!pending.waiting) return;
	pending.waiting = false;
	const int value = fallbackCharacter(pending.key, pending.mods);
	pressKey(value, pending.key, pending.scancode, static_cast<unsigned>(value));
}

// Clicks happen where the last motion left the mouse.
void ofAppGLFWWindow::onMouseButton(int button, int action, int mods) {
	flushPendingKey();
	const int ofButton = toolkitButton(button, mods);
	const float x = static_cast<float>(ofGetMouseX());
	const float y = static_cast<float>(ofGetMouseY());
	if (action == GLFW_PRESS) {
		buttonPressed = true;
		buttonInUse = ofButton;
		ofNotifyMousePressed(x, y, ofButton);
	} else if (action == GLFW_RELEASE) {
		buttonPressed = false;
		ofNotifyMouseReleased(x, y, ofButton);
	}
}

void ofAppGLFWWindow::onCursorPos(double x, double y) {
	flushPendingKey();
	if (buttonPressed) {
		ofNotifyMouseDragged(static_cast<float>(x), static_cast<float>(y), buttonInUse);
	} else {
		ofNotifyMouseMoved(static_cast<float>(x), static_cast<float>(y));
	}
}

void ofAppGLFWWindow::onWindowSize(int w, int h) {
	width = w;
	height = h;
	int fbW = w, fbH = h;
	if (window) glfwGetFramebufferSize(window, &fbW, &fbH);
	ofGLSetWindowSize(fbW, fbH);
	ofNotifyWindowResized(w, h);
}

void ofAppGLFWWindow::onCursorEnter(int entered) { ofNotifyWindowEntry(entered); }

void ofAppGLFWWindow::onDrop(int count, const char** paths) {
	ofDragInfo info;
	for (int i = 0; i < count; ++i) info.files.emplace_back(paths[i]);
	ofNotifyDragEvent(info);
}
