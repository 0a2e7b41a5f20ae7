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
	// With the canvas bound, before the frame's painting, with the point the mask will be centred
	// on: readies the canvas where the mask window newly covers it.
	void beginPaint(ofVec2f p);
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
	// Canvas pixels [left, right) x [top, bottom); may reach past the canvas edges, where it wraps.
	struct Rect {
		int left = 0, top = 0, right = 0, bottom = 0;
		bool empty() const { return right <= left || bottom <= top; }
		bool operator==(const Rect& o) const {
			return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
		}
	};
	// Where the mask image lies on the canvas: its top-left corner and canvas pixels per texel.
	struct MaskPlacement {
		float originX = 0, originY = 0, sx = 1, sy = 1;
	};

	bool allocate(int w, int h);
	void loadMask();
	void setupWindowResolve();
	Rect windowAt(ofVec2f p, MaskPlacement& placement) const;
	// The parts of a wrapped rectangle, each inside the canvas.
	void pieces(const Rect& r, std::vector<Rect>& out) const;
	// Appends the canvas pixels in a but not in b, as parts inside the canvas.
	void difference(const Rect& a, const Rect& b, std::vector<Rect>& out) const;
	void clearToBlack(const std::vector<Rect>& rects) const;
	void drawMaskWindow(const MaskPlacement& placement, const Rect& window);
	void addMaskQuads(const MaskPlacement& placement, const Rect& r);
	void resolveWindows(const Rect& current);

	MaskWindow maskWindow;
	// The largest clear rectangle of the mask, one texel in (empty when there is none).
	MaskWindow maskCore;
	// The multisampled canvas is resolved only where the mask window is now or was last frame,
	// into a texture of its own: everywhere else that texture is black. Outside the window the
	// canvas itself may hold stale paint after beginPaint.
	ofTexture groundTexture;
	std::shared_ptr<ofGLName> resolveFbo;
	bool bWindowResolved = false;
	bool bPaintBegun = false;
	Rect paintWindow;
	Rect lastWindow;
	std::vector<float> maskXY;
	std::vector<float> maskST;
	float anisotropy = 1;
	int sizeLimit = 0;
	int width = kWidth;
	int height = kHeight;
};
