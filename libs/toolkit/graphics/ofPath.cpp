/*
 * Builds a path as a list of polylines and draws it. Drawing commands extend the open sub-path,
 * which current() starts on demand, while close, newSubPath and moveTo end it so the next command
 * begins a new polyline. Filling tessellates all outlines together through GLU into one triangle
 * mesh using the chosen winding rule; stroking draws each polyline as lines.
 */
#include "ofPath.h"

#include <GL/glu.h>

#include <array>
#include <deque>

#include "ofGraphics.h"

void ofPath::clear() {
	outlines.clear();
	hasOpenSubPath = false;
}

// Ends the open sub-path without closing it, so the next drawing command starts a new polyline.
void ofPath::newSubPath() { hasOpenSubPath = false; }

void ofPath::close() {
	if (hasOpenSubPath && !outlines.empty()) {
		outlines.back().setClosed(true);
	}
	hasOpenSubPath = false;
}

ofPolyline& ofPath::current(const ofPoint& p) {
	if (!hasOpenSubPath) {
		outlines.emplace_back();
		outlines.back().addVertex(p);
		hasOpenSubPath = true;
	}
	return outlines.back();
}

void ofPath::moveTo(const ofPoint& p) {
	// Reuses a sub-path that holds only its start point, so repeated moveTo calls don't leave
	// one-point outlines.
	if (hasOpenSubPath && outlines.back().size() <= 1) {
		outlines.back().clear();
		outlines.back().addVertex(p);
		return;
	}
	hasOpenSubPath = false;
	current(p);
}

void ofPath::lineTo(const ofPoint& p) {
	bool fresh = !hasOpenSubPath;
	ofPolyline& line = current(p);
	// A fresh sub-path already starts at p, so adding p again would repeat the vertex.
	if (!fresh) line.lineTo(p);
}

// On a fresh sub-path, p becomes both the start vertex and the first of the four control points
// that the polyline's curveTo gathers.
void ofPath::curveTo(const ofPoint& p) { current(p).curveTo(p, curveResolution); }

void ofPath::bezierTo(const ofPoint& cp1, const ofPoint& cp2, const ofPoint& p) {
	// A fresh sub-path starts at cp1, and the Bézier then runs from that point.
	current(cp1).bezierTo(cp1, cp2, p, curveResolution);
}

void ofPath::quadBezierTo(const ofPoint& cp1, const ofPoint& cp2, const ofPoint& p) {
	current(cp1).quadBezierTo(cp1, cp2, p, curveResolution);
}

void ofPath::arc(const ofPoint& centre, float radiusX, float radiusY, float angleBegin, float angleEnd) {
	// If no sub-path is open, one starts at the arc's first point, so the arc doesn't join on from
	// a stray vertex.
	float a = static_cast<float>(angleBegin * DEG_TO_RAD);
	ofPoint start(centre.x + std::cos(a) * radiusX, centre.y + std::sin(a) * radiusY, centre.z);
	current(start).arc(centre, radiusX, radiusY, angleBegin, angleEnd, circleResolution);
}

void ofPath::translate(const ofPoint& p) {
	for (ofPolyline& line : outlines) line.translate(p);
}

void ofPath::scale(float x, float y) {
	for (ofPolyline& line : outlines) line.scale(x, y);
}

void ofPath::simplify(float tolerance) {
	for (ofPolyline& line : outlines) line.simplify(tolerance);
}

namespace {

struct Tessellation {
	ofMesh mesh;
	// push_back on a deque keeps pointers to earlier elements valid, which matters because GLU
	// holds these pointers until the polygon ends.
	std::deque<std::array<double, 3>> extra; // vertices made at intersections
};

void GLAPIENTRY tessBegin(GLenum, void*) {}
void GLAPIENTRY tessEnd(void*) {}
void GLAPIENTRY tessEdgeFlag(GLboolean, void*) {} // its presence makes GLU emit plain triangles

void GLAPIENTRY tessVertex(void* vertex, void* data) {
	const double* v = static_cast<const double*>(vertex);
	static_cast<Tessellation*>(data)->mesh.addVertex(
	        ofVec3f(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])));
}

// Points created where edges cross get their own storage; only the coordinates are kept, and the
// neighbours' data and weights are ignored.
void GLAPIENTRY tessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
	Tessellation* t = static_cast<Tessellation*>(data);
	t->extra.push_back({coords[0], coords[1], coords[2]});
	*out = t->extra.back().data();
}

GLdouble windingRule(ofPolyWindingMode mode) {
	switch (mode) {
		case OF_POLY_WINDING_NONZERO:
			return GLU_TESS_WINDING_NONZERO;
		case OF_POLY_WINDING_POSITIVE:
			return GLU_TESS_WINDING_POSITIVE;
		case OF_POLY_WINDING_NEGATIVE:
			return GLU_TESS_WINDING_NEGATIVE;
		case OF_POLY_WINDING_ABS_GEQ_TWO:
			return GLU_TESS_WINDING_ABS_GEQ_TWO;
		default:
			return GLU_TESS_WINDING_ODD;
	}
}

} // namespace

ofMesh ofPath::getTessellation() const {
	Tessellation t;
	t.mesh.setMode(OF_PRIMITIVE_TRIANGLES);
	GLUtesselator* tess = gluNewTess();
	if (!tess) {
		return t.mesh;
	}
	gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tessBegin));
	gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tessEnd));
	gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tessVertex));
	gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tessCombine));
	gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tessEdgeFlag));
	gluTessProperty(tess, GLU_TESS_WINDING_RULE, windingRule(windingMode));
	// With a fixed normal, contours are treated as lying in the xy plane, so winding is judged as
	// seen along the z axis.
	gluTessNormal(tess, 0, 0, 1);
	// Vertex coordinates must stay at fixed addresses until gluTessEndPolygon, which a deque's
	// push_back ensures.
	std::deque<std::array<double, 3>> coords;
	gluTessBeginPolygon(tess, &t);
	for (const ofPolyline& line : outlines) {
		// Outlines with fewer than three vertices enclose no area and are skipped.
		if (line.size() < 3) continue;
		gluTessBeginContour(tess);
		for (const ofPoint& p : line.getVertices()) {
			coords.push_back({p.x, p.y, p.z});
			gluTessVertex(tess, coords.back().data(), coords.back().data());
		}
		gluTessEndContour(tess);
	}
	gluTessEndPolygon(tess);
	gluDeleteTess(tess);
	return t.mesh;
}

void ofPath::draw() const {
	// Saved so the style colour can be restored after the path's own colours are used.
	ofColor previous = ofGetStyle().color;
	if (bFill) {
		if (bUseShapeColor) ofSetColor(fillColor);
		// The mesh is rebuilt on every draw.
		getTessellation().draw();
	}
	if (strokeWidth > 0) {
		if (bUseShapeColor) ofSetColor(strokeColor);
		float previousWidth = ofGetStyle().lineWidth;
		glLineWidth(strokeWidth);
		for (const ofPolyline& line : outlines) line.draw();
		// Restores the style's line width, not whatever width GL held before.
		glLineWidth(previousWidth);
	}
	if (bUseShapeColor) {
		ofSetColor(previous);
	}
}

void ofPath::draw(float x, float y) const {
	ofPushMatrix();
	ofTranslate(x, y);
	draw();
	ofPopMatrix();
}
