/*
 * Keeps the process-wide mouse and keyboard state and fires the core events that go with it. Each
 * ofNotify* function updates the InputState singleton first and then notifies the matching
 * ofEvents() event, so listeners already see the new state through ofGetMouseX() or
 * ofGetKeyPressed(). The test seams change the same state without firing anything. ofEvents() is a
 * heap object that is never freed, and enable()/disable() switch every core event on or off
 * together.
 */
#include "ofEvents.h"

#include <set>

namespace {

// mouse and previousMouse hold the last two positions; the sets hold the codes currently down, so
// repeated presses of one code collapse into a single entry.
struct InputState {
	ofVec2f mouse;
	ofVec2f previousMouse;
	std::set<int> pressedButtons;
	std::set<int> pressedKeys;
	bool escapeQuits = true;
};

// A function-local static exists on first use, whatever the order in which other statics are
// initialised.
InputState& input() {
	static InputState state;
	return state;
}

// previousMouse is the position before the latest move, so the previous-mouse getters lag by one
// event.
void moveMouse(float x, float y) {
	input().previousMouse = input().mouse;
	input().mouse.set(x, y);
}

// The generic constant for a left/right modifier, or 0 for any other key.
int genericModifier(int key) {
	switch (key) {
		case OF_KEY_LEFT_SHIFT:
		case OF_KEY_RIGHT_SHIFT:
			return OF_KEY_SHIFT;
		case OF_KEY_LEFT_CONTROL:
		case OF_KEY_RIGHT_CONTROL:
			return OF_KEY_CONTROL;
		case OF_KEY_LEFT_ALT:
		case OF_KEY_RIGHT_ALT:
			return OF_KEY_ALT;
		case OF_KEY_LEFT_SUPER:
		case OF_KEY_RIGHT_SUPER:
			return OF_KEY_SUPER;
		default:
			return 0;
	}
}

// Any type other than Pressed removes the key from pressedKeys; the state changes before listeners
// run.
void fireKey(ofEvent<ofKeyEventArgs>& event, ofKeyEventArgs::Type type, int key, int keycode, int scancode,
             unsigned int codepoint) {
	if (type == ofKeyEventArgs::Pressed) {
		input().pressedKeys.insert(key);
	} else {
		input().pressedKeys.erase(key);
	}
	ofKeyEventArgs args(type, key, keycode, scancode, codepoint);
	ofNotifyEvent(event, args);
}

void fireMouse(ofEvent<ofMouseEventArgs>& event, ofMouseEventArgs::Type type, float x, float y, int button) {
	moveMouse(x, y);
	ofMouseEventArgs args(type, x, y, button);
	ofNotifyEvent(event, args);
}

void fireEmpty(ofEvent<ofEventArgs>& event) {
	ofEventArgs args;
	ofNotifyEvent(event, args);
}

// A fold over the comma operator calls enable() or disable() on each event in argument order.
template <typename... Events>
void setAll(bool on, Events&... events) {
	((on ? events.enable() : events.disable()), ...);
}

void setEnabled(ofCoreEvents& e, bool on) {
	setAll(on, e.setup, e.update, e.draw, e.exit, e.windowEntered, e.windowResized, e.keyPressed, e.keyReleased,
	       e.mouseMoved, e.mouseDragged, e.mousePressed, e.mouseReleased, e.audioReceived, e.audioRequested,
	       e.touchDown, e.touchUp, e.touchMoved, e.touchDoubleTap, e.touchCancelled, e.messageEvent, e.fileDragEvent);
}

} // namespace

void ofCoreEvents::enable() { setEnabled(*this, true); }

void ofCoreEvents::disable() { setEnabled(*this, false); }

// Never destroyed: listeners may unregister from destructors of other statics at exit.
ofCoreEvents& ofEvents() {
	static ofCoreEvents* events = new ofCoreEvents;
	return *events;
}

int ofGetMouseX() { return static_cast<int>(input().mouse.x); }
int ofGetMouseY() { return static_cast<int>(input().mouse.y); }
int ofGetPreviousMouseX() { return static_cast<int>(input().previousMouse.x); }
int ofGetPreviousMouseY() { return static_cast<int>(input().previousMouse.y); }

