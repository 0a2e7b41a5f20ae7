#pragma once

#include <string>
#include <vector>

#include "ofColor.h"
#include "ofEvents.h"
#include "ofImage.h"
#include "ofNode.h"
#include "ofRectangle.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

// A clickable image in the 3D scene, centred on its node and hit-tested in screen space through
// the rig's camera. Owners poll bPressed. It registers mouse listeners with its own address, so it
// is neither copyable nor movable; the destructor removes them.
class Button3D {
public:
	Button3D() = default;
	~Button3D();
	Button3D(const Button3D&) = delete;
	Button3D& operator=(const Button3D&) = delete;
	Button3D(Button3D&&) = delete;
	Button3D& operator=(Button3D&&) = delete;

	// A missing image logs one line and leaves the button empty (a 2 x 2 pixel hit box at its node).
	void load(std::string file);
	void update(float dt);
	void draw();

	void enable();
	void disable();
	bool isEnabled() const { return bEnabled; }

	void onMouseMoved(ofMouseEventArgs& args);
	void onMousePressed(ofMouseEventArgs& args);
	void onMouseReleased(ofMouseEventArgs& args);

	ofNode node;
	std::vector<ofVec3f> corners;
	std::vector<ofVec2f> screenCorners;
	bool bEnabled = false;
	ofRectangle hitRect;
	ofImage image;
	float targetScale = 1;
	ofColor color = ofColor(255, 185, 109);
	ofColor overColor = ofColor(240, 20, 60);
	bool bOver = false;
	bool bPressed = false;
};
