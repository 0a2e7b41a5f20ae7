// Drawing scene meshes with their materials in a GL context: copies that share one vertex buffer,
// and what a material's begin and end leave in GL.
#include <gtest/gtest.h>

#include "FbxSceneSupport.h"
#include "GLTestContext.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofxFBXMeshMaterial.h"

using namespace fbx_scene_test;

namespace {

// The atlas is 2 x 2 cells counted from the image's top-left: red, green / blue, white.
const ofColor kCells[] = {ofColor(255, 0, 0), ofColor(0, 255, 0), ofColor(0, 0, 255), ofColor(255, 255, 255)};

// Points a copy of the card (UVs 0..1) at the middle of one atlas cell, as a dog picks its skin.
void showCell(ofMesh& copy, const ofMesh& card, int cell) {
	const float col = static_cast<float>(cell % 2), row = static_cast<float>(cell / 2);
	std::vector<ofVec2f>& uvs = copy.getTexCoords();
	for (size_t i = 0; i < uvs.size(); ++i) {
		const ofVec2f uv = card.getTexCoord(static_cast<ofIndexType>(i));
		uvs[i] = ofVec2f((col + 0.25f + 0.5f * uv.x) * 0.5f, (1.0f - row + 0.25f + 0.5f * uv.y) * 0.5f);
	}
}

// The card is a unit square: drawn 60 pixels wide with its corner at x.
void drawAt(ofxFBXMesh& card, ofMesh& copy, float x) {
	ofPushMatrix();
	ofTranslate(x, 30);
	ofScale(60, 60, 1);
	card.draw(&copy);
	ofPopMatrix();
}

class FbxSceneDraw : public GLFrameTest {
protected:
	void SetUp() override {
		GLFrameTest::SetUp();
		useTestDataFolder();
		ofSetColor(255);
	}
};

} // namespace

