#pragma once
// The core events every app sees, their argument types, and the keyboard and mouse state behind
// ofGetMouseX()/ofGetKeyPressed(). The window turns platform input into the ofNotify* calls below;
// tests call them (or the injection functions of ofTestDriver.h) to feed input without a device.

#include <string>
#include <vector>

#include "ofConstants.h"
#include "ofEvent.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

class ofEventArgs {};

class ofEntryEventArgs : public ofEventArgs {
public:
	int state = 0;
};

class ofKeyEventArgs : public ofEventArgs {
public:
	enum Type { Pressed, Released };
	ofKeyEventArgs() = default;
	ofKeyEventArgs(Type type, int key, int keycode = -1, int scancode = -1, unsigned int codepoint = 0)
	    : type(type), key(key), keycode(keycode), scancode(scancode), codepoint(codepoint) {}
	Type type = Pressed;
	int key = 0;
	int keycode = -1;
	int scancode = -1;
	unsigned int codepoint = 0;
};

class ofMouseEventArgs : public ofEventArgs, public ofVec2f {
public:
	enum Type { Pressed, Moved, Released, Dragged };
	ofMouseEventArgs() = default;
	ofMouseEventArgs(Type type, float x, float y, int button = 0) : ofVec2f(x, y), type(type), button(button) {}
	Type type = Moved;
	int button = 0;
};

class ofResizeEventArgs : public ofEventArgs {
public:
	ofResizeEventArgs() = default;
	ofResizeEventArgs(int w, int h) : width(w), height(h) {}
	int width = 0;
	int height = 0;
};

class ofAudioEventArgs : public ofEventArgs {
public:
	float* buffer = nullptr;
	int bufferSize = 0;
	int nChannels = 0;
};

class ofTouchEventArgs : public ofEventArgs, public ofVec2f {
public:
	enum Type { down, up, move, doubleTap, cancel };
	Type type = down;
	int id = 0;
};

class ofMessage : public ofEventArgs {
public:
	ofMessage() = default;
	ofMessage(std::string msg) : message(std::move(msg)) {}
	std::string message;
};

class ofDragInfo : public ofEventArgs {
public:
	std::vector<std::string> files;
	ofVec3f position;
};

class ofCoreEvents {
public:
	ofEvent<ofEventArgs> setup;
	ofEvent<ofEventArgs> update;
	ofEvent<ofEventArgs> draw;
	ofEvent<ofEventArgs> exit;

	ofEvent<ofEntryEventArgs> windowEntered;
	ofEvent<ofResizeEventArgs> windowResized;

	ofEvent<ofKeyEventArgs> keyPressed;
	ofEvent<ofKeyEventArgs> keyReleased;

	ofEvent<ofMouseEventArgs> mouseMoved;
	ofEvent<ofMouseEventArgs> mouseDragged;
	ofEvent<ofMouseEventArgs> mousePressed;
	ofEvent<ofMouseEventArgs> mouseReleased;

	ofEvent<ofAudioEventArgs> audioReceived;
	ofEvent<ofAudioEventArgs> audioRequested;

	ofEvent<ofTouchEventArgs> touchDown;
	ofEvent<ofTouchEventArgs> touchUp;
	ofEvent<ofTouchEventArgs> touchMoved;
	ofEvent<ofTouchEventArgs> touchDoubleTap;
	ofEvent<ofTouchEventArgs> touchCancelled;

	ofEvent<ofMessage> messageEvent;
	ofEvent<ofDragInfo> fileDragEvent;

	void enable();
	void disable();
};

ofCoreEvents& ofEvents();

// Input state.
int ofGetMouseX();
int ofGetMouseY();
int ofGetPreviousMouseX();
int ofGetPreviousMouseY();
bool ofGetMousePressed(int button = -1); // -1: any button
bool ofGetKeyPressed(int key = -1);      // -1: any key

void ofSetEscapeQuitsApp(bool quits);
bool ofGetEscapeQuitsApp();

// Test seams: set the state directly, without firing events.
void ofSetMousePosition(float x, float y); // previous = current, current = (x, y)
void ofSetMousePressedState(int button, bool pressed);
void ofSetKeyPressedState(int key, bool pressed);
void ofResetInputState(); // no keys or buttons down, mouse at (0, 0)

// Dispatch: update the state, then fire the core event.
void ofNotifySetup();
void ofNotifyUpdate();
void ofNotifyDraw();
void ofNotifyExit();
// A left/right modifier first fires the generic modifier, then the specific one.
void ofNotifyKeyPressed(int key, int keycode = -1, int scancode = -1, unsigned int codepoint = 0);
void ofNotifyKeyReleased(int key, int keycode = -1, int scancode = -1, unsigned int codepoint = 0);
void ofNotifyMousePressed(float x, float y, int button);
void ofNotifyMouseReleased(float x, float y, int button);
void ofNotifyMouseDragged(float x, float y, int button);
void ofNotifyMouseMoved(float x, float y);
void ofNotifyWindowResized(int width, int height);
void ofNotifyWindowEntry(int state);
void ofNotifyDragEvent(ofDragInfo info);
void ofSendMessage(ofMessage msg);
void ofSendMessage(std::string message);
