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

		ofTexture& canvas = fbo.getTextureReference();
		canvas.bind();
		if (hasGLExtension("GL_EXT_texture_filter_anisotropic")) {
			glTexParameterf(canvas.getTextureData().textureTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
		}
		canvas.unbind();
	}
	setupWindowResolve();
	ProgramLog() << "fbo dims: " << static_cast<float>(width) << " x " << static_cast<float>(height);

	loadMask();
}

void TerrainCanvas::setupWindowResolve() {
	resolveFbo.reset();
	canvasTexture.clear();
	bWindowResolved = false;
	lastWindow = Rect{};
	if (!fbo.isAllocated()) {
		return;
	}
	// A copy sharing the texture; taking it resolves the cleared canvas once.
	canvasTexture = fbo.getTextureReference();
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	glBindFramebuffer(GL_FRAMEBUFFER, fbo.getFbo());
	GLint samples = 0;
	glGetIntegerv(GL_SAMPLES, &samples);
	if (samples > 0) {
		resolveFbo = ofGLName::make(ofGLName::Framebuffer);
		glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo->get());
		const ofTextureData& data = canvasTexture.getTextureData();
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, data.textureTarget, data.textureID, 0);
		if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
			resolveFbo.reset();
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
}

ofTexture& TerrainCanvas::getGroundTexture() {
	// Without the mask pass the whole canvas is resolved, as any painting may have changed it.
	return bWindowResolved ? canvasTexture : fbo.getTextureReference();
}

ofVec2f TerrainCanvas::toCanvas(ofVec2f const& tcoord) const {
	return ofVec2f(ofWrap(tcoord.x, 0, 1) * width, ofWrap(tcoord.y, 0, 1) * height);
}

void TerrainCanvas::blackOutside(int left, int top, int windowWidth, int windowHeight) const {
	std::vector<Span> insideX, outsideX, insideY, outsideY;
	splitWrapped(left, left + windowWidth, width, insideX, outsideX);
	splitWrapped(top, top + windowHeight, height, insideY, outsideY);

	GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
	GLint scissorBox[4];
	GLfloat clearColor[4];
	glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
	glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
	glEnable(GL_SCISSOR_TEST);
	glClearColor(0, 0, 0, 1);
	// 2D drawing into the canvas keeps rows top first, so canvas y is the GL row.
	auto clear = [](const Span& x, const Span& y) {
		glScissor(x.from, y.from, x.to - x.from, y.to - y.from);
		glClear(GL_COLOR_BUFFER_BIT);
	};
	for (const Span& x : outsideX) clear(x, Span{0, height});
	for (const Span& x : insideX)
		for (const Span& y : outsideY) clear(x, y);
	glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
	glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
	if (!scissorWasOn) glDisable(GL_SCISSOR_TEST);
}

void TerrainCanvas::drawMask(ofVec2f p) {
	if (!maskTexture.isAllocated()) {
		return;
	}
	ofSetColor(0, 0, 0, 255);
	float W = static_cast<float>(width);
	float H = static_cast<float>(height);
	float mw = maskTexture.getWidth();
	float mh = maskTexture.getHeight();
	// The mask spans the whole canvas, centred on the flock, and wraps across the canvas edges
	// as the ground repeats the canvas.
	float w = W / mw * mw;
	float h = H / mh * mh;
	float sx = w / mw;
	float sy = h / mh;
	float originX = p.x - 0.5f * w;
	float originY = p.y - 0.5f * h;

	// Where the mask is opaque it only blacks the canvas out, which scissored clears do; only
	// the window around the clear centre is blended, in whole canvas pixels, and only the
	// window (now and last frame) needs resolving for the ground.
	int left = static_cast<int>(std::floor(originX + maskWindow.x0 * sx));
	int top = static_cast<int>(std::floor(originY + maskWindow.y0 * sy));
	int right = static_cast<int>(std::ceil(originX + maskWindow.x1 * sx));
	int bottom = static_cast<int>(std::ceil(originY + maskWindow.y1 * sy));
	if (maskWindow.x1 <= maskWindow.x0) {
		right = left;
		bottom = top;
	}
	blackOutside(left, top, right - left, bottom - top);
	if (right > left && bottom > top) {
		drawMaskWindow(originX, originY, sx, sy, left, top, right, bottom);
	}
	resolveWindows(Rect{left, top, right, bottom});
}

void TerrainCanvas::drawMaskWindow(float originX, float originY, float sx, float sy, int left, int top, int right,
                                   int bottom) {
	float W = static_cast<float>(width);
	float H = static_cast<float>(height);

	ofPoint t0 = maskTexture.getCoordFromPoint((left - originX) / sx, (top - originY) / sy);
	ofPoint t1 = maskTexture.getCoordFromPoint((right - originX) / sx, (bottom - originY) / sy);
	maskXY.clear();
	maskST.clear();
	const float offsets[9][2] = {{0, 0}, {W, 0}, {-W, 0}, {0, H}, {0, -H}, {W, H}, {W, -H}, {-W, H}, {-W, -H}};
	for (const auto& o : offsets) {
		float x0 = left + o[0];
		float y0 = top + o[1];
		float x1 = right + o[0];
		float y1 = bottom + o[1];
		if (x1 <= 0 || y1 <= 0 || x0 >= W || y0 >= H) {
			continue;
		}
		maskXY.insert(maskXY.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
		maskST.insert(maskST.end(), {t0.x, t0.y, t1.x, t0.y, t1.x, t1.y, t0.x, t0.y, t1.x, t1.y, t0.x, t1.y});
	}
	ofDrawTexturedTriangles(maskTexture, maskXY, maskST);
}

void TerrainCanvas::resolveWindows(const Rect& current) {
	if (!resolveFbo) {
		return;
	}
	std::vector<Span> xs, ys, unusedX, unusedY;
	GLint readPrevious = 0;
	GLint drawPrevious = 0;
	glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readPrevious);
	glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawPrevious);
	GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
	glDisable(GL_SCISSOR_TEST); // blits obey the scissor
	glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.getFbo());
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo->get());
	for (const Rect& r : {current, lastWindow}) {
		splitWrapped(r.left, r.right, width, xs, unusedX);
		splitWrapped(r.top, r.bottom, height, ys, unusedY);
		for (const Span& x : xs) {
			for (const Span& y : ys) {
				glBlitFramebuffer(x.from, y.from, x.to, y.to, x.from, y.from, x.to, y.to, GL_COLOR_BUFFER_BIT,
				                  GL_NEAREST);
			}
		}
	}
	glBindFramebuffer(GL_READ_FRAMEBUFFER, readPrevious);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawPrevious);
	if (scissorWasOn) glEnable(GL_SCISSOR_TEST);
	lastWindow = current;
	bWindowResolved = true;
}
