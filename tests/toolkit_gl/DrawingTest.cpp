// Drawing through meshes, vbos, primitives and the global shape, and the frame glue.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "of3dGraphics.h"
#include "ofCamera.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofVbo.h"
#include "ofVboMesh.h"

namespace {

class Drawing : public GLFrameTest {};

// The quad is built from two indexed triangles that share the 0–2 diagonal, and all four corners
// get the same colour. The vbo test relies on those indices being present.
ofMesh coloredQuad(float x, float y, float size, const ofFloatColor& c) {
	ofMesh m;
	m.addVertex(ofVec3f(x, y));
	m.addVertex(ofVec3f(x + size, y));
	m.addVertex(ofVec3f(x + size, y + size));
	m.addVertex(ofVec3f(x, y + size));
	for (int i = 0; i < 4; ++i) m.addColor(c);
	m.addTriangle(0, 1, 2);
	m.addTriangle(0, 2, 3);
	return m;
}

TEST_F(Drawing, VboMeshReuploadsChangedVertices) {
	ofVboMesh mesh(coloredQuad(10, 10, 20, ofFloatColor(1, 0, 0)));
	mesh.draw();
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(20, 20), ofColor(255, 0, 0)));

	// The vertices are edited in place, so the second draw must pick up the change and put the
	// quad at x 110..130.
	for (ofVec3f& v : mesh.getVertices()) v.x += 100;
	ofClear(0, 0, 0, 255);
	mesh.draw();
	pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(20, 20), ofColor(0, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(120, 20), ofColor(255, 0, 0)));
	// The colour array did not leak into later drawing.
	ofSetColor(0, 255, 0);
	ofRect(50, 80, 10, 10);
	pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(55, 85), ofColor(0, 255, 0)));
	GLTestContext::saveIfFailed(pix, "vbo_mesh_update");
}

TEST_F(Drawing, VboUpdateMeshKeepsIndicesAndRejectsBadOnes) {
	ofMesh mesh = coloredQuad(10, 10, 20, ofFloatColor(0, 0, 1));
	ofVbo vbo;
	vbo.setMesh(mesh, GL_DYNAMIC_DRAW);
	EXPECT_TRUE(vbo.getUsingColors());
	EXPECT_TRUE(vbo.getUsingIndices());
	EXPECT_FALSE(vbo.getUsingNormals());
	// Moving corner 2 from (30,30) to (60,60) stretches triangle 0-1-2. At y = 35 that triangle
	// spans x 35..45, so (40,35) is blue only if the update reached the GPU.
	mesh.getVertices()[2].set(60, 60, 0);
	vbo.updateMesh(mesh);
	// updateMesh clears the mesh's changed flag.
	EXPECT_FALSE(mesh.haveVertsChanged());
	vbo.drawElements(GL_TRIANGLES, vbo.getNumIndices());
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(40, 35), ofColor(0, 0, 255)));

	// Index 9 points past the four vertices. The test expects nothing to be drawn, so (15,12),
	// inside the first quad, stays black.
	std::vector<ofIndexType> bad = {0, 1, 9};
	vbo.setIndexData(bad.data(), 3, GL_STATIC_DRAW);
	ofClear(0, 0, 0, 255);
	vbo.drawElements(GL_TRIANGLES, 3);
	pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(15, 12), ofColor(0, 0, 0)));
}

TEST_F(Drawing, MeshDrawModesAndShortArrays) {
	ofMesh mesh = coloredQuad(10, 10, 40, ofFloatColor(1, 1, 0));
	// The top edge at y = 10 is lit and the interior stays black.
	mesh.drawWireframe();
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(30, 10), ofColor(255, 255, 0))); // top edge
	EXPECT_TRUE(near(pix.getColor(20, 40), ofColor(0, 0, 0)));     // inside stays empty

	// A colour array shorter than the vertices is ignored rather than read past.
	ofMesh shortColors = coloredQuad(60, 10, 20, ofFloatColor(1, 0, 0));
	// That leaves three colours for four vertices, so the quad is expected in the cyan set by
	// ofSetColor.
	shortColors.removeColor(3);
	ofSetColor(0, 255, 255);
	shortColors.draw();
	pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(70, 20), ofColor(0, 255, 255)));
	GLTestContext::saveIfFailed(pix, "mesh_modes");
}

