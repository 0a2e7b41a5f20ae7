// GL objects outliving their context: nothing is deleted once the context is gone, and a
// later context's objects (which may reuse the same names) are never deleted by them.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include "GLTestContext.h"
#include "ofFbo.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofLight.h"
#include "ofTexture.h"
#include "ofVbo.h"
#include "ofVboMesh.h"

namespace {

TEST(Teardown, ObjectsDestroyedAfterTheContextIsGone) {
	GLTestContext context;
	if (!context.open()) GTEST_SKIP() << "no GL context";
	auto tex = std::make_unique<ofTexture>();
	tex->allocate(16, 16, GL_RGBA);
	auto fbo = std::make_unique<ofFbo>();
	fbo->allocate(16, 16, GL_RGBA, 4);
	auto vbo = std::make_unique<ofVbo>();
	ofMesh mesh = ofMesh::box(1, 1, 1);
	vbo->setMesh(mesh, GL_STATIC_DRAW);
	auto vboMesh = std::make_unique<ofVboMesh>(ofMesh::sphere(1, 8));
	vboMesh->draw();
	auto light = std::make_unique<ofLight>();
	light->enable();
	ofDrawBitmapString("atlas", 10, 10);
	ASSERT_TRUE(tex->isAllocated());

	context.close();
	EXPECT_FALSE(ofGLIsContextAvailable());
	tex.reset();
	fbo.reset();
	vbo.reset();
	vboMesh.reset();
	light.reset();
}

TEST(Teardown, NamesFromAnEarlierContextAreNotDeletedInALaterOne) {
	auto first = std::make_unique<GLTestContext>();
	if (!first->open()) GTEST_SKIP() << "no GL context";
	auto old = std::make_unique<ofTexture>();
	old->allocate(8, 8, GL_RGBA);
	GLuint oldId = old->getTextureData().textureID;
	first.reset();

	GLTestContext second;
	ASSERT_TRUE(second.open());
	ofTexture fresh;
	fresh.allocate(8, 8, GL_RGBA);
	GLuint freshId = fresh.getTextureData().textureID;
	ASSERT_TRUE(glIsTexture(freshId));
	old.reset();
	EXPECT_TRUE(glIsTexture(freshId)) << "old id " << oldId << " fresh id " << freshId;

	// The bitmap font makes its atlas again in the new context.
	ofBackground(0);
	ofGLBeginFrame();
	ofSetColor(255);
	ofDrawBitmapString("\x7f", 20, 30);
	ofPixels pix = GLTestContext::readWindow();
	EXPECT_GT(pix.getColor(23, 25).r, 128);
}

} // namespace
