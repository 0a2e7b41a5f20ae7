#include "TerrainCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ProgramLog.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif

namespace {

bool hasGLExtension(const char* name) {
	const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
	return extensions && std::strstr(extensions, name);
}

// Mesa's software rasterisers filter anisotropically with an elliptical filter bounded only by the
// texture: on this canvas, which has no mipmaps, a ground seen at a grazing angle costs each pixel
// thousands of texel reads and a frame takes minutes. They sample the canvas plainly instead.
bool isSoftwareRasteriser() {
	const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
	if (!renderer) return false;
	for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
		if (std::strstr(renderer, name)) return true;
	}
	return false;
}

struct Span {
	int from, to; // [from, to)
};

// The parts of [0, size) inside and outside the window [from, to) repeated every size.
void splitWrapped(int from, int to, int size, std::vector<Span>& inside, std::vector<Span>& outside) {
	inside.clear();
	outside.clear();
	if (to - from >= size) {
		inside.push_back({0, size});
		return;
	}
	if (to <= from) {
		outside.push_back({0, size});
		return;
	}
	int start = ((from % size) + size) % size;
	int end = start + (to - from);
	if (end <= size) {
		inside.push_back({start, end});
		if (start > 0) outside.push_back({0, start});
		if (end < size) outside.push_back({end, size});
	} else {
		inside.push_back({start, size});
		inside.push_back({0, end - size});
		outside.push_back({end - size, start});
	}
}

// The largest rectangle of texels whose alpha is 0, as [x0, x1) x [y0, y1); empty when there is none.
void largestClearRect(const ofPixels& pixels, int& x0, int& y0, int& x1, int& y1) {
	x0 = y0 = x1 = y1 = 0;
	if (pixels.getNumChannels() != 4) return;
	const int w = pixels.getWidth();
	const int h = pixels.getHeight();
	std::vector<int> run(w + 1, 0); // clear texels ending at this row, per column; a 0 sentinel
	std::vector<int> stack;
	long best = 0;
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x) run[x] = pixels.getColor(x, y).a == 0 ? run[x] + 1 : 0;
		stack.clear();
		for (int x = 0; x <= w; ++x) {
			while (!stack.empty() && run[stack.back()] >= run[x]) {
				const int height = run[stack.back()];
				stack.pop_back();
				const int left = stack.empty() ? 0 : stack.back() + 1;
				if (static_cast<long>(height) * (x - left) > best) {
					best = static_cast<long>(height) * (x - left);
					x0 = left;
					x1 = x;
					y0 = y + 1 - height;
					y1 = y + 1;
				}
			}
			stack.push_back(x);
		}
	}
}

} // namespace

bool TerrainCanvas::allocate(int w, int h) {
	width = w;
	height = h;
	if (!ofGLIsContextAvailable()) {
		return false;
	}
	GLint maxTexture = 0;
	GLint maxRenderbuffer = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
	glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
	int maxSide = std::min(maxTexture, maxRenderbuffer);
	if (sizeLimit > 0) {
		maxSide = std::min(maxSide, sizeLimit);
	}
	if (w > maxSide || h > maxSide) {
		return false;
	}
	ofFbo::Settings settings;
	settings.width = w;
	settings.height = h;
	settings.internalformat = GL_RGB;
	settings.numSamples = 2;
	settings.useDepth = false;
	settings.useStencil = false;
	// Repeat wrapping needs a normal 2D texture.
	settings.textureTarget = GL_TEXTURE_2D;
	fbo.allocate(settings);
	return fbo.isAllocated();
}