TEST_F(Drawing, BoxAndSphereFilledAndWireframe) {
	ofCamera cam;
	cam.setPosition(0, 0, 100);
	cam.begin();
	ofSetColor(255, 0, 0);
	// The box is centred at x = -30 with size 30, so its front face is at z = 15. That is why the
	// probes below project points with z = 15.
	ofDrawBox(-30, 0, 0, 30);
	ofNoFill();
	ofDrawBox(30, 0, 0, 30);
	ofFill();
	ofDrawSphere(0, 30, 0, 6);
	ofRectangle vp(0, 0, GLTestContext::kWidth, GLTestContext::kHeight);
	ofVec3f filled = cam.worldToScreen(ofVec3f(-30, 0, 15), vp);
	ofVec3f hollow = cam.worldToScreen(ofVec3f(30, 0, 15), vp);
	// (30,15,15) is the top-front edge of the wireframe box. Either the pixel on it or the one
	// below may carry the line, checked with a tolerance of 100.
	ofVec3f edge = cam.worldToScreen(ofVec3f(30, 15, 15), vp);
	// A sphere of radius 6 at (0,30,0) has its front pole at z = 6.
	ofVec3f ball = cam.worldToScreen(ofVec3f(0, 30, 6), vp);
	cam.end();
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(static_cast<int>(filled.x), static_cast<int>(filled.y)), ofColor(255, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(static_cast<int>(hollow.x), static_cast<int>(hollow.y)), ofColor(0, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(static_cast<int>(edge.x), static_cast<int>(edge.y) + 1), ofColor(255, 0, 0), 100) ||
	            near(pix.getColor(static_cast<int>(edge.x), static_cast<int>(edge.y)), ofColor(255, 0, 0), 100));
	EXPECT_TRUE(near(pix.getColor(static_cast<int>(ball.x), static_cast<int>(ball.y)), ofColor(255, 0, 0)));
	// After the sphere is drawn the resolution reads 20.
	EXPECT_EQ(ofGetSphereResolution(), 20);
	GLTestContext::saveIfFailed(pix, "primitives_3d");
}

TEST_F(Drawing, GlobalShapeFillsConcaveOutlinesAndCircles) {
	ofSetColor(255);
	// An L shape: the notch stays empty.
	ofBeginShape();
	ofVertex(10, 10);
	ofVertex(50, 10);
	ofVertex(50, 20);
	ofVertex(20, 20);
	ofVertex(20, 50);
	ofVertex(10, 50);
	// Passing true closes the outline back to the first vertex.
	ofEndShape(true);
	ofNoFill();
	ofBeginShape();
	ofVertex(70, 10);
	ofVertex(110, 10);
	ofVertex(110, 50);
	ofVertex(70, 50);
	ofEndShape(true);
	ofFill();
	ofSetCircleResolution(40);
	ofCircle(140, 90, 10);
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_TRUE(near(pix.getColor(15, 40), ofColor(255, 255, 255)));
	// (40,40) lies in the notch of the L, outside both of its arms.
	EXPECT_TRUE(near(pix.getColor(40, 40), ofColor(0, 0, 0)));
	// The square is outline only, so its centre is dark and its top edge at y = 10 is lit
	// (tolerance 100).
	EXPECT_TRUE(near(pix.getColor(90, 30), ofColor(0, 0, 0)));
	EXPECT_TRUE(near(pix.getColor(90, 10), ofColor(255, 255, 255), 100));
	EXPECT_TRUE(near(pix.getColor(140, 90), ofColor(255, 255, 255)));
	// y = 78 is 12 above the centre of a circle of radius 10, so it is outside.
	EXPECT_TRUE(near(pix.getColor(140, 78), ofColor(0, 0, 0)));
	GLTestContext::saveIfFailed(pix, "global_shape");
}

TEST_F(Drawing, BackgroundAutoOffClearsAfterDrawForThreeFrames) {
	ofSetBackgroundAuto(false);
	for (int frame = 0; frame < 5; ++frame) {
		ofGLBeginFrame();
		ofSetColor(255, 0, 0);
		ofRect(10, 10, 10, 10);
		ofGLEndFrame();
		ofPixels pix = GLTestContext::readWindow();
		SCOPED_TRACE(frame);
		// With the automatic background off, frames 0, 1 and 2 still end cleared, so the rect
		// shows only from frame 3 on.
		EXPECT_EQ(near(pix.getColor(15, 15), ofColor(255, 0, 0)), frame >= 3);
	}
	// A resize starts the count again.
	ofGLSetWindowSize(GLTestContext::kWidth, GLTestContext::kHeight - 1);
	ofGLSetWindowSize(GLTestContext::kWidth, GLTestContext::kHeight);
	ofGLBeginFrame();
	ofRect(10, 10, 10, 10);
	ofGLEndFrame();
	// The first frame after the resize is cleared again, so the rect is gone.
	EXPECT_TRUE(near(GLTestContext::readWindow().getColor(15, 15), ofColor(0, 0, 0)));
	ofSetBackgroundAuto(true);
}

TEST_F(Drawing, ImageLoadedBeforeTheContextDrawsOnceOneExists) {
	ofPixels pix;
	pix.allocate(2, 2, 3);
	pix.setColor(ofColor(0, 255, 0));
	ofImage img;
	// With no context reported, setFromPixels cannot create the texture.
	ofGLSetContextAvailable(false);
	img.setFromPixels(pix);
	EXPECT_FALSE(img.getTextureReference().isAllocated());
	ofGLSetContextAvailable(true);
	ofSetColor(255);
	// Once a context is available, draw must upload the pending pixels.
	img.draw(10, 10, 20, 20);
	EXPECT_TRUE(near(GLTestContext::readWindow().getColor(20, 20), ofColor(0, 255, 0)));
}

} // namespace
