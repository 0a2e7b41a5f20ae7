/*
 * Holds the renderer state that GL does not keep for the toolkit: the current surface (window, or
 * a stack of fbo sizes), whether GL's projection currently holds the flip F, and stacks of views
 * and styles. Projection loads and multiplies go through loadMatrix and multMatrix. These add F
 * when needsFlip() holds and record that in projectionFlipped, so readProjectionWithoutFlip and
 * pushView can recover the matrix without it. Entering or leaving an fbo may change needsFlip;
 * reexpressProjection then flips the loaded projection again. The free functions at the end
 * connect the window: context ready, resize, and frame begin and end.
 */
#include "ofGLRenderer.h"

#include <cmath>
#include <cstring>

#include "ofGLFrameProfile.h"
#include "ofGraphics.h"

namespace {

bool contextAvailable = false;
unsigned contextGeneration = 0;

// F = scale(1,-1,1) applied after a GL (column-major) matrix: negates its row 1.
void applyFlip(float* m) {
	// Applying F twice gives back the original matrix, so the same call adds or removes the flip.
	m[1] = -m[1];
	m[5] = -m[5];
	m[9] = -m[9];
	m[13] = -m[13];
}

GLenum glMatrixModeFor(ofMatrixMode mode) {
	switch (mode) {
		case OF_MATRIX_PROJECTION:
			return GL_PROJECTION;
		case OF_MATRIX_TEXTURE:
			return GL_TEXTURE;
		default:
			return GL_MODELVIEW;
	}
}

} // namespace

void ofGLSetContextAvailable(bool available) {
	if (available && !contextAvailable) {
		// The generation grows only when the context goes from unavailable to available; repeated
		// true calls keep existing names valid.
		++contextGeneration;
	}
	contextAvailable = available;
}

bool ofGLIsContextAvailable() { return contextAvailable; }

unsigned ofGLContextGeneration() { return contextGeneration; }

ofGLRenderer& ofGetGLRenderer() {
	static ofGLRenderer renderer;
	return renderer;
}

ofGLRenderer::ofGLRenderer() = default;

void ofGLRenderer::reset() {
	// The window size comes from the window, not the context, so it survives the reset.
	int w = windowW;
	int h = windowH;
	*this = ofGLRenderer();
	windowW = w;
	windowH = h;
}

void ofGLRenderer::setWindowSize(int w, int h) {
	if (w != windowW || h != windowH) {
		// A size change restarts the count that endFrame uses for its post-draw clears.
		framesSinceResize = 0;
	}
	windowW = w;
	windowH = h;
}

// The innermost fbo's size wins; without an fbo the surface is the window.
int ofGLRenderer::getSurfaceWidth() const { return fboSizes.empty() ? windowW : fboSizes.back().first; }

int ofGLRenderer::getSurfaceHeight() const { return fboSizes.empty() ? windowH : fboSizes.back().second; }

void ofGLRenderer::beginFboSurface(int w, int h) {
	// The flip state is read before the push, because the push may change needsFlip.
	bool before = projectionFlipped;
	fboSizes.emplace_back(w, h);
	reexpressProjection(before);
}

void ofGLRenderer::endFboSurface() {
	if (fboSizes.empty()) {
		return;
	}
	bool before = projectionFlipped;
	fboSizes.pop_back();
	reexpressProjection(before);
}

void ofGLRenderer::reexpressProjection(bool flipBefore) {
	// Example: in the window with vFlipped true, needsFlip is true; in an fbo it is false, so F is
	// removed. Between two nested fbos nothing changes.
	if (flipBefore == needsFlip()) {
		return;
	}
	float m[16];
	glGetFloatv(GL_PROJECTION_MATRIX, m);
	applyFlip(m);
	glMatrixMode(GL_PROJECTION);
	glLoadMatrixf(m);
	// Restores the caller's matrix mode, which glMatrixMode(GL_PROJECTION) replaced.
	glMatrixMode(glMatrixModeFor(matrixMode));
	projectionFlipped = needsFlip();
}

void ofGLRenderer::setOrientation(ofOrientation o, bool vFlip) {
	orientation = o;
	vFlipped = vFlip;
}

void ofGLRenderer::viewport(float x, float y, float w, float h, bool vflip) {
	int sw = getSurfaceWidth();
	int sh = getSurfaceHeight();
	// A negative width or height means the whole surface.
	if (w < 0 || h < 0) {
		w = static_cast<float>(sw);
		h = static_cast<float>(sh);
	}
	// "y from the top" is GL's row order inside an fbo and the reverse in the window.
	float glY = (vflip != isRenderingIntoFbo()) ? sh - (y + h) : y;
	glViewport(static_cast<GLint>(x), static_cast<GLint>(glY), static_cast<GLsizei>(w), static_cast<GLsizei>(h));
}

