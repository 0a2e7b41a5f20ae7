#pragma once

#include <memory>
#include <vector>

#include "ofBaseDraws.h"
#include "ofGLName.h"
#include "ofTexture.h"

// An offscreen framebuffer with colour textures, optional depth/stencil and multisampling.
// Its textures hold the picture top row first. Copies share the GL objects.
class ofFbo : public ofBaseDraws {
public:
	struct Settings {
		Settings();
		int width = 0;  // 0: the window's width at allocation
		int height = 0; // 0: the window's height at allocation
		int numColorbuffers = 1;
		std::vector<GLint> colorFormats;
		bool useDepth = false;
		bool useStencil = false;
		bool depthStencilAsTexture = false;
		GLenum textureTarget;
		GLint internalformat = GL_RGBA;
		int depthStencilInternalFormat = GL_DEPTH_COMPONENT24;
		int wrapModeHorizontal = GL_CLAMP_TO_EDGE;
		int wrapModeVertical = GL_CLAMP_TO_EDGE;
		int minFilter = GL_LINEAR;
		int maxFilter = GL_LINEAR;
		int numSamples = 0;
	};

	ofFbo() = default;

	// With depth and stencil, unlike allocate(Settings()).
	void allocate(int width, int height, int internalformat = GL_RGBA, int numSamples = 0);
	void allocate(Settings settings = Settings());
	bool isAllocated() const { return bIsAllocated; }
	// Gives the GL objects (and the memory behind them) back; the frame buffer then has no size.
	// Not while it is bound.
	void clear();

	void begin(bool setupScreen = true);
	void end();
	// Binds the framebuffer without touching the view.
	void bind();
	void unbind();

	ofTexture& getTextureReference();
	ofTexture& getTextureReference(int attachmentPoint);
	ofTexture& getDepthTexture();
	int getNumTextures() const { return static_cast<int>(textures.size()); }
	void setDefaultTextureIndex(int index) { defaultTextureIndex = index; }
	int getDefaultTextureIndex() const { return defaultTextureIndex; }

	void readToPixels(ofPixels& pixels, int attachmentPoint = 0);

	using ofBaseDraws::draw;
	void draw(float x, float y) override;
	void draw(float x, float y, float w, float h) override;
	void setAnchorPercent(float xPct, float yPct) override;
	void setAnchorPoint(float x, float y) override;
	void resetAnchor() override;

	float getWidth() override { return static_cast<float>(settings.width); }
	float getHeight() override { return static_cast<float>(settings.height); }
	float getWidth() const { return static_cast<float>(settings.width); }
	float getHeight() const { return static_cast<float>(settings.height); }
	GLuint getFbo() const { return fbo ? fbo->get() : 0; }

	static int maxSamples();

private:
	void releaseObjects();
	void resolve();
	void attachDepthStencil(int samples);

	Settings settings;
	std::shared_ptr<ofGLName> fbo;         // drawn into
	std::shared_ptr<ofGLName> fboTextures; // holds the textures when multisampled
	std::vector<std::shared_ptr<ofGLName>> renderbuffers;
	std::vector<ofTexture> textures;
	ofTexture depthTexture;
	std::vector<GLint> savedFramebuffers;
	bool bIsAllocated = false;
	bool dirty = false;
	int defaultTextureIndex = 0;
};
