#pragma once

#include <memory>
#include <vector>

#include "ofFbo.h"
#include "ofTexture.h"
#include "ofVec2f.h"

// The paint canvas the ground is drawn with: a multisampled frame buffer that repeats over the
// ground, the mask that keeps paint only around the flock, and the resolve of just the part of the
// canvas the mask lets through into the texture the ground uses.
class TerrainCanvas {
public:
	// Canvas sizes: the first try and the one used when that cannot be allocated.
	static constexpr int kWidth = 2048;
	static constexpr int kHeight = 4096;
	static constexpr int kFallbackHeight = 2048;
	static constexpr float kPixelsPerUnit = 48.0f;

	// Allocates the canvas (with the fallback size if need be), clears it and loads the mask.
	void setup();
	void setSizeLimit(int maxSide) { sizeLimit = maxSide; }
	int getWidth() const { return width; }
	int getHeight() const { return height; }

	// A texture coordinate of the ground, wrapped into canvas pixels.
	ofVec2f toCanvas(ofVec2f const& tcoord) const;
	// With the canvas bound: the mask centred on the canvas point p, then the resolve.
	void drawMask(ofVec2f p);
	ofTexture& getGroundTexture();

	ofFbo fbo;
	ofTexture maskTexture;

private:
	// Texels of the mask that are not fully opaque, with a texel of margin for filtering:
	// outside it the mask only blacks the canvas out.
	struct MaskWindow {
		int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
	};
	struct Rect {
		int left = 0, top = 0, right = 0, bottom = 0;
	};

	bool allocate(int w, int h);
	void loadMask();
	void setupWindowResolve();
	void blackOutside(int left, int top, int windowWidth, int windowHeight) const;
	void drawMaskWindow(float originX, float originY, float sx, float sy, int left, int top, int right, int bottom);
	void resolveWindows(const Rect& current);

	MaskWindow maskWindow;
	// The multisampled canvas is resolved only where the mask window is now or was last frame:
	// everywhere else it is black in both the canvas and the texture.
	ofTexture canvasTexture;
	std::shared_ptr<ofGLName> resolveFbo;
	bool bWindowResolved = false;
	Rect lastWindow;
	std::vector<float> maskXY;
	std::vector<float> maskST;
	int sizeLimit = 0;
	int width = kWidth;
	int height = kHeight;
};
