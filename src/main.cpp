/*
 * Opens a 1400 by 868 GL window and runs the app in it.
 */
#include "ofApp.h"

int main() {
	ofAppGLFWWindow window;
	window.setAppName("Kelvory");
	ofSetupOpenGL(&window, 1400, 868, OF_WINDOW);
	return ofRunApp(new ofApp());
}
