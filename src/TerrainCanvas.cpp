#include "TerrainCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ProgramLog.h"
#include "ofGLFrameProfile.h"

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

// What the mask does to the canvas around one texel: filtering anywhere in the texel's cell of
// canvas pixels (at least a pixel per texel) reads only the 3 x 3 texels around it.
enum class MaskEffect { None, Blend, Black };

MaskEffect maskEffectAt(const std::vector<unsigned char>& alpha, int w, int h, int x, int y) {
	bool clear = true, opaque = true;
	for (int dy = -1; dy <= 1; ++dy) {
		for (int dx = -1; dx <= 1; ++dx) {
			const unsigned char a = alpha[std::clamp(y + dy, 0, h - 1) * w + std::clamp(x + dx, 0, w - 1)];
			clear &= a == 0;
			opaque &= a == 255;
		}
	}
	return clear ? MaskEffect::None : opaque ? MaskEffect::Black : MaskEffect::Blend;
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

	// Runs of texels that blend or only black out, row by row (rows with the same runs merged), over
	// the window and a texel around it; the clear texels between them change nothing.
	maskCells.clear();
	if (window.x1 > window.x0) {
		std::vector<unsigned char> alpha(static_cast<size_t>(w) * h);
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = pixels.getColor(x, y).a;
		std::vector<MaskCell> open, row;
		for (int y = window.y0 - 1; y <= window.y1; ++y) {
			row.clear();
			for (int x = window.x0 - 1; x <= window.x1; ++x) {
				const MaskEffect effect = maskEffectAt(alpha, w, h, x, y);
				if (effect == MaskEffect::None) continue;
				const bool black = effect == MaskEffect::Black;
				if (!row.empty() && row.back().texels.x1 == x && row.back().black == black) {
					++row.back().texels.x1;
				} else {
					row.push_back(MaskCell{MaskWindow{x, y, x + 1, y + 1}, black});
				}
			}
			const bool same =
			        row.size() == open.size() &&
			        std::equal(row.begin(), row.end(), open.begin(), [](const MaskCell& a, const MaskCell& b) {
				        return a.black == b.black && a.texels.x0 == b.texels.x0 && a.texels.x1 == b.texels.x1;
			        });
			if (same) {
				for (MaskCell& cell : open) cell.texels.y1 = y + 1;
			} else {
				maskCells.insert(maskCells.end(), open.begin(), open.end());
				open.swap(row);
			}
		}
		maskCells.insert(maskCells.end(), open.begin(), open.end());
	}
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
	maskXY.clear();
	maskST.clear();
	blackXY.clear();
	if (placement.sx < 1 || placement.sy < 1) {
		// Texels smaller than pixels: a pixel's filter may reach past its cell's neighbours.
		addMaskQuads(placement, window, false);
	} else {
		// Only the partly clear texels are blended; the opaque ones black the canvas out without
		// reading it, and the clear ones are left alone. Cells split the pixels at the same edges.
		auto edge = [](float origin, int texel, float scale) {
			return static_cast<int>(std::ceil(origin + texel * scale));
		};
		for (const MaskCell& cell : maskCells) {
			const Rect r{std::max(window.left, edge(placement.originX, cell.texels.x0, placement.sx)),
			             std::max(window.top, edge(placement.originY, cell.texels.y0, placement.sy)),
			             std::min(window.right, edge(placement.originX, cell.texels.x1, placement.sx)),
			             std::min(window.bottom, edge(placement.originY, cell.texels.y1, placement.sy))};
			addMaskQuads(placement, r, cell.black);
		}
	}
	if (!blackXY.empty()) {
		// Where the mask is opaque the blend gives black whatever the canvas holds: unblended, the
		// rasteriser need not read the canvas there.
		const GLboolean blendWasOn = glIsEnabled(GL_BLEND);
		glDisable(GL_BLEND);
		glEnableClientState(GL_VERTEX_ARRAY);
		glVertexPointer(2, GL_FLOAT, 0, blackXY.data());
		ofGLCountDraw();
		glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(blackXY.size() / 2));
		if (blendWasOn) glEnable(GL_BLEND);
	}
	if (!maskXY.empty()) ofDrawTexturedTriangles(maskTexture, maskXY, maskST);
}

void TerrainCanvas::addMaskQuads(const MaskPlacement& placement, const Rect& r, bool black) {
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
		if (black) {
			blackXY.insert(blackXY.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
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
