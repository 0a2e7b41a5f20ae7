/*
 * Checks how raw GLFW-style input injected through the ofInject* functions reaches an ofBaseApp:
 * the key values delivered, how characters pair with key events, and how mouse buttons and
 * positions are translated. The Input fixture starts an ofTestDriver with an InputApp that writes
 * what it receives into a Seen record owned by the fixture; each test injects events and then
 * compares the recorded lists. Escape-quits is switched off for each test so an injected escape
 * key is delivered instead of ending the app, and switched back on in TearDown.
 */
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofTestDriver.h"

namespace {

// order holds "app" entries interleaved with a listener's entries, to show which ran first.
struct Seen {
	std::vector<int> pressed;
	std::vector<int> released;
	std::vector<std::string> mouse;
	std::vector<std::string> order;
};

// Holds a reference to the fixture's Seen, so the fixture must outlive the app.
class InputApp : public ofBaseApp {
public:
	explicit InputApp(Seen& s) : seen(s) {}
	void keyPressed(int key) override {
		seen.pressed.push_back(key);
		seen.order.push_back("app");
	}
	void keyReleased(int key) override { seen.released.push_back(key); }
	void mouseMoved(int x, int y) override { note("moved", x, y, -1); }
	void mouseDragged(int x, int y, int button) override { note("dragged", x, y, button); }
	void mousePressed(int x, int y, int button) override { note("pressed", x, y, button); }
	void mouseReleased(int x, int y, int button) override { note("released", x, y, button); }

private:
	// mouseX/mouseY are already updated when the method runs.
	void note(const char* what, int x, int y, int button) {
		// Compares the app's own mouseX and mouseY with the arguments, so the position must
		// already be updated before dispatch.
		EXPECT_EQ(mouseX, x);
		EXPECT_EQ(mouseY, y);
		// Produces e.g. "pressed 10,20 b2"; a move passes button -1 and gets no button suffix.
		seen.mouse.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) +
		                     (button >= 0 ? " b" + std::to_string(button) : ""));
	}
	Seen& seen;
};

class Input : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(driver.setup(new InputApp(seen)));
		ofSetEscapeQuitsApp(false);
	}
	void TearDown() override {
		ofSetEscapeQuitsApp(true);
		driver.exit();
	}
	Seen seen;
	ofTestDriver driver;
};

TEST_F(Input, KeyValuesFollowTheMacBuild) {
	struct Case {
		const char* what;
		int glfwKey;
		unsigned codepoint;
		int mods;
		std::vector<int> expected;
	};
	// Special keys map to OF_KEY constants, printable keys deliver their character, a
	// control-modified letter without a character delivers the lowercase letter, modifiers deliver
	// the generic then the side-specific value, and a key with no value delivers 0.
	const std::vector<Case> cases = {
	        {"backspace", GLFW_KEY_BACKSPACE, 0, 0, {127}},
	        {"delete", GLFW_KEY_DELETE, 0, 0, {8}},
	        {"return", GLFW_KEY_ENTER, 0, 0, {OF_KEY_RETURN}},
	        {"keypad enter", GLFW_KEY_KP_ENTER, 0, 0, {OF_KEY_RETURN}},
	        {"tab", GLFW_KEY_TAB, 0, 0, {OF_KEY_TAB}},
	        {"escape", GLFW_KEY_ESCAPE, 0, 0, {OF_KEY_ESC}},
	        {"f1", GLFW_KEY_F1, 0, 0, {OF_KEY_F1}},
	        {"f12", GLFW_KEY_F12, 0, 0, {OF_KEY_F12}},
	        {"up", GLFW_KEY_UP, 0, 0, {OF_KEY_UP}},
	        {"page down", GLFW_KEY_PAGE_DOWN, 0, 0, {OF_KEY_PAGE_DOWN}},
	        {"letter", GLFW_KEY_A, 'a', 0, {'a'}},
	        {"shifted letter", GLFW_KEY_A, 'A', GLFW_MOD_SHIFT, {'A'}},
	        {"shifted digit", GLFW_KEY_1, '!', GLFW_MOD_SHIFT, {'!'}},
	        {"ctrl letter without character", GLFW_KEY_S, 0, GLFW_MOD_CONTROL, {'s'}},
	        {"space", GLFW_KEY_SPACE, ' ', 0, {' '}},
	        {"non-ascii character", GLFW_KEY_SEMICOLON, 0xF6, 0, {0xF6}},
	        {"left shift", GLFW_KEY_LEFT_SHIFT, 0, 0, {OF_KEY_SHIFT, OF_KEY_LEFT_SHIFT}},
	        {"right control", GLFW_KEY_RIGHT_CONTROL, 0, 0, {OF_KEY_CONTROL, OF_KEY_RIGHT_CONTROL}},
	        {"left alt", GLFW_KEY_LEFT_ALT, 0, 0, {OF_KEY_ALT, OF_KEY_LEFT_ALT}},
	        {"right super", GLFW_KEY_RIGHT_SUPER, 0, 0, {OF_KEY_SUPER, OF_KEY_RIGHT_SUPER}},
	        {"key without a value", GLFW_KEY_CAPS_LOCK, 0, 0, {0}},
	};
	for (const auto& c : cases) {
		seen.pressed.clear();
		ofInjectKeyPressed(c.glfwKey, c.codepoint, c.mods);
		EXPECT_EQ(seen.pressed, c.expected) << c.what;
		// Releasing each key keeps the pressed state empty for the next case and for the final
		// check.
		ofInjectKeyReleased(c.glfwKey, c.mods);
	}
	EXPECT_FALSE(ofGetKeyPressed());
}

