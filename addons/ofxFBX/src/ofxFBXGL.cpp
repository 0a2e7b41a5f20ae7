/*
 * Both calls do nothing without a context, so a headless load creates no GL objects.
 */
#include "ofxFBXGL.h"

void ofxFBXGL::setMesh(ofVbo& vbo, const ofMesh& mesh) const {
	if (bHasContext) vbo.setMesh(mesh, GL_DYNAMIC_DRAW);
}

void ofxFBXGL::loadTexture(ofTexture& texture, const ofPixels& pixels) const {
	if (!bHasContext) return;
	texture.allocate(pixels, false);
	texture.loadData(pixels);
}
