/*
 * Implements the immediate-mode drawing calls on top of fixed-function GL and the global
 * ofGLRenderer. Style setters write through style() into the renderer's current style and, where
 * needed, into GL state and into one static ofPath that collects the ofBeginShape to ofEndShape
 * vertices, so the path's fill, stroke width, winding and resolutions follow the style. Primitives
 * build a small vertex array and go through drawShape or drawPoints, which read fill and smoothing
 * from the style at draw time. Circles and ellipses reuse a cached unit circle that is rebuilt
 * only when the circle resolution changes.
 */
#include "ofGraphics.h"

#include <cmath>

#include "ofGLFrameProfile.h"
#include "ofBitmapFont.h"
#include "ofGLRenderer.h"
#include "ofLog.h"
#include "ofPath.h"

namespace {

ofGLRenderer& renderer() { return ofGetGLRenderer(); }

// Returns a reference, not a copy: the setters below change the renderer's style object in place.
ofStyle& style() { return renderer().getStyle(); }

// Unit circle of `res` segments: res + 1 points from angle 0, the last repeating the first.
struct CircleCache {
	// Starts at 0, so the first request for any positive resolution builds the points.
	int res = 0;
	std::vector<float> xy;
	// A rebuild happens only when the wanted count differs. The last point uses angle 0 exactly,
	// so it equals the first and the outline closes without a gap. For res 4 the points are about
	// (1,0), (0,1), (-1,0), (0,-1), then exactly (1,0).
	const std::vector<float>& get(int wanted) {
		if (wanted != res) {
			res = wanted;
			xy.clear();
			for (int i = 0; i <= res; ++i) {
				double a = (i == res) ? 0.0 : TWO_PI * i / res;
				xy.push_back(static_cast<float>(std::cos(a)));
				xy.push_back(static_cast<float>(std::sin(a)));
			}
		}
		return xy;
	}
};

CircleCache& circleCache() {
	static CircleCache cache;
	return cache;
}

// The one path used by ofBeginShape through ofEndShape; the style setters keep its fill, stroke,
// winding and resolutions in step.
ofPath& shape() {
	static ofPath path;
	return path;
}

// Outlines and lines get line smoothing with alpha blending while smoothing is on.
struct SmoothScope {
	bool active;
	// Pushing the enable, colour-buffer and hint bits lets the destructor restore blending, the
	// blend function and line smoothing as the caller had them; the scope lasts for the enclosing
	// block.
	explicit SmoothScope(bool on) : active(on) {
		if (active) {
			glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_HINT_BIT);
			glEnable(GL_LINE_SMOOTH);
			glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
			glEnable(GL_BLEND);
			glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		}
	}
	~SmoothScope() {
		if (active) {
			glPopAttrib();
		}
	}
};

void drawPoints(GLenum mode, const float* xyz, int count) {
	glEnableClientState(GL_VERTEX_ARRAY);
	// GL reads the client array during glDrawArrays, so xyz has to stay valid only until this call
	// returns; the callers pass local arrays.
	glVertexPointer(3, GL_FLOAT, 0, xyz);
	ofGLCountDraw();
	glDrawArrays(mode, 0, count);
}

// Filled shapes are never smoothed; outlines are while smoothing is on.
void drawShape(GLenum fillMode, GLenum outlineMode, const float* xyz, int count) {
	if (style().bFill) {
		drawPoints(fillMode, xyz, count);
	} else {
		SmoothScope smooth(style().smoothing);
		drawPoints(outlineMode, xyz, count);
	}
}

