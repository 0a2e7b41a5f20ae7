#pragma once

#include <memory>
#include <vector>

#include "ofBaseDraws.h"
#include "ofGLName.h"
#include "ofPixels.h"
#include "ofTextureData.h"

// Rectangle (pixel coordinates) textures unless ofDisableArbTex() was called before allocating.
void ofEnableArbTex();
void ofDisableArbTex();
bool ofGetUsingArbTex();
void ofEnableNormalizedTexCoords();
void ofDisableNormalizedTexCoords();
bool ofGetUsingNormalizedTexCoords();

class ofTexture;

// Draws 2D triangles (x, y pairs) textured with `texture` (s, t pairs), in the current colour.
void ofDrawTexturedTriangles(ofTexture& texture, const std::vector<float>& xy, const std::vector<float>& st);

// A GL texture. Copies share the same GL texture (reference counted).
class ofTexture : public ofBaseDraws {
public:
	ofTexture() = default;

	void allocate(int w, int h, int glInternalFormat);
	void allocate(int w, int h, int glInternalFormat, bool bUseARBExtension);
	void allocate(const ofPixels& pix);
	void allocate(const ofPixels& pix, bool bUseARBExtension);
	void clear();
	bool isAllocated() const { return texData.bAllocated; }
	bool bAllocated() const { return texData.bAllocated; }

	void loadData(const unsigned char* data, int w, int h, int glFormat);
	void loadData(const ofPixels& pix);
	// Copies from the framebuffer; (x, y) is the top-left corner in the current coordinates.
	void loadScreenData(int x, int y, int w, int h);
	void readToPixels(ofPixels& pixels) const;

	void bind();
	void unbind();

	using ofBaseDraws::draw;
	void draw(float x, float y) override;
	void draw(float x, float y, float w, float h) override;
	void draw(float x, float y, float z, float w, float h);
	void drawSubsection(float x, float y, float w, float h, float sx, float sy);
	void drawSubsection(float x, float y, float w, float h, float sx, float sy, float sw, float sh);
	void drawSubsection(float x, float y, float z, float w, float h, float sx, float sy, float sw, float sh);

	void setAnchorPercent(float xPct, float yPct) override;
	void setAnchorPoint(float x, float y) override;
	void resetAnchor() override;

	void setTextureWrap(GLint wrapModeHorizontal, GLint wrapModeVertical);
	void setTextureMinMagFilter(GLint minFilter, GLint magFilter);

	float getWidth() override { return texData.width; }
	float getHeight() override { return texData.height; }
	float getWidth() const { return texData.width; }
	float getHeight() const { return texData.height; }
	ofTextureData& getTextureData() { return texData; }
	const ofTextureData& getTextureData() const { return texData; }
	// Texture coordinate of a pixel position (pixels for rectangle textures, 0..1 otherwise).
	ofPoint getCoordFromPoint(float xPos, float yPos) const;
	ofPoint getCoordFromPercent(float xPts, float yPts) const;

	ofTextureData texData;

private:
	void setParameters(GLenum pname1, GLint value1, GLenum pname2, GLint value2);

	std::shared_ptr<ofGLName> name;
	ofPoint anchor;
	bool bAnchorIsPct = false;
	bool pushedTextureMatrix = false;
};
