#pragma once

#include "InputType.h"
#include "ofVec2f.h"

// The app-wide state the scenes and effects read each frame. ofApp derives from it, so the
// statics are ofApp's own (ofApp::deltaTime); the scenes include this header and not the app.
// Main thread only.
class ofAppFrameState {
public:
	static float deltaTime;    // this frame's clamped frame time in seconds
	static int sceneType;      // a SceneType's number, or an index outside the list: no scene is active
	static int inputType;      // the last source number taken: an InputType's, or any other not below 0
	static int inputTypeQueue; // the source number the end of the next update applies when not below 0 (-1: none)
	static ofVec2f mouseScreenPos;
	static ofVec2f mouseScreenPrevPos;
	static float lastTimeMouseWasGoodToMe;

	// True while the mouse was last seen inside the window less than 10 seconds ago.
	static bool isMouseInteracting();
	// Queues a change of audio source for the end of the next update; the last call in a frame wins.
	static void onInputTypeChangeQueued(InputType type);
	static void onInputTypeChangeQueued(int type);

protected:
	ofAppFrameState() = default;
	~ofAppFrameState() = default;
};