void drawEllipse(float x, float y, float z, float w, float h) {
	// n is the resolution plus 1 because the cache repeats the first point. The triangle fan
	// pivots on that first perimeter point, which fills a convex ellipse, and the same points
	// drawn as a line strip close the outline. Example: w 10 and h 20 at (0,0) with resolution 4
	// give (5,0), (0,10), (-5,0), (0,-10), (5,0).
	const std::vector<float>& unit = circleCache().get(style().circleResolution);
	int n = static_cast<int>(unit.size() / 2);
	std::vector<float> pts(n * 3);
	for (int i = 0; i < n; ++i) {
		pts[i * 3] = x + unit[i * 2] * w * 0.5f;
		pts[i * 3 + 1] = y + unit[i * 2 + 1] * h * 0.5f;
		pts[i * 3 + 2] = z;
	}
	drawShape(GL_TRIANGLE_FAN, GL_LINE_STRIP, pts.data(), n);
}

} // namespace

void ofSetupGraphicDefaults() {
	// Only the vertex array stays enabled, matching drawPoints, which supplies no normals, colours
	// or texture coordinates.
	glEnableClientState(GL_VERTEX_ARRAY);
	glDisableClientState(GL_NORMAL_ARRAY);
	glDisableClientState(GL_COLOR_ARRAY);
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	renderer().setStyle(ofStyle());
	style() = ofStyle();
}

void ofSetColor(int r, int g, int b) { ofSetColor(r, g, b, 255); }