ofRectangle ofGLRenderer::getNativeViewport() const {
	GLint v[4] = {0, 0, 0, 0};
	glGetIntegerv(GL_VIEWPORT, v);
	return ofRectangle(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
	                   static_cast<float>(v[3]));
}

ofRectangle ofGLRenderer::getCurrentViewport() const {
	ofRectangle r = getNativeViewport();
	if (needsFlip()) {
		// Converts GL's bottom-up y back to top-down. Example: surface height 600 and native y
		// 500, height 100 give 0.
		r.y = getSurfaceHeight() - (r.y + r.height);
	}
	return r;
}

void ofGLRenderer::setMatrixMode(ofMatrixMode mode) {
	matrixMode = mode;
	glMatrixMode(glMatrixModeFor(mode));
}

void ofGLRenderer::loadIdentityMatrix() {
	if (matrixMode == OF_MATRIX_PROJECTION) {
		// The identity projection also goes through loadMatrix, so it gets F when the surface
		// needs it.
		loadMatrix(ofMatrix4x4().getPtr());
	} else {
		glLoadIdentity();
	}
}

void ofGLRenderer::loadMatrix(const float* m) {
	if (matrixMode == OF_MATRIX_PROJECTION) {
		float p[16];
		// The copy lets F be applied without writing to the caller's array.
		std::memcpy(p, m, sizeof(p));
		if (needsFlip()) {
			applyFlip(p);
		}
		glLoadMatrixf(p);
		projectionFlipped = needsFlip();
	} else {
		glLoadMatrixf(m);
	}
}

void ofGLRenderer::multMatrix(const float* m) {
	if (matrixMode == OF_MATRIX_PROJECTION) {
		float p[16];
		// The product is built from the unflipped projection, so the result carries F exactly when
		// needsFlip() holds, whatever projectionFlipped said before.
		readProjectionWithoutFlip(p);
		glLoadMatrixf(p);
		glMultMatrixf(m);
		glGetFloatv(GL_PROJECTION_MATRIX, p);
		if (needsFlip()) {
			applyFlip(p);
		}
		glLoadMatrixf(p);
		projectionFlipped = needsFlip();
	} else {
		glMultMatrixf(m);
	}
}

void ofGLRenderer::readProjectionWithoutFlip(float* out) const {
	glGetFloatv(GL_PROJECTION_MATRIX, out);
	if (projectionFlipped) {
		applyFlip(out);
	}
}

ofMatrix4x4 ofGLRenderer::getCurrentMatrix(ofMatrixMode mode) const {
	float m[16];
	switch (mode) {
		case OF_MATRIX_PROJECTION:
			// Returns the projection as GL holds it, with F included whenever projectionFlipped is
			// set.
			glGetFloatv(GL_PROJECTION_MATRIX, m);
			break;
		case OF_MATRIX_TEXTURE:
			glGetFloatv(GL_TEXTURE_MATRIX, m);
			break;
		default:
			glGetFloatv(GL_MODELVIEW_MATRIX, m);
			break;
	}
	return ofMatrix4x4(m);
}

void ofGLRenderer::loadProjection(const ofMatrix4x4& p) {
	setMatrixMode(OF_MATRIX_PROJECTION);
	loadMatrix(p.getPtr());
	setMatrixMode(OF_MATRIX_MODELVIEW);
}

void ofGLRenderer::loadModelView(const ofMatrix4x4& mv) {
	setMatrixMode(OF_MATRIX_MODELVIEW);
	glLoadMatrixf(mv.getPtr());
}

void ofGLRenderer::pushView() {
	View v;
	// A view stores the projection without F; popView's loadProjection adds F again for the
	// surface that is current when it is popped.
	readProjectionWithoutFlip(v.projection);
	glGetFloatv(GL_MODELVIEW_MATRIX, v.modelview);
	glGetIntegerv(GL_VIEWPORT, v.viewport);
	v.vFlipped = vFlipped;
	v.orientation = orientation;
	viewStack.push_back(v);
}

void ofGLRenderer::popView() {
	if (viewStack.empty()) {
		return;
	}
	View v = viewStack.back();
	viewStack.pop_back();
	vFlipped = v.vFlipped;
	orientation = v.orientation;
	glViewport(v.viewport[0], v.viewport[1], v.viewport[2], v.viewport[3]);
	// The projection goes before the modelview, because loadProjection leaves the mode at
	// modelview.
	loadProjection(ofMatrix4x4(v.projection));
	loadModelView(ofMatrix4x4(v.modelview));
}

