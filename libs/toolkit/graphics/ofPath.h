/*
 * Declares ofPath, a shape built from drawing commands into a list of polylines, together with the
 * fill and stroke settings that draw uses. The float overloads forward to the ofPoint versions,
 * and each fill or stroke colour setter also turns shape colours back on.
 */
#pragma once

#include <vector>

#include "ofColor.h"
#include "ofConstants.h"
#include "ofMesh.h"
#include "ofPolyline.h"

// Sub-paths of lines and curves, filled (tessellated with its winding rule) and/or stroked.
// Draws in its own colours (white by default) unless setUseShapeColor(false).
class ofPath {
public:
	ofPath() = default;

	void clear();
	void newSubPath();
	void close();

	void moveTo(const ofPoint& p);
	void moveTo(float x, float y, float z = 0) { moveTo(ofPoint(x, y, z)); }
	void lineTo(const ofPoint& p);
	void lineTo(float x, float y, float z = 0) { lineTo(ofPoint(x, y, z)); }
	void curveTo(const ofPoint& p);
	void curveTo(float x, float y, float z = 0) { curveTo(ofPoint(x, y, z)); }
	void bezierTo(const ofPoint& cp1, const ofPoint& cp2, const ofPoint& p);
	// Takes 2D points only; z is 0 for both control points and the end point.
	void bezierTo(float cx1, float cy1, float cx2, float cy2, float x, float y) {
		bezierTo(ofPoint(cx1, cy1), ofPoint(cx2, cy2), ofPoint(x, y));
	}
	void quadBezierTo(const ofPoint& cp1, const ofPoint& cp2, const ofPoint& p);
	void arc(const ofPoint& centre, float radiusX, float radiusY, float angleBegin, float angleEnd);

	void setFilled(bool hasFill) { bFill = hasFill; }
	bool isFilled() const { return bFill; }
	void setStrokeWidth(float width) { strokeWidth = width; }
	float getStrokeWidth() const { return strokeWidth; }
	bool hasOutline() const { return strokeWidth > 0; }
	void setColor(const ofColor& c) {
		setFillColor(c);
		setStrokeColor(c);
	}
	// Converts the integer with ofColor::fromHex and applies it to both fill and stroke.
	void setHexColor(int hex) { setColor(ofColor::fromHex(hex)); }
	void setFillColor(const ofColor& c) {
		fillColor = c;
		bUseShapeColor = true;
	}
	void setFillHexColor(int hex) { setFillColor(ofColor::fromHex(hex)); }
	void setStrokeColor(const ofColor& c) {
		strokeColor = c;
		bUseShapeColor = true;
	}
	void setStrokeHexColor(int hex) { setStrokeColor(ofColor::fromHex(hex)); }
	ofColor getFillColor() const { return fillColor; }
	ofColor getStrokeColor() const { return strokeColor; }
	void setUseShapeColor(bool use) { bUseShapeColor = use; }
	bool getUseShapeColor() const { return bUseShapeColor; }
	void setPolyWindingMode(ofPolyWindingMode mode) { windingMode = mode; }
	ofPolyWindingMode getWindingMode() const { return windingMode; }
	void setCurveResolution(int res) { curveResolution = res; }
	int getCurveResolution() const { return curveResolution; }
	void setCircleResolution(int res) { circleResolution = res; }
	int getCircleResolution() const { return circleResolution; }

	// Gives mutable access to the outlines. Editing them doesn't change hasOpenSubPath, so the
	// next drawing command may still extend the last polyline.
	std::vector<ofPolyline>& getOutline() { return outlines; }
	const std::vector<ofPolyline>& getOutline() const { return outlines; }
	ofMesh getTessellation() const;

	void translate(const ofPoint& p);
	void scale(float x, float y);
	// Simplifies each outline with the same tolerance.
	void simplify(float tolerance = 0.3f);

	void draw() const;
	void draw(float x, float y) const;

private:
	// The sub-path that drawing commands extend, starting one at p when there is none.
	ofPolyline& current(const ofPoint& p);

	std::vector<ofPolyline> outlines;
	// True while the last polyline still takes points from drawing commands.
	bool hasOpenSubPath = false;
	bool bFill = true;
	// A width of 0 means no stroke; draw strokes only when the width is positive.
	float strokeWidth = 0;
	ofColor fillColor{255, 255, 255, 255};
	ofColor strokeColor{255, 255, 255, 255};
	bool bUseShapeColor = true;
	ofPolyWindingMode windingMode = OF_POLY_WINDING_ODD;
	// Points per span for curveTo, bezierTo and quadBezierTo; circleResolution is the number of
	// steps per full turn for arc.
	int curveResolution = 20;
	int circleResolution = 20;
};