void TerrainCanvas::setup() {
	bool allocated = allocate(kWidth, kHeight);
	ProgramLog(ProgramLog::To::System) << ProgramLog::format("TerrainManager :: fbo first try is allocated %i",
	                                                         allocated ? 1 : 0);
	if (!allocated) {
		allocated = allocate(kWidth, kFallbackHeight);
		ProgramLog(ProgramLog::To::System)
		        << ProgramLog::format("TerrainManager :: fbo second try is allocated %i", allocated ? 1 : 0);
	}

	if (fbo.isAllocated()) {
		fbo.begin(true);
		ofClear(0, 0, 0, 1);
		fbo.end();

		anisotropy = hasGLExtension("GL_EXT_texture_filter_anisotropic") && !isSoftwareRasteriser() ? 4.0f : 1.0f;
		ofTexture& canvas = fbo.getTextureReference();
		canvas.bind();
		if (anisotropy > 1) {
			glTexParameterf(canvas.getTextureData().textureTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
		}
		canvas.unbind();
	}
	setupWindowResolve();
	ProgramLog() << "fbo dims: " << static_cast<float>(width) << " x " << static_cast<float>(height);

	loadMask();
}

void TerrainCanvas::setupWindowResolve() {
	resolveFbo.reset();
	groundTexture.clear();
	bWindowResolved = false;
	bPaintBegun = false;
	lastWindow = Rect{};
	if (!fbo.isAllocated()) {
		return;
	}
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	glBindFramebuffer(GL_FRAMEBUFFER, fbo.getFbo());
	GLint samples = 0;
	glGetIntegerv(GL_SAMPLES, &samples);
	if (samples > 0) {
		// A texture of its own: a resolve of the whole canvas by anyone else cannot reach the ground.
		groundTexture.allocate(width, height, GL_RGB, false);
		const ofTextureData& data = groundTexture.getTextureData();
		if (anisotropy > 1) {
			groundTexture.bind();
			glTexParameterf(data.textureTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
			groundTexture.unbind();
		}
		resolveFbo = ofGLName::make(ofGLName::Framebuffer);
		glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo->get());
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, data.textureTarget, data.textureID, 0);
		if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
			GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
			GLfloat clearColor[4];
			glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
			glDisable(GL_SCISSOR_TEST);
			glClearColor(0, 0, 0, 1);
			glClear(GL_COLOR_BUFFER_BIT);
			glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
			if (scissorWasOn) glEnable(GL_SCISSOR_TEST);
		} else {
			resolveFbo.reset();
			groundTexture.clear();
		}
	}
	glBindFramebuffer(GL_FRAMEBUFFER, previous);
}

void TerrainCanvas::loadMask() {
	maskTexture.clear();
	// Textures need a context; without one the mask stays empty and draws nothing.
	if (!ofGLIsContextAvailable()) {
		return;
	}
	ofPixels pixels;
	if (!ofLoadImage(pixels, "terrainMask.png")) {
		return;
	}
	maskTexture.allocate(pixels);
	maskTexture.loadData(pixels);
	maskTexture.setAnchorPercent(0.5f, 0.5f);

	const int w = pixels.getWidth();
	const int h = pixels.getHeight();
	MaskWindow window{w, h, 0, 0};
	if (pixels.getNumChannels() == 4) {
		for (int y = 0; y < h; ++y) {
			for (int x = 0; x < w; ++x) {
				if (pixels.getColor(x, y).a < 255) {
					window.x0 = std::min(window.x0, x);
					window.y0 = std::min(window.y0, y);
					window.x1 = std::max(window.x1, x + 1);
					window.y1 = std::max(window.y1, y + 1);
				}
			}
		}
	}
	if (window.x1 > window.x0) {
		window.x0 = std::max(0, window.x0 - 1);
		window.y0 = std::max(0, window.y0 - 1);
		window.x1 = std::min(w, window.x1 + 1);
		window.y1 = std::min(h, window.y1 + 1);
	} else {
		window = MaskWindow{}; // opaque all over
	}
	maskWindow = window;

	// Inside the clear core the mask changes nothing; one texel in, bilinear filtering stays clear too.
	MaskWindow core;
	largestClearRect(pixels, core.x0, core.y0, core.x1, core.y1);
	core.x0 += 1;
	core.y0 += 1;
	core.x1 -= 1;
	core.y1 -= 1;
	maskCore = core.x1 > core.x0 && core.y1 > core.y0 ? core : MaskWindow{};
}

ofTexture& TerrainCanvas::getGroundTexture() {
	// Without the mask pass the whole canvas is resolved, as any painting may have changed it.
	return bWindowResolved ? groundTexture : fbo.getTextureReference();
}

ofVec2f TerrainCanvas::toCanvas(ofVec2f const& tcoord) const {
	return ofVec2f(ofWrap(tcoord.x, 0, 1) * width, ofWrap(tcoord.y, 0, 1) * height);
}

