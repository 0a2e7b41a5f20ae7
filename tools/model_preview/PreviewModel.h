#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofxFBXManager.h"
#include "ofxFBXScene.h"

// A model file loaded for a look and posed by one model player, as the program poses it: the rest
// pose, or one frame of its animation.
class PreviewModel {
public:
	// withGL: build vertex buffers and textures (needs a GL context); without, posing still works.
	bool load(const std::string& path, bool withGL = true);
	const std::string& error() const { return error_; }

	bool isAnimated() const { return animated_; }
	// A frame of the animation on its 24 fps grid; the rest pose for a negative frame or a model
	// without animation.
	void pose(int frame);
	// The player's skinned vertices placed by their mesh nodes, in model space.
	std::vector<ofVec3f> vertices() const;
	// The texture coordinates the player draws with.
	std::vector<ofVec2f> texCoords() const;
	// Draws through the player, materials and textures included.
	void draw();

private:
	std::unique_ptr<ofxFBXScene> scene_;
	std::unique_ptr<ofxFBXManager> player_;
	bool animated_ = false;
	std::string error_;
};
