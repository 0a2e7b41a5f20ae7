/*
 * Declares a polyline as a list of points plus a closed flag. Vertices come in one at a time, in
 * bulk, or as sampled curves and arcs. Queries cover length, area, bounds and containment, and
 * resampling works by distance along the line. Distances to each vertex are kept in a mutable
 * cache, so const queries can rebuild it through updateCache.
 */
#pragma once

#include <deque>
#include <vector>

#include "ofPoint.h"
#include "ofRectangle.h"

// A line through points, open or closed, with curve helpers and length-based sampling.
class ofPolyline {
public:
	ofPolyline() = default;
	explicit ofPolyline(const std::vector<ofPoint>& verts);

	void clear();
	void addVertex(const ofPoint& p);
	void addVertex(float x, float y, float z = 0);
	void addVertices(const std::vector<ofPoint>& verts);
	void addVertices(const ofPoint* verts, int numverts);
	void insertVertex(const ofPoint& p, int index);
	void lineTo(const ofPoint& to) { addVertex(to); }
	void lineTo(float x, float y, float z = 0) { addVertex(x, y, z); }

	// Catmull-Rom through a queue of the last four points passed.
	void curveTo(const ofPoint& to, int curveResolution = 20);
	void curveTo(float x, float y, float z = 0, int curveResolution = 20);
	void bezierTo(const ofPoint& cp1, const ofPoint& cp2, const ofPoint& to, int curveResolution = 20);
	void bezierTo(float cx1, float cy1, float cx2, float cy2, float x, float y, int curveResolution = 20);
	void quadBezierTo(const ofPoint& p1, const ofPoint& p2, const ofPoint& p3, int curveResolution = 20);
	void arc(const ofPoint& center, float radiusX, float radiusY, float angleBegin, float angleEnd,
	         int circleResolution = 20);

	void close() { setClosed(true); }
	void setClosed(bool closed);
	bool isClosed() const { return bClosed; }

	size_t size() const { return points.size(); }
	const ofPoint& operator[](int index) const { return points[index]; }
	ofPoint& operator[](int index);
	std::vector<ofPoint>& getVertices();
	const std::vector<ofPoint>& getVertices() const { return points; }

	float getPerimeter() const;
	float getArea() const;
	ofPoint getCentroid2D() const;
	ofRectangle getBoundingBox() const;
	bool inside(float x, float y) const;
	bool inside(const ofPoint& p) const { return inside(p.x, p.y); }

	ofPoint getPointAtLength(float length) const;
	ofPoint getPointAtPercent(float f) const;
	float getIndexAtLength(float length) const;
	ofPolyline getResampledBySpacing(float spacing) const;
	ofPolyline getResampledByCount(int count) const;
	void simplify(float tolerance = 0.3f);

	void translate(const ofPoint& p);
	void scale(float x, float y);

	void draw() const;

private:
	// Only marks the length cache stale; the next query that needs lengths rebuilds it.
	void changed() { cacheValid = false; }
	void updateCache() const;
	// Segment containing `length` along the line and the fraction into it; -1 for none.
	int findSegment(float length, float& t) const;

	std::vector<ofPoint> points;
	bool bClosed = false;
	std::deque<ofPoint> curveVertices;
	// Mutable together with lengths so that const methods such as getPointAtLength can refresh the
	// cache.
	mutable bool cacheValid = false;
	mutable std::vector<float> lengths; // distance along the line to each vertex (+ the closing end)
};
