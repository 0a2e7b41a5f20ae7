#pragma once
// The application: override what you need; everything defaults to doing nothing. The run loop
// calls these through the core events at priority OF_EVENT_ORDER_APP.

#include "ofBaseSoundInput.h"
#include "ofBaseSoundOutput.h"
#include "ofEvents.h"

// Also a sound target, so a stream can deliver its blocks to the app.
class ofBaseApp : public ofBaseSoundInput, public ofBaseSoundOutput {
public:
	ofBaseApp() = default;
	virtual ~ofBaseApp() = default;

	virtual void setup() {}
	virtual void update() {}
	virtual void draw() {}
	virtual void exit() {}

	virtual void windowResized(int w, int h) { (void)w, (void)h; }
	virtual void keyPressed(int key) { (void)key; }
	virtual void keyReleased(int key) { (void)key; }
	virtual void mouseMoved(int x, int y) { (void)x, (void)y; }
	virtual void mouseDragged(int x, int y, int button) { (void)x, (void)y, (void)button; }
	virtual void mousePressed(int x, int y, int button) { (void)x, (void)y, (void)button; }
	virtual void mouseReleased(int x, int y, int button) { (void)x, (void)y, (void)button; }
	virtual void dragEvent(ofDragInfo dragInfo) { (void)dragInfo; }
	virtual void gotMessage(ofMessage msg) { (void)msg; }
	virtual void windowEntry(int state) { (void)state; }

	// Updated before the mouse methods are called.
	int mouseX = 0;
	int mouseY = 0;
};