TerrainCanvas::Rect TerrainCanvas::windowAt(ofVec2f p, MaskPlacement& placement) const {
	const float W = static_cast<float>(width);
	const float H = static_cast<float>(height);
	const float mw = maskTexture.getWidth();
	const float mh = maskTexture.getHeight();
	// The mask spans the whole canvas, centred on the flock, and wraps across the canvas edges
	// as the ground repeats the canvas.
	const float w = W / mw * mw;
	const float h = H / mh * mh;
	placement.sx = w / mw;
	placement.sy = h / mh;
	placement.originX = p.x - 0.5f * w;
	placement.originY = p.y - 0.5f * h;
	if (maskWindow.x1 <= maskWindow.x0) {
		const int x = static_cast<int>(std::floor(placement.originX));
		const int y = static_cast<int>(std::floor(placement.originY));
		return Rect{x, y, x, y};
	}
	return Rect{static_cast<int>(std::floor(placement.originX + maskWindow.x0 * placement.sx)),
	            static_cast<int>(std::floor(placement.originY + maskWindow.y0 * placement.sy)),
	            static_cast<int>(std::ceil(placement.originX + maskWindow.x1 * placement.sx)),
	            static_cast<int>(std::ceil(placement.originY + maskWindow.y1 * placement.sy))};
}

void TerrainCanvas::pieces(const Rect& r, std::vector<Rect>& out) const {
	if (r.empty()) return;
	std::vector<Span> xs, ys, unused;
	splitWrapped(r.left, r.right, width, xs, unused);
	splitWrapped(r.top, r.bottom, height, ys, unused);
	for (const Span& x : xs)
		for (const Span& y : ys) out.push_back(Rect{x.from, y.from, x.to, y.to});
}

void TerrainCanvas::difference(const Rect& a, const Rect& b, std::vector<Rect>& out) const {
	std::vector<Rect> left, cuts, next;
	pieces(a, left);
	pieces(b, cuts);
	for (const Rect& cut : cuts) {
		next.clear();
		for (const Rect& r : left) {
			const Rect overlap{std::max(r.left, cut.left), std::max(r.top, cut.top), std::min(r.right, cut.right),
			                   std::min(r.bottom, cut.bottom)};
			if (overlap.empty()) {
				next.push_back(r);
				continue;
			}
			// What is left of r around the overlap: the bands above and below, then left and right.
			const Rect around[4] = {{r.left, r.top, r.right, overlap.top},
			                        {r.left, overlap.bottom, r.right, r.bottom},
			                        {r.left, overlap.top, overlap.left, overlap.bottom},
			                        {overlap.right, overlap.top, r.right, overlap.bottom}};
			for (const Rect& piece : around)
				if (!piece.empty()) next.push_back(piece);
		}
		left.swap(next);
	}
	out.insert(out.end(), left.begin(), left.end());
}

void TerrainCanvas::clearToBlack(const std::vector<Rect>& rects) const {
	if (rects.empty()) return;
	GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
	GLint scissorBox[4];
	GLfloat clearColor[4];
	glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
	glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
	glEnable(GL_SCISSOR_TEST);
	glClearColor(0, 0, 0, 1);
	// 2D drawing into the canvas keeps rows top first, so canvas y is the GL row.
	for (const Rect& r : rects) {
		glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
		glClear(GL_COLOR_BUFFER_BIT);
	}
	glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
	glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
	if (!scissorWasOn) glDisable(GL_SCISSOR_TEST);
}

void TerrainCanvas::beginPaint(ofVec2f p) {
	bPaintBegun = false;
	if (!maskTexture.isAllocated() || !resolveFbo || !bWindowResolved) {
		return;
	}
	// Outside the last window the canvas may hold paint that never reached the ground; what
	// enters the window now is blacked out before this frame's paint lands on it.
	MaskPlacement placement;
	paintWindow = windowAt(p, placement);
	std::vector<Rect> entering;
	difference(paintWindow, lastWindow, entering);
	clearToBlack(entering);
	bPaintBegun = true;
}

