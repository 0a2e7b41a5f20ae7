/*
 * Declares the PNG load and save helpers and ofImage, a drawable that holds pixels plus an
 * optional texture copy of them. Every mutating ofImage method changes the pixels first, then
 * refreshes the public size fields and the texture. The free functions do the same work for plain
 * pixels or textures without keeping any state.
 */
#pragma once

#include <string>

#include "ofBaseDraws.h"
#include "ofPixels.h"
#include "ofTexture.h"

// PNG files to and from pixels. Paths go through ofToDataPath.
bool ofLoadImage(ofPixels& pixels, const std::string& path);
bool ofLoadImage(ofTexture& texture, const std::string& path);
bool ofSaveImage(const ofPixels& pixels, const std::string& path, ofImageQualityType quality = OF_IMAGE_QUALITY_BEST);
void ofSaveScreen(const std::string& path);
void ofSaveViewport(const std::string& path);
void ofSaveFrame(bool useViewport = false);

// Pixels plus (unless setUseTexture(false)) a texture that mirrors them.
class ofImage : public ofBaseDraws {
public:
	ofImage() = default;
	// A failed load is only logged; check isAllocated afterwards.
	explicit ofImage(const std::string& path) { loadImage(path); }

	bool loadImage(const std::string& path);
	void saveImage(const std::string& path, ofImageQualityType quality = OF_IMAGE_QUALITY_BEST) const;

	void allocate(int w, int h, ofImageType type);
	void clear();
	bool isAllocated() const { return pixels.isAllocated(); }
	// Gives the same result as isAllocated.
	bool bAllocated() const { return pixels.isAllocated(); }

	void setFromPixels(const unsigned char* data, int w, int h, ofImageType type, bool isOrderRGB = true);
	void setFromPixels(const ofPixels& pix);
	// Writing through this reference changes the pixels without refreshing the texture or the
	// public size fields. update brings the texture back in step; only methods that go through
	// afterPixelsChanged refresh width, height, bpp and type.
	ofPixels& getPixelsRef() { return pixels; }
	const ofPixels& getPixelsRef() const { return pixels; }
	unsigned char* getPixels() { return pixels.getPixels(); }

	void setUseTexture(bool use);
	bool isUsingTexture() const { return useTexture; }
	ofTexture& getTextureReference() { return tex; }
	// Re-uploads the pixels (reallocating the texture when size or format changed).
	void update();

	ofColor getColor(int x, int y) const { return pixels.getColor(x, y); }
	// Changes one pixel only; the texture keeps the old value until update runs.
	void setColor(int x, int y, const ofColor& c) { pixels.setColor(x, y, c); }
	void setImageType(ofImageType type);
	void resize(int w, int h);
	void crop(int x, int y, int w, int h);
	void mirror(bool vertical, bool horizontal);
	// Reads the framebuffer; (x, y) is the top-left corner in the current coordinates.
	void grabScreen(int x, int y, int w, int h);

	using ofBaseDraws::draw;
	void draw(float x, float y) override;
	void draw(float x, float y, float w, float h) override;
	void draw(float x, float y, float z, float w, float h);
	void setAnchorPercent(float xPct, float yPct) override;
	void setAnchorPoint(float x, float y) override;
	void resetAnchor() override;

	float getWidth() override { return static_cast<float>(width); }
	float getHeight() override { return static_cast<float>(height); }
	float getWidth() const { return static_cast<float>(width); }
	float getHeight() const { return static_cast<float>(height); }

	// Copies of the pixels' width, height, bits per pixel and image type, rewritten after each
	// change made through ofImage's own methods.
	int width = 0;
	int height = 0;
	int bpp = 0;
	int type = OF_IMAGE_UNDEFINED;

private:
	void afterPixelsChanged();

	ofPixels pixels;
	ofTexture tex;
	// When false, no texture is kept and draw does nothing.
	bool useTexture = true;
};