bool ofGetMousePressed(int button) {
	// -1 asks about any button: true while at least one is held.
	if (button == -1) return !input().pressedButtons.empty();
	return input().pressedButtons.count(button) > 0;
}

bool ofGetKeyPressed(int key) {
	if (key == -1) return !input().pressedKeys.empty();
	return input().pressedKeys.count(key) > 0;
}

void ofSetEscapeQuitsApp(bool quits) { input().escapeQuits = quits; }
bool ofGetEscapeQuitsApp() { return input().escapeQuits; }

void ofSetMousePosition(float x, float y) { moveMouse(x, y); }

void ofSetMousePressedState(int button, bool pressed) {
	if (pressed) {
		input().pressedButtons.insert(button);
	} else {
		input().pressedButtons.erase(button);
	}
}

void ofSetKeyPressedState(int key, bool pressed) {
	if (pressed) {
		input().pressedKeys.insert(key);
	} else {
		input().pressedKeys.erase(key);
	}
}

void ofResetInputState() {
	const bool quits = input().escapeQuits;
	// Replaces the whole state but carries escapeQuits over, since it is a setting rather than
	// input.
	input() = InputState();
	input().escapeQuits = quits;
}

void ofNotifySetup() { fireEmpty(ofEvents().setup); }
void ofNotifyUpdate() { fireEmpty(ofEvents().update); }
void ofNotifyDraw() { fireEmpty(ofEvents().draw); }
void ofNotifyExit() { fireEmpty(ofEvents().exit); }

void ofNotifyKeyPressed(int key, int keycode, int scancode, unsigned int codepoint) {
	// A left or right modifier fires twice, generic code first: OF_KEY_LEFT_SHIFT marks both
	// OF_KEY_SHIFT and OF_KEY_LEFT_SHIFT as pressed.
	if (int generic = genericModifier(key)) {
		fireKey(ofEvents().keyPressed, ofKeyEventArgs::Pressed, generic, keycode, scancode, codepoint);
	}
	fireKey(ofEvents().keyPressed, ofKeyEventArgs::Pressed, key, keycode, scancode, codepoint);
}

void ofNotifyKeyReleased(int key, int keycode, int scancode, unsigned int codepoint) {
	// Releasing either side clears the generic code, even while the other side is still held.
	if (int generic = genericModifier(key)) {
		fireKey(ofEvents().keyReleased, ofKeyEventArgs::Released, generic, keycode, scancode, codepoint);
	}
	fireKey(ofEvents().keyReleased, ofKeyEventArgs::Released, key, keycode, scancode, codepoint);
}

void ofNotifyMousePressed(float x, float y, int button) {
	// The button set changes before the event, and fireMouse also moves the cursor, so listeners
	// see both.
	input().pressedButtons.insert(button);
	fireMouse(ofEvents().mousePressed, ofMouseEventArgs::Pressed, x, y, button);
}

void ofNotifyMouseReleased(float x, float y, int button) {
	input().pressedButtons.erase(button);
	fireMouse(ofEvents().mouseReleased, ofMouseEventArgs::Released, x, y, button);
}

// Dragging changes only the position; the button set stays as the press left it.
void ofNotifyMouseDragged(float x, float y, int button) {
	fireMouse(ofEvents().mouseDragged, ofMouseEventArgs::Dragged, x, y, button);
}

// Move events carry button 0.
void ofNotifyMouseMoved(float x, float y) { fireMouse(ofEvents().mouseMoved, ofMouseEventArgs::Moved, x, y, 0); }

void ofNotifyWindowResized(int width, int height) {
	ofResizeEventArgs args(width, height);
	ofNotifyEvent(ofEvents().windowResized, args);
}

void ofNotifyWindowEntry(int state) {
	ofEntryEventArgs args;
	args.state = state;
	ofNotifyEvent(ofEvents().windowEntered, args);
}

void ofNotifyDragEvent(ofDragInfo info) {
	// Overwrites the drop position with the last known mouse position, truncated to whole pixels.
	info.position.set(static_cast<float>(ofGetMouseX()), static_cast<float>(ofGetMouseY()), 0.0f);
	ofNotifyEvent(ofEvents().fileDragEvent, info);
}

void ofSendMessage(ofMessage msg) { ofNotifyEvent(ofEvents().messageEvent, msg); }

void ofSendMessage(std::string message) { ofSendMessage(ofMessage(std::move(message))); }
