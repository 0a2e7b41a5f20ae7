#pragma once

#include "ofMesh.h"
#include "ofPixels.h"
#include "ofTexture.h"
#include "ofVbo.h"

// The GL work of loading a model: vertex buffers of built meshes and textures of read images.
// Without a context (unit tests, the fuzzer) it makes no GL objects: buffers stay unallocated,
// so meshes draw nothing, and textures stay empty while everything else loads as usual.
class ofxFBXGL {
public:
	explicit ofxFBXGL(bool bHasContext = true) : bHasContext(bHasContext) {}
	static ofxFBXGL headless() { return ofxFBXGL(false); }

	bool hasContext() const { return bHasContext; }
	// Dynamic usage: every player re-uploads its own vertex copy before drawing.
	void setMesh(ofVbo& vbo, const ofMesh& mesh) const;
	// A 2D texture with normalised coordinates, whatever the rectangle-texture switch says.
	void loadTexture(ofTexture& texture, const ofPixels& pixels) const;

private:
	bool bHasContext;
};