void ofSetColor(int r, int g, int b, int a) {
	style().color.set(r, g, b, a);
	// The style keeps 0 to 255 integers while GL gets 0 to 1 floats: 128 becomes about 0.502.
	glColor4f(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
}

void ofSetColor(int gray) {
	// Values above 255 only log a warning and are passed on as they are.
	if (gray > 255) {
		ofLogWarning("ofGraphics")
		        << "ofSetColor(): gray value > 255, perhaps you want ofSetHexColor(int hexColor) instead?";
	}
	ofSetColor(gray, gray, gray);
}

void ofSetColor(const ofColor& c) { ofSetColor(c.r, c.g, c.b, c.a); }

void ofSetColor(const ofColor& c, int alpha) { ofSetColor(c.r, c.g, c.b, alpha); }

// 0xFF8000 splits into r 255, g 128 and b 0; bits above 24 are masked off and alpha is 255.
void ofSetHexColor(int hex) { ofSetColor((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff); }

void ofFill() {
	style().bFill = true;
	// A filled path gets stroke width 0, so only its fill shows.
	shape().setFilled(true);
	shape().setStrokeWidth(0);
}

void ofNoFill() {
	style().bFill = false;
	shape().setFilled(false);
	// An outline path strokes at the current line width.
	shape().setStrokeWidth(style().lineWidth);
}

ofFillFlag ofGetFill() { return style().bFill ? OF_FILLED : OF_OUTLINE; }

void ofSetLineWidth(float w) {
	style().lineWidth = w;
	// While fill is on, the path's stroke stays 0; ofNoFill picks up the stored width later.
	if (!style().bFill) {
		shape().setStrokeWidth(w);
	}
	glLineWidth(w);
}

void ofSetRectMode(ofRectMode mode) { style().rectMode = mode; }

ofRectMode ofGetRectMode() { return style().rectMode; }

void ofSetPolyMode(ofPolyWindingMode mode) {
	style().polyMode = mode;
	shape().setPolyWindingMode(mode);
}

void ofSetCircleResolution(int res) {
	// Resolutions below 1 become 1, and the cache is rebuilt now rather than at the next circle.
	if (res < 1) res = 1;
	style().circleResolution = res;
	circleCache().get(res);
	shape().setCircleResolution(res);
}

void ofSetCurveResolution(int res) {
	style().curveResolution = res;
	shape().setCurveResolution(res);
}

void ofSetDrawBitmapMode(ofDrawBitmapMode mode) { style().drawBitmapMode = mode; }

ofStyle ofGetStyle() { return style(); }

void ofSetStyle(const ofStyle& s) { renderer().setStyle(s); }

void ofPushStyle() { renderer().pushStyle(); }

void ofPopStyle() { renderer().popStyle(); }

void ofEnableBlendMode(ofBlendMode mode) {
	style().blendingMode = mode;
	// Disabling turns blending off but leaves the equation and the function as they were.
	if (mode == OF_BLENDMODE_DISABLED) {
		glDisable(GL_BLEND);
		return;
	}
	glEnable(GL_BLEND);
	// The equation is reset to add first, so the reverse subtract set only for
	// OF_BLENDMODE_SUBTRACT does not carry over into the other modes.
	glBlendEquation(GL_FUNC_ADD);
	switch (mode) {
		case OF_BLENDMODE_ALPHA:
			glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
			break;
		case OF_BLENDMODE_ADD:
			glBlendFunc(GL_SRC_ALPHA, GL_ONE);
			break;
		case OF_BLENDMODE_MULTIPLY:
			glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
			break;
		case OF_BLENDMODE_SCREEN:
			glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
			break;
		case OF_BLENDMODE_SUBTRACT:
			glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
			glBlendFunc(GL_SRC_ALPHA, GL_ONE);
			break;
		// Unlisted modes leave blending on, with add and the previous function.
		default:
			break;
	}
}

void ofDisableBlendMode() { ofEnableBlendMode(OF_BLENDMODE_DISABLED); }

void ofEnableAlphaBlending() { ofEnableBlendMode(OF_BLENDMODE_ALPHA); }

void ofDisableAlphaBlending() { ofEnableBlendMode(OF_BLENDMODE_DISABLED); }

// Only a flag: SmoothScope applies smoothing on each draw that reads it.
void ofEnableSmoothing() { style().smoothing = true; }

void ofDisableSmoothing() { style().smoothing = false; }

void ofEnableAntiAliasing() { glEnable(GL_MULTISAMPLE); }

void ofDisableAntiAliasing() { glDisable(GL_MULTISAMPLE); }

void ofEnableDepthTest() { glEnable(GL_DEPTH_TEST); }

void ofDisableDepthTest() { glDisable(GL_DEPTH_TEST); }

void ofSetDepthTest(bool depthTest) {
	if (depthTest) {
		ofEnableDepthTest();
	} else {
		ofDisableDepthTest();
	}
}

void ofBackground(int r, int g, int b, int a) {
	// The colour is stored in the style, passed to the renderer and cleared at once, colour and
	// depth alike.
	ofColor c(r, g, b, a);
	style().bgColor = c;
	renderer().setBackgroundColor(c);
	ofClear(r, g, b, a);
}

void ofBackground(int gray, int alpha) { ofBackground(gray, gray, gray, alpha); }

void ofBackground(const ofColor& c) { ofBackground(c.r, c.g, c.b, c.a); }

void ofBackgroundHex(int hex, int alpha) { ofBackground((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff, alpha); }

// Only the style's field changes; the auto-clear colour stays as ofBackground left it.
void ofSetBackgroundColor(int r, int g, int b, int a) { style().bgColor.set(r, g, b, a); }

void ofSetBackgroundColor(int gray, int alpha) { ofSetBackgroundColor(gray, gray, gray, alpha); }

void ofSetBackgroundColor(const ofColor& c) { ofSetBackgroundColor(c.r, c.g, c.b, c.a); }

ofColor ofGetBackground() { return renderer().getBackgroundColor(); }

void ofClear(float r, float g, float b, float a) {
	// Channels are 0 to 255, as in ofSetColor, and are divided here; the depth buffer is cleared
	// too.
	glClearColor(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ofClear(float brightness, float a) { ofClear(brightness, brightness, brightness, a); }

void ofClear(const ofColor& c) { ofClear(c.r, c.g, c.b, c.a); }

void ofClearAlpha() {
	// Only alpha is writable during the clear, so colour stays and every pixel's alpha becomes 1.
	// The mask is reopened afterwards, while the clear colour remains opaque black.
	glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void ofSetBackgroundAuto(bool bAuto) { renderer().setBackgroundAuto(bAuto); }

bool ofbClearBg() { return renderer().getBackgroundAuto(); }

void ofEnableSetupScreen() { renderer().setSetupScreenEnabled(true); }

void ofDisableSetupScreen() { renderer().setSetupScreenEnabled(false); }

void ofSetupScreen() { ofSetupScreenPerspective(); }

void ofSetupScreenPerspective(float width, float height, float fov, float nearDist, float farDist) {
	renderer().setupScreenPerspective(width, height, fov, nearDist, farDist);
}

void ofSetupScreenOrtho(float width, float height, float nearDist, float farDist) {
	renderer().setupScreenOrtho(width, height, nearDist, farDist);
}

void ofViewport(float x, float y, float width, float height, bool vflip) {
	renderer().viewport(x, y, width, height, vflip);
}

void ofViewport(const ofRectangle& v, bool vflip) { renderer().viewport(v.x, v.y, v.width, v.height, vflip); }

ofRectangle ofGetCurrentViewport() { return renderer().getCurrentViewport(); }

ofRectangle ofGetNativeViewport() { return renderer().getNativeViewport(); }

// The float viewport width is truncated toward zero.
int ofGetViewportWidth() { return static_cast<int>(renderer().getCurrentViewport().width); }

int ofGetViewportHeight() { return static_cast<int>(renderer().getCurrentViewport().height); }

void ofPushView() { renderer().pushView(); }

void ofPopView() { renderer().popView(); }

void ofSetOrientation(ofOrientation orientation, bool vFlip) { renderer().setOrientation(orientation, vFlip); }

ofOrientation ofGetOrientation() { return renderer().getOrientation(); }

bool ofIsVFlipped() { return renderer().isVFlipped(); }

void ofPushMatrix() { glPushMatrix(); }

void ofPopMatrix() { glPopMatrix(); }

void ofTranslate(float x, float y, float z) { glTranslatef(x, y, z); }

void ofTranslate(const ofPoint& p) { glTranslatef(p.x, p.y, p.z); }

void ofScale(float x, float y, float z) { glScalef(x, y, z); }

void ofRotate(float degrees, float ax, float ay, float az) { glRotatef(degrees, ax, ay, az); }

void ofRotate(float degrees) { glRotatef(degrees, 0, 0, 1); }

void ofRotateX(float degrees) { glRotatef(degrees, 1, 0, 0); }

void ofRotateY(float degrees) { glRotatef(degrees, 0, 1, 0); }

void ofRotateZ(float degrees) { glRotatef(degrees, 0, 0, 1); }

void ofLoadIdentityMatrix() { renderer().loadIdentityMatrix(); }

void ofLoadMatrix(const ofMatrix4x4& m) { renderer().loadMatrix(m.getPtr()); }

void ofLoadMatrix(const float* m) { renderer().loadMatrix(m); }

void ofMultMatrix(const ofMatrix4x4& m) { renderer().multMatrix(m.getPtr()); }

void ofMultMatrix(const float* m) { renderer().multMatrix(m); }

void ofSetMatrixMode(ofMatrixMode mode) { renderer().setMatrixMode(mode); }

ofMatrix4x4 ofGetCurrentMatrix(ofMatrixMode mode) { return renderer().getCurrentMatrix(mode); }

void ofRect(float x, float y, float w, float h) { ofRect(x, y, 0, w, h); }

void ofRect(float x, float y, float z, float w, float h) {
	// In centre mode, x and y name the middle: x 100 with w 40 gives corners at 80 and 120.
	if (style().rectMode == OF_RECTMODE_CENTER) {
		x -= w / 2;
		y -= h / 2;
	}
	const float pts[] = {x, y, z, x + w, y, z, x + w, y + h, z, x, y + h, z};
	drawShape(GL_TRIANGLE_FAN, GL_LINE_LOOP, pts, 4);
}

void ofRect(const ofRectangle& r) { ofRect(r.x, r.y, 0, r.width, r.height); }

void ofRect(const ofPoint& p, float w, float h) { ofRect(p.x, p.y, p.z, w, h); }

void ofCircle(float x, float y, float radius) { drawEllipse(x, y, 0, radius * 2, radius * 2); }

void ofCircle(float x, float y, float z, float radius) { drawEllipse(x, y, z, radius * 2, radius * 2); }

void ofCircle(const ofPoint& p, float radius) { drawEllipse(p.x, p.y, p.z, radius * 2, radius * 2); }

void ofEllipse(float x, float y, float width, float height) { drawEllipse(x, y, 0, width, height); }

void ofEllipse(float x, float y, float z, float width, float height) { drawEllipse(x, y, z, width, height); }

void ofEllipse(const ofPoint& p, float width, float height) { drawEllipse(p.x, p.y, p.z, width, height); }

void ofTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
	ofTriangle(x1, y1, 0, x2, y2, 0, x3, y3, 0);
}

void ofTriangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3) {
	const float pts[] = {x1, y1, z1, x2, y2, z2, x3, y3, z3};
	drawShape(GL_TRIANGLE_FAN, GL_LINE_LOOP, pts, 3);
}

void ofTriangle(const ofPoint& p1, const ofPoint& p2, const ofPoint& p3) {
	ofTriangle(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z);
}

void ofLine(float x1, float y1, float x2, float y2) { ofLine(x1, y1, 0, x2, y2, 0); }

// Lines are smoothed whenever smoothing is on, filled or not.
void ofLine(float x1, float y1, float z1, float x2, float y2, float z2) {
	const float pts[] = {x1, y1, z1, x2, y2, z2};
	SmoothScope smooth(style().smoothing);
	drawPoints(GL_LINES, pts, 2);
}

void ofLine(const ofPoint& p1, const ofPoint& p2) { ofLine(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z); }

void ofBeginShape() { shape().clear(); }

void ofVertex(float x, float y) { shape().lineTo(x, y); }

void ofVertex(float x, float y, float z) { shape().lineTo(x, y, z); }

void ofVertex(const ofPoint& p) { shape().lineTo(p); }

void ofVertices(const std::vector<ofPoint>& polyPoints) {
	for (const ofPoint& p : polyPoints) {
		shape().lineTo(p);
	}
}

void ofCurveVertex(float x, float y) { shape().curveTo(x, y); }

void ofCurveVertex(const ofPoint& p) { shape().curveTo(p); }

void ofBezierVertex(float x1, float y1, float x2, float y2, float x3, float y3) {
	shape().bezierTo(x1, y1, x2, y2, x3, y3);
}

void ofBezierVertex(const ofPoint& cp1, const ofPoint& cp2, const ofPoint& p) { shape().bezierTo(cp1, cp2, p); }

// Closing is optional; a new subpath starts either way, so the next vertex begins a separate
// contour of the same shape.
void ofNextContour(bool bClose) {
	if (bClose) {
		shape().close();
	}
	shape().newSubPath();
}

// The path is not cleared here; it stays until the next ofBeginShape.
void ofEndShape(bool bClose) {
	if (bClose) {
		shape().close();
	}
	// The shape draws in the current colour, following ofFill and the line width.
	shape().setUseShapeColor(false);
	// Smoothing applies only to an outline, matching drawShape.
	SmoothScope smooth(style().smoothing && !style().bFill);
	shape().draw();
}

void ofDrawBitmapString(const std::string& text, float x, float y) { ofBitmapFont::drawString(text, x, y, 0); }

void ofDrawBitmapString(const std::string& text, float x, float y, float z) { ofBitmapFont::drawString(text, x, y, z); }

void ofDrawBitmapString(const std::string& text, const ofPoint& p) { ofBitmapFont::drawString(text, p.x, p.y, p.z); }

void ofDrawBitmapStringHighlight(const std::string& text, float x, float y, const ofColor& background,
                                 const ofColor& foreground) {
	ofBitmapFont::drawStringHighlight(text, ofPoint(x, y), background, foreground);
}

void ofDrawBitmapStringHighlight(const std::string& text, const ofPoint& p, const ofColor& background,
                                 const ofColor& foreground) {
	ofBitmapFont::drawStringHighlight(text, p, background, foreground);
}