TEST_F(FbxSceneDraw, CopiesSharingOneBufferEachShowTheirOwnAtlasCell) {
	ofxFBXScene scene;
	ASSERT_TRUE(scene.load("fbx_scene/atlas_quad.fbx"));
	ASSERT_EQ(scene.getMeshes().size(), 1u);
	ofxFBXMesh& card = *scene.getMeshes()[0];
	ofMesh left, right;
	card.configureMesh(left);
	card.configureMesh(right);
	showCell(left, card.getOFMesh(), 1);
	showCell(right, card.getOFMesh(), 2);
	// Cells are written once; from the second frame on nothing is marked changed any more.
	for (int frame = 0; frame < 3; ++frame) {
		SCOPED_TRACE(frame);
		glClear(GL_COLOR_BUFFER_BIT);
		drawAt(card, left, 10);
		drawAt(card, right, 90);
		const ofPixels pixels = GLTestContext::readWindow();
		GLTestContext::saveIfFailed(pixels, "fbx_scene_atlas_cells");
		EXPECT_TRUE(near(pixels.getColor(40, 60), kCells[1])) << pixels.getColor(40, 60);
		EXPECT_TRUE(near(pixels.getColor(120, 60), kCells[2])) << pixels.getColor(120, 60);
		EXPECT_TRUE(near(pixels.getColor(80, 60), ofColor(0)));
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FbxSceneDraw, ACopyWithoutTextureCoordinatesDrawsUntexturedForThatDrawOnly) {
	ofxFBXScene scene;
	ASSERT_TRUE(scene.load("fbx_scene/atlas_quad.fbx"));
	ofxFBXMesh& card = *scene.getMeshes()[0];
	ofxFBXMeshMaterial* material = scene.getMaterialOf(card.fbxMesh->node(0), 0);
	ASSERT_NE(material, nullptr);
	ASSERT_NE(material->getTexture(), nullptr);
	ofMesh plain;
	card.configureMesh(plain);
	plain.clearTexCoords();
	drawAt(card, plain, 10);
	const ofPixels pixels = GLTestContext::readWindow();
	GLTestContext::saveIfFailed(pixels, "fbx_scene_untextured");
	EXPECT_TRUE(near(pixels.getColor(40, 60), ofColor(255))) << pixels.getColor(40, 60);
	EXPECT_TRUE(material->areTexturesEnabled());
}

TEST_F(FbxSceneDraw, AMeshBuiltWithoutGLDrawsNothing) {
	ofxFBXScene scene;
	scene.gl = ofxFBXGL::headless();
	ASSERT_TRUE(scene.load("fbx_scene/atlas_quad.fbx"));
	ofxFBXMesh& card = *scene.getMeshes()[0];
	ofMesh copy;
	card.configureMesh(copy);
	glDisable(GL_NORMALIZE);
	drawAt(card, copy, 10);
	const ofPixels pixels = GLTestContext::readWindow();
	EXPECT_TRUE(near(pixels.getColor(40, 60), ofColor(0)));
	EXPECT_TRUE(glIsEnabled(GL_NORMALIZE)) << "switched on even when nothing is drawn";
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FbxSceneDraw, NormalisingIsSwitchedOnByEveryDraw) {
	ofxFBXScene scene;
	ASSERT_TRUE(scene.load("fbx_scene/atlas_quad.fbx"));
	ofxFBXMesh& card = *scene.getMeshes()[0];
	ofMesh copy, shorter;
	card.configureMesh(copy);
	card.configureMesh(shorter);
	shorter.getVertices().pop_back(); // not drawn: the index buffer would read past it
	for (ofMesh* target : {&copy, &shorter, static_cast<ofMesh*>(nullptr)}) {
		glDisable(GL_NORMALIZE);
		card.draw(target);
		EXPECT_TRUE(glIsEnabled(GL_NORMALIZE)) << (target ? target->getNumVertices() : 0);
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FbxSceneDraw, MaterialBeginAndEndFollowTheirSwitches) {
	ofxFBXScene scene;
	ASSERT_TRUE(scene.load("fbx_scene/atlas_quad.fbx"));
	ofxFBXMeshMaterial* material = scene.getMaterialOf(scene.getMeshes()[0]->fbxMesh->node(0), 0);
	ASSERT_NE(material, nullptr);
	const GLint textureId = static_cast<GLint>(material->getTexture()->getTextureData().textureID);
	material->setDiffuseColor(ofFloatColor(0.25f, 0.5f, 0.75f, 1.0f));

	struct Case {
		const char* name;
		bool textures, enabled;
		bool colours, bound;
	};
	const Case cases[] = {
	        {"everything on", true, true, true, true},
	        {"textures off", false, true, true, false},
	        {"disabled", true, false, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		c.textures ? material->enableTextures() : material->disableTextures();
		if (!c.enabled) material->disable();
		const float unset[4] = {0.1f, 0.1f, 0.1f, 1.0f};
		glMaterialfv(GL_FRONT, GL_DIFFUSE, unset);
		material->begin();
		GLfloat diffuse[4] = {0, 0, 0, 0};
		glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
		GLint bound = -1;
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
		EXPECT_EQ(diffuse[2] == 0.75f, c.colours);
		EXPECT_EQ(bound == textureId, c.bound);
		EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, c.bound);
		material->end();
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
		EXPECT_EQ(bound, 0);
		EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
	}
}

// The left square uses material 0, a red texture; the right one material 3, which its node does
// not have: that range draws in the current colour, without material or texture.
TEST_F(FbxSceneDraw, ARangePastTheNodesMaterialsDrawsWithoutMaterialOrTexture) {
	ofxFBXScene scene;
	ASSERT_TRUE(scene.load("fbx_scene/past_materials.fbx"));
	ASSERT_EQ(scene.getMeshes().size(), 1u);
	ofxFBXMesh& strip = *scene.getMeshes()[0];
	ASSERT_EQ(strip.getNumSubMeshes(), 4);
	ofMesh copy;
	strip.configureMesh(copy);
	drawAt(strip, copy, 10);
	const ofPixels pixels = GLTestContext::readWindow();
	GLTestContext::saveIfFailed(pixels, "fbx_scene_past_materials");
	EXPECT_TRUE(near(pixels.getColor(40, 60), ofColor(255, 0, 0))) << pixels.getColor(40, 60);
	EXPECT_TRUE(near(pixels.getColor(100, 60), ofColor(255))) << pixels.getColor(100, 60);
	EXPECT_TRUE(near(pixels.getColor(145, 60), ofColor(0))) << pixels.getColor(145, 60);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Material 0 (a red texture) has an empty range; the square uses material 1, white without a
// texture. Material 0 still begins and ends, so a texture bound before the draw (as the dog scene
// binds its atlas) is unbound by it and the square draws untextured.
TEST_F(FbxSceneDraw, AnEmptyRangeStillBeginsAndEndsItsMaterial) {
	ofxFBXScene scene;
	ASSERT_TRUE(scene.load("fbx_scene/empty_range.fbx"));
	ASSERT_EQ(scene.getMeshes().size(), 1u);
	ofxFBXMesh& square = *scene.getMeshes()[0];
	ASSERT_EQ(square.getNumSubMeshes(), 2);
	ASSERT_EQ(square.getSubMeshes()[0].indexCount, 0);
	ASSERT_NE(scene.getMaterialOf(square.fbxMesh->node(0), 0)->getTexture(), nullptr);
	ofPixels greenPixels;
	ASSERT_TRUE(ofLoadImage(greenPixels, "fbx_scene/cell_b.png"));
	ofTexture green;
	green.allocate(greenPixels, false);
	green.loadData(greenPixels);
	ofMesh copy;
	square.configureMesh(copy);
	glEnable(GL_TEXTURE_2D);
	glBindTexture(GL_TEXTURE_2D, green.getTextureData().textureID);
	drawAt(square, copy, 10);
	const ofPixels pixels = GLTestContext::readWindow();
	GLTestContext::saveIfFailed(pixels, "fbx_scene_empty_range");
	EXPECT_TRUE(near(pixels.getColor(40, 60), ofColor(255))) << pixels.getColor(40, 60);
	GLint bound = -1;
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
	EXPECT_EQ(bound, 0);
	EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "drawing no index is no error";
}
