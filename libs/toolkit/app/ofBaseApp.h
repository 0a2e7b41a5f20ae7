#pragma once
// The application: override what you need; everything defaults to doing nothing. The run loop
// calls these through the core events at priority OF_EVENT_ORDER_APP.

#include "ofEvents.h"

class ofBaseApp {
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

	virtual void audioIn(float* input, int bufferSize, int nChannels) { (void)input, (void)bufferSize, (void)nChannels; }
	virtual void audioOut(float* output, int bufferSize, int nChannels) { (void)output, (void)bufferSize, (void)nChannels; }
	virtual void audioIn(float* input, int bufferSize, int nChannels, int deviceID, long unsigned long tickCount) {
		(void)deviceID, (void)tickCount;
		audioIn(input, bufferSize, nChannels);
	}
	virtual void audioOut(float* output, int bufferSize, int nChannels, int deviceID, long unsigned long tickCount) {
		(void)deviceID, (void)tickCount;
		audioOut(output, bufferSize, nChannels);
	}

	// Updated before the mouse methods are called.
	int mouseX = 0;
	int mouseY = 0;
};