TEST_F(Input, ReleaseReportsTheValueThePressDelivered) {
	ofInjectKeyPressed(GLFW_KEY_LEFT_SHIFT);
	ofInjectKeyPressed(GLFW_KEY_A, 'A', GLFW_MOD_SHIFT);
	EXPECT_TRUE(ofGetKeyPressed('A'));
	EXPECT_FALSE(ofGetKeyPressed('a'));
	ofInjectKeyReleased(GLFW_KEY_LEFT_SHIFT);
	// Shift is already up, yet the release reports 'A', the value the press delivered, rather than
	// recomputing it from the modifiers.
	ofInjectKeyReleased(GLFW_KEY_A); // shift is already up
	EXPECT_EQ(seen.released, (std::vector<int>{OF_KEY_SHIFT, OF_KEY_LEFT_SHIFT, 'A'}));
	EXPECT_FALSE(ofGetKeyPressed());
}

TEST_F(Input, AutoRepeatPressesAgainWithoutRelease) {
	ofInjectKeyPressed(GLFW_KEY_B, 'b');
	// A repeat is delivered as another press with no release in between.
	ofInjectKeyRepeated(GLFW_KEY_B, 'b');
	ofInjectKeyRepeated(GLFW_KEY_B, 'b');
	ofInjectKeyReleased(GLFW_KEY_B);
	EXPECT_EQ(seen.pressed, (std::vector<int>{'b', 'b', 'b'}));
	EXPECT_EQ(seen.released, (std::vector<int>{'b'}));
}

// A raw key event waits for its character; the next event delivers it without one.
TEST_F(Input, CharacterPairsWithTheKeyEventBeforeIt) {
	ofInjectKey(GLFW_KEY_Q, GLFW_PRESS, GLFW_MOD_SHIFT);
	EXPECT_TRUE(seen.pressed.empty());
	ofInjectChar('Q');
	// This key event sends the waiting Q out with the 'Q' just injected; W then waits.
	ofInjectKey(GLFW_KEY_W, GLFW_PRESS, GLFW_MOD_CONTROL);
	// The mouse event delivers the waiting W without a character, so it arrives as 'w'.
	ofInjectMouseMoved(1, 1);
	ofInjectChar('x'); // no key waiting: ignored
	EXPECT_EQ(seen.pressed, (std::vector<int>{'Q', 'w'}));
}

struct LaterListener {
	Seen* seen;
	void onKey(ofKeyEventArgs&) { seen->order.push_back("listener"); }
};

TEST_F(Input, AppMethodsRunBeforeDefaultPriorityListeners) {
	LaterListener later{&seen};
	ofAddListener(ofEvents().keyPressed, &later, &LaterListener::onKey);
	ofInjectKeyPressed(GLFW_KEY_K, 'k');
	ofRemoveListener(ofEvents().keyPressed, &later, &LaterListener::onKey);
	// The app's keyPressed is recorded before the listener added at default priority.
	EXPECT_EQ(seen.order, (std::vector<std::string>{"app", "listener"}));
}

TEST_F(Input, MouseButtonsAreRenumberedAndClicksUseTheLastMotionPosition) {
	// Coordinates are truncated: 10.9,20.2 arrives as 10,20.
	ofInjectMouseMoved(10.9, 20.2);
	ofInjectMousePressed(GLFW_MOUSE_BUTTON_RIGHT);
	EXPECT_TRUE(ofGetMousePressed(OF_MOUSE_BUTTON_RIGHT));
	// Moving with the right button held is reported as a drag.
	ofInjectMouseMoved(30, 40);
	ofInjectMouseReleased(GLFW_MOUSE_BUTTON_RIGHT);
	EXPECT_FALSE(ofGetMousePressed());
	ofInjectMouseMoved(31, 41);
	ofInjectMousePressed(GLFW_MOUSE_BUTTON_MIDDLE);
	ofInjectMouseReleased(GLFW_MOUSE_BUTTON_MIDDLE);
	// With control held the left button arrives as button 2, like right; with alt it arrives as
	// button 1, like middle.
	ofInjectMousePressed(GLFW_MOUSE_BUTTON_LEFT, GLFW_MOD_CONTROL);
	ofInjectMouseReleased(GLFW_MOUSE_BUTTON_LEFT, GLFW_MOD_CONTROL);
	ofInjectMousePressed(GLFW_MOUSE_BUTTON_LEFT, GLFW_MOD_ALT);
	ofInjectMouseReleased(GLFW_MOUSE_BUTTON_LEFT, GLFW_MOD_ALT);
	ofInjectMousePressed(GLFW_MOUSE_BUTTON_LEFT);
	// Clicks do not move the pointer, so after several at 31,41 the previous X is 31 too.
	EXPECT_EQ(ofGetPreviousMouseX(), 31);
	ofInjectMouseMoved(50, 60);
	// The drag to 50,60 shifts the current 31 into previous.
	EXPECT_EQ(ofGetPreviousMouseX(), 31);
	EXPECT_EQ(ofGetMouseY(), 60);
	EXPECT_EQ(seen.mouse, (std::vector<std::string>{
	                              "moved 10,20",
	                              "pressed 10,20 b2",
	                              "dragged 30,40 b2",
	                              "released 30,40 b2",
	                              "moved 31,41",
	                              "pressed 31,41 b1",
	                              "released 31,41 b1",
	                              "pressed 31,41 b2",
	                              "released 31,41 b2",
	                              "pressed 31,41 b1",
	                              "released 31,41 b1",
	                              "pressed 31,41 b0",
	                              "dragged 50,60 b0",
	                      }));
}

} // namespace