void TerrainCanvas::drawMask(ofVec2f p) {
	if (!maskTexture.isAllocated()) {
		return;
	}
	ofSetColor(0, 0, 0, 255);
	MaskPlacement placement;
	const Rect window = windowAt(p, placement);

	// Where the mask is opaque it only blacks the canvas out, which scissored clears do. After
	// beginPaint only what leaves the window needs it (elsewhere outside, the ground is black
	// already); otherwise everything outside the window is cleared.
	std::vector<Rect> black;
	if (bPaintBegun && window == paintWindow) {
		difference(lastWindow, window, black);
	} else {
		difference(Rect{0, 0, width, height}, window, black);
	}
	bPaintBegun = false;
	clearToBlack(black);
	if (!window.empty()) {
		drawMaskWindow(placement, window);
	}
	resolveWindows(window);
}

void TerrainCanvas::drawMaskWindow(const MaskPlacement& placement, const Rect& window) {
	// Only the ring around the clear core is blended: inside the core the mask is fully clear.
	Rect core{static_cast<int>(std::ceil(placement.originX + maskCore.x0 * placement.sx)),
	          static_cast<int>(std::ceil(placement.originY + maskCore.y0 * placement.sy)),
	          static_cast<int>(std::floor(placement.originX + maskCore.x1 * placement.sx)),
	          static_cast<int>(std::floor(placement.originY + maskCore.y1 * placement.sy))};
	core = Rect{std::max(core.left, window.left), std::max(core.top, window.top), std::min(core.right, window.right),
	            std::min(core.bottom, window.bottom)};
	maskXY.clear();
	maskST.clear();
	if (core.empty()) {
		addMaskQuads(placement, window);
	} else {
		addMaskQuads(placement, Rect{window.left, window.top, window.right, core.top});
		addMaskQuads(placement, Rect{window.left, core.bottom, window.right, window.bottom});
		addMaskQuads(placement, Rect{window.left, core.top, core.left, core.bottom});
		addMaskQuads(placement, Rect{core.right, core.top, window.right, core.bottom});
	}
	if (!maskXY.empty()) ofDrawTexturedTriangles(maskTexture, maskXY, maskST);
}

void TerrainCanvas::addMaskQuads(const MaskPlacement& placement, const Rect& r) {
	if (r.empty()) return;
	const float W = static_cast<float>(width);
	const float H = static_cast<float>(height);
	ofPoint t0 = maskTexture.getCoordFromPoint((r.left - placement.originX) / placement.sx,
	                                           (r.top - placement.originY) / placement.sy);
	ofPoint t1 = maskTexture.getCoordFromPoint((r.right - placement.originX) / placement.sx,
	                                           (r.bottom - placement.originY) / placement.sy);
	const float offsets[9][2] = {{0, 0}, {W, 0}, {-W, 0}, {0, H}, {0, -H}, {W, H}, {W, -H}, {-W, H}, {-W, -H}};
	for (const auto& o : offsets) {
		float x0 = r.left + o[0];
		float y0 = r.top + o[1];
		float x1 = r.right + o[0];
		float y1 = r.bottom + o[1];
		if (x1 <= 0 || y1 <= 0 || x0 >= W || y0 >= H) {
			continue;
		}
		maskXY.insert(maskXY.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
		maskST.insert(maskST.end(), {t0.x, t0.y, t1.x, t0.y, t1.x, t1.y, t0.x, t0.y, t1.x, t1.y, t0.x, t1.y});
	}
}

void TerrainCanvas::resolveWindows(const Rect& current) {
	if (!resolveFbo) {
		return;
	}
	// The window now, and what it left since last frame (black now): the rest of the ground
	// texture is black already.
	std::vector<Rect> rects;
	pieces(current, rects);
	difference(lastWindow, current, rects);
	GLint readPrevious = 0;
	GLint drawPrevious = 0;
	glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readPrevious);
	glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawPrevious);
	GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
	glDisable(GL_SCISSOR_TEST); // blits obey the scissor
	glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.getFbo());
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo->get());
	for (const Rect& r : rects) {
		glBlitFramebuffer(r.left, r.top, r.right, r.bottom, r.left, r.top, r.right, r.bottom, GL_COLOR_BUFFER_BIT,
		                  GL_NEAREST);
	}
	glBindFramebuffer(GL_READ_FRAMEBUFFER, readPrevious);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawPrevious);
	if (scissorWasOn) glEnable(GL_SCISSOR_TEST);
	lastWindow = current;
	bWindowResolved = true;
}