void ofGLRenderer::setupScreenPerspective(float w, float h, float fov, float nearDist, float farDist) {
	ofRectangle vp = getCurrentViewport();
	if (w < 0) w = vp.width;
	if (h < 0) h = vp.height;
	// A zero-sized viewport leaves the matrices unchanged; that also avoids dividing by h.
	if (w <= 0 || h <= 0) {
		return;
	}
	float eyeX = w / 2.0f;
	float eyeY = h / 2.0f;
	// Half the field of view in radians. Example: fov 60 and h 768 give eyeY 384 and dist about
	// 665; a near of 0 becomes about 66.5 and a far of 0 becomes about 6651.
	float halfFov = static_cast<float>(M_PI) * fov / 360.0f;
	float dist = eyeY / std::tan(halfFov);
	if (nearDist == 0) nearDist = dist / 10.0f;
	if (farDist == 0) farDist = dist * 10.0f;

	ofMatrix4x4 persp;
	persp.makePerspectiveMatrix(fov, w / h, nearDist, farDist);
	loadProjection(persp);
	ofMatrix4x4 view;
	view.makeLookAtViewMatrix(ofVec3f(eyeX, eyeY, dist), ofVec3f(eyeX, eyeY, 0), ofVec3f(0, 1, 0));
	loadModelView(view);
}

void ofGLRenderer::setupScreenOrtho(float w, float h, float nearDist, float farDist) {
	ofRectangle vp = getCurrentViewport();
	if (w < 0) w = vp.width;
	if (h < 0) h = vp.height;
	ofMatrix4x4 ortho;
	// The ortho box spans 0..w and 0..h. Any top-down flip comes from the F added inside
	// loadProjection.
	ortho.makeOrthoMatrix(0, w, 0, h, nearDist, farDist);
	loadProjection(ortho);
	loadModelView(ofMatrix4x4());
}

void ofGLRenderer::pushStyle() {
	// The newest style sits at the front, so popStyle takes it first.
	styleHistory.push_front(currentStyle);
	// Only the newest 32 styles are kept; older ones drop silently.
	if (styleHistory.size() > 32) {
		styleHistory.pop_back();
	}
}

void ofGLRenderer::popStyle() {
	if (styleHistory.empty()) {
		return;
	}
	ofStyle s = styleHistory.front();
	styleHistory.pop_front();
	setStyle(s);
}

void ofGLRenderer::setStyle(const ofStyle& s) {
	// The sphere resolution is kept from the current style, not taken from s; bgColor is copied
	// directly rather than through a setter.
	int sphereRes = currentStyle.sphereResolution;
	ofSetColor(s.color);
	if (s.bFill) {
		ofFill();
	} else {
		ofNoFill();
	}
	ofSetLineWidth(s.lineWidth);
	ofSetRectMode(s.rectMode);
	ofSetPolyMode(s.polyMode);
	ofSetCircleResolution(s.circleResolution);
	ofSetCurveResolution(s.curveResolution);
	ofEnableBlendMode(s.blendingMode);
	if (s.smoothing) {
		ofEnableSmoothing();
	} else {
		ofDisableSmoothing();
	}
	ofSetDrawBitmapMode(s.drawBitmapMode);
	currentStyle.bgColor = s.bgColor;
	currentStyle.sphereResolution = sphereRes;
}

void ofGLRenderer::beginFrame() {
	// Full-surface viewport first, then the auto clear, then the default screen matrices when
	// enabled.
	ofViewport();
	if (bgAuto) {
		ofClear(bgColor.r, bgColor.g, bgColor.b, bgColor.a);
	}
	if (setupScreenEnabled) {
		ofSetupScreen();
	}
}

void ofGLRenderer::endFrame() {
	// With auto clear off, the first frames after start-up and after a resize are
	// cleared after drawing, so they show only the background.
	if (!bgAuto && framesSinceResize < 3) {
		ofClear(bgColor.r, bgColor.g, bgColor.b, bgColor.a);
	}
	++framesSinceResize;
}

void ofGLReadyCallback() {
	// The context is marked available first, so the generation moves on before the renderer and
	// profile drop the old context's state and the defaults are set.
	ofGLSetContextAvailable(true);
	ofGetGLRenderer().reset();
	ofGetGLFrameProfile().reset();
	ofSetupGraphicDefaults();
	ofBackground(200);
	ofEnableAlphaBlending();
}

void ofGLSetWindowSize(int w, int h) { ofGetGLRenderer().setWindowSize(w, h); }

void ofGLBeginFrame() { ofGetGLRenderer().beginFrame(); }

void ofGLEndFrame() { ofGetGLRenderer().endFrame(); }
