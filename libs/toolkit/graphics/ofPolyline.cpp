/*
 * Implements ofPolyline, a vertex list that can be measured, resampled, simplified and drawn. Each
 * mutation calls changed(). updateCache rebuilds the table of lengths along the line only while
 * cacheValid is false, and findSegment searches that table for the length-based queries.
 * curveVertices holds the pending control points for curveTo and is emptied by every other way of
 * adding points.
 */
#include "ofPolyline.h"

#include <algorithm>
#include <cmath>

#include "ofGLFrameProfile.h"
#include "ofGLUtils.h"
#include "ofLog.h"
#include "ofMath.h"

ofPolyline::ofPolyline(const std::vector<ofPoint>& verts) : points(verts) {}

void ofPolyline::clear() {
	points.clear();
	curveVertices.clear();
	bClosed = false;
	changed();
}

void ofPolyline::addVertex(const ofPoint& p) {
	// A new vertex breaks any curveTo run in progress.
	curveVertices.clear();
	points.push_back(p);
	changed();
}

void ofPolyline::addVertex(float x, float y, float z) { addVertex(ofPoint(x, y, z)); }

void ofPolyline::addVertices(const std::vector<ofPoint>& verts) {
	addVertices(verts.data(), static_cast<int>(verts.size()));
}

void ofPolyline::addVertices(const ofPoint* verts, int numverts) {
	curveVertices.clear();
	points.insert(points.end(), verts, verts + numverts);
	changed();
}

void ofPolyline::insertVertex(const ofPoint& p, int index) {
	curveVertices.clear();
	// Clamps the index, so -3 inserts at the front and any index past the end appends.
	index = std::max(0, std::min(index, static_cast<int>(points.size())));
	points.insert(points.begin() + index, p);
	changed();
}

void ofPolyline::curveTo(const ofPoint& to, int res) {
	curveVertices.push_back(to);
	// Generates points once four control points are gathered, then drops the oldest, so each
	// further call adds one span from the latest four points.
	if (curveVertices.size() == 4) {
		const ofPoint& p0 = curveVertices[0];
		const ofPoint& p1 = curveVertices[1];
		const ofPoint& p2 = curveVertices[2];
		const ofPoint& p3 = curveVertices[3];
		for (int i = 0; i < res; ++i) {
			// Produces res points with t running from 0 to 1 inclusive; a res of 1 gives only t =
			// 0.
			float t = res > 1 ? i / float(res - 1) : 0.0f;
			points.push_back(ofCurvePoint(p0, p1, p2, p3, t));
		}
		curveVertices.pop_front();
		changed();
	}
}

void ofPolyline::curveTo(float x, float y, float z, int res) { curveTo(ofPoint(x, y, z), res); }

void ofPolyline::bezierTo(const ofPoint& cp1, const ofPoint& cp2, const ofPoint& to, int res) {
	curveVertices.clear();
	// Starts from the last vertex, so it does nothing on an empty line.
	if (points.empty()) {
		return;
	}
	ofPoint from = points.back();
	for (int i = 0; i < res; ++i) {
		float t = res > 1 ? i / float(res - 1) : 1.0f;
		float u = 1 - t;
		points.push_back(from * (u * u * u) + cp1 * (3 * u * u * t) + cp2 * (3 * u * t * t) + to * (t * t * t));
	}
	changed();
}

void ofPolyline::bezierTo(float cx1, float cy1, float cx2, float cy2, float x, float y, int res) {
	bezierTo(ofPoint(cx1, cy1), ofPoint(cx2, cy2), ofPoint(x, y), res);
}

void ofPolyline::quadBezierTo(const ofPoint& p1, const ofPoint& p2, const ofPoint& p3, int res) {
	curveVertices.clear();
	// Adds res + 1 points from p1 to p3 inclusive.
	for (int i = 0; i <= res; ++i) {
		float t = res > 0 ? i / float(res) : 1.0f;
		float u = 1 - t;
		points.push_back(p1 * (u * u) + p2 * (2 * u * t) + p3 * (t * t));
	}
	changed();
}

void ofPolyline::arc(const ofPoint& center, float rx, float ry, float angleBegin, float angleEnd, int res) {
	curveVertices.clear();
	if (res < 1) res = 1;
	float span = angleEnd - angleBegin;
	// Steps in proportion to res per full turn, with at least one. For res 20 and a 90° span,
	// ceil(90 / 360 × 20) = 5 steps, which gives 6 points including both ends.
	int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(span) / 360.0f * res)));
	for (int i = 0; i <= steps; ++i) {
		float a = static_cast<float>((angleBegin + span * i / steps) * DEG_TO_RAD);
		points.push_back(ofPoint(center.x + std::cos(a) * rx, center.y + std::sin(a) * ry, center.z));
	}
	changed();
}

void ofPolyline::setClosed(bool closed) {
	bClosed = closed;
	changed();
}

ofPoint& ofPolyline::operator[](int index) {
	// Marks the line changed before handing out a writable reference, since the caller may move
	// the point.
	changed();
	return points[index];
}

std::vector<ofPoint>& ofPolyline::getVertices() {
	changed();
	return points;
}

void ofPolyline::updateCache() const {
	if (cacheValid) {
		return;
	}
	// lengths[i] is the distance along the line to vertex i, and a closed line gets one extra
	// entry at the end of the closing segment. For (0,0), (3,0), (3,4) the table is 0, 3, 7, plus
	// 12 when closed.
	lengths.clear();
	float total = 0;
	for (size_t i = 0; i < points.size(); ++i) {
		lengths.push_back(total);
		if (i + 1 < points.size()) {
			total += points[i].distance(points[i + 1]);
		}
	}
	if (bClosed && points.size() > 1) {
		total += points.back().distance(points.front());
		lengths.push_back(total);
	}
	cacheValid = true;
}

float ofPolyline::getPerimeter() const {
	if (points.size() < 2) {
		return 0;
	}
	updateCache();
	return lengths.back();
}

float ofPolyline::getArea() const {
	if (points.size() < 3) {
		return 0;
	}
	double area = 0;
	// Runs the shoelace sum over every edge, including last-to-first even on an open line. The
	// result is signed, positive for counter-clockwise order in y-up coordinates. The unit square
	// (0,0), (1,0), (1,1), (0,1) sums to 2, giving an area of 1.
	for (size_t i = 0; i < points.size(); ++i) {
		const ofPoint& a = points[i];
		const ofPoint& b = points[(i + 1) % points.size()];
		area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
	}
	return static_cast<float>(area / 2);
}

ofPoint ofPolyline::getCentroid2D() const {
	float area = getArea();
	// Zero area, from fewer than three points or collinear points, falls back to the average of
	// the vertices.
	if (area == 0) {
		ofPoint sum;
		for (const ofPoint& p : points) sum += p;
		return points.empty() ? sum : sum / static_cast<float>(points.size());
	}
	double cx = 0, cy = 0;
	for (size_t i = 0; i < points.size(); ++i) {
		const ofPoint& a = points[i];
		const ofPoint& b = points[(i + 1) % points.size()];
		double cross = static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
		cx += (a.x + b.x) * cross;
		cy += (a.y + b.y) * cross;
	}
	return ofPoint(static_cast<float>(cx / (6 * area)), static_cast<float>(cy / (6 * area)));
}

ofRectangle ofPolyline::getBoundingBox() const {
	if (points.empty()) {
		return ofRectangle();
	}
	float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
	for (const ofPoint& p : points) {
		minX = std::min(minX, p.x);
		maxX = std::max(maxX, p.x);
		minY = std::min(minY, p.y);
		maxY = std::max(maxY, p.y);
	}
	return ofRectangle(minX, minY, maxX - minX, maxY - minY);
}

bool ofPolyline::inside(float x, float y) const {
	bool in = false;
	size_t n = points.size();
	// Even-odd test: each edge that straddles y and crosses that height to the right of x toggles
	// in. j starts at the last vertex, so the closing edge always counts, whether or not the line
	// is closed; an empty line gives false.
	for (size_t i = 0, j = n - 1; i < n; j = i++) {
		const ofPoint& a = points[i];
		const ofPoint& b = points[j];
		if (((a.y > y) != (b.y > y)) && (x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)) {
			in = !in;
		}
	}
	return in;
}

int ofPolyline::findSegment(float length, float& t) const {
	if (points.size() < 2) {
		return -1;
	}
	updateCache();
	// The last entry at or below length picks the segment. With lengths 0, 3, 7 and length 5, seg
	// is 1 and t = (5 − 3) / 4 = 0.5; a length at or past the last entry returns -1.
	auto it = std::upper_bound(lengths.begin(), lengths.end(), length);
	int seg = static_cast<int>(it - lengths.begin()) - 1;
	if (seg < 0) seg = 0;
	if (seg >= static_cast<int>(lengths.size()) - 1) {
		return -1;
	}
	float segLen = lengths[seg + 1] - lengths[seg];
	// A zero-length segment, from a repeated vertex, gives t = 0.
	t = segLen > 0 ? (length - lengths[seg]) / segLen : 0;
	return seg;
}

// Lengths at or past the end give the end of the line (its first point when closed).
ofPoint ofPolyline::getPointAtLength(float length) const {
	if (points.empty()) {
		return ofPoint();
	}
	if (length <= 0 || points.size() < 2) {
		return points.front();
	}
	float t = 0;
	int seg = findSegment(length, t);
	if (seg < 0) {
		return bClosed ? points.front() : points.back();
	}
	const ofPoint& a = points[seg];
	const ofPoint& b = points[(seg + 1) % points.size()];
	// The modulo wraps the closing segment of a closed line back to vertex 0.
	return a + (b - a) * t;
}

ofPoint ofPolyline::getPointAtPercent(float f) const { return getPointAtLength(f * getPerimeter()); }

float ofPolyline::getIndexAtLength(float length) const {
	if (points.size() < 2 || length <= 0) {
		return 0;
	}
	float t = 0;
	int seg = findSegment(length, t);
	if (seg < 0) {
		// Past the end, returns the last vertex's index, or the vertex count for a closed line,
		// whose closing segment leads back to vertex 0.
		return bClosed ? static_cast<float>(points.size()) : static_cast<float>(points.size() - 1);
	}
	return seg + t;
}

ofPolyline ofPolyline::getResampledBySpacing(float spacing) const {
	if (spacing == 0 || points.empty()) {
		return *this;
	}
	ofPolyline poly;
	float perimeter = getPerimeter();
	// Samples at 0, spacing, 2 × spacing and so on, below the perimeter. A perimeter of 10 with
	// spacing 3 samples at 0, 3, 6 and 9.
	for (float f = 0; f < perimeter; f += spacing) {
		poly.addVertex(getPointAtLength(f));
	}
	if (!bClosed) {
		if (poly.size() > 0) {
			// On an open line, the last sample is moved onto the true end point; in the example
			// above, the sample at 9 becomes the end at 10.
			poly.points.back() = points.back();
		}
	}
	poly.setClosed(bClosed);
	return poly;
}

ofPolyline ofPolyline::getResampledByCount(int count) const {
	if (count < 2) {
		ofLogWarning("ofPolyline") << "getResampledByCount(): requested " << count << " points, using minimum of 2";
		count = 2;
	}
	// Derives the spacing by splitting the perimeter into count − 1 equal parts.
	return getResampledBySpacing(getPerimeter() / (count - 1));
}

namespace {

float segmentDistanceSquared(const ofPoint& p, const ofPoint& a, const ofPoint& b) {
	ofPoint ab = b - a;
	float len2 = ab.lengthSquared();
	// Projects p onto ab and clamps to the segment; a zero-length segment measures the distance to
	// a.
	float t = len2 > 0 ? std::max(0.0f, std::min(1.0f, (p - a).dot(ab) / len2)) : 0.0f;
	return (a + ab * t - p).lengthSquared();
}

void douglasPeucker(const std::vector<ofPoint>& pts, size_t first, size_t last, float tol2, std::vector<bool>& keep) {
	// Nothing lies strictly between first and last to test.
	if (last <= first + 1) return;
	float maxD = -1;
	size_t index = first;
	for (size_t i = first + 1; i < last; ++i) {
		float d = segmentDistanceSquared(pts[i], pts[first], pts[last]);
		if (d > maxD) {
			maxD = d;
			index = i;
		}
	}
	// Compares squared distances with tol². The farthest point is kept and both halves recurse
	// only when it lies beyond tolerance; otherwise every point in between is dropped.
	if (maxD > tol2) {
		keep[index] = true;
		douglasPeucker(pts, first, index, tol2, keep);
		douglasPeucker(pts, index, last, tol2, keep);
	}
}

} // namespace

void ofPolyline::simplify(float tol) {
	if (points.size() < 3) {
		return;
	}
	// Drop points closer than tol to the previous kept one, keeping the last.
	std::vector<ofPoint> near;
	near.push_back(points.front());
	for (size_t i = 1; i + 1 < points.size(); ++i) {
		if (points[i].distance(near.back()) >= tol) near.push_back(points[i]);
	}
	near.push_back(points.back());
	std::vector<bool> keep(near.size(), false);
	keep.front() = keep.back() = true;
	// Both endpoints are always kept, and the recursion decides the rest.
	douglasPeucker(near, 0, near.size() - 1, tol * tol, keep);
	std::vector<ofPoint> out;
	for (size_t i = 0; i < near.size(); ++i) {
		if (keep[i]) out.push_back(near[i]);
	}
	points = out;
	changed();
}

void ofPolyline::translate(const ofPoint& p) {
	for (ofPoint& q : points) q += p;
	changed();
}

void ofPolyline::scale(float x, float y) {
	for (ofPoint& q : points) {
		q.x *= x;
		q.y *= y;
	}
	changed();
}

void ofPolyline::draw() const {
	if (points.empty()) {
		return;
	}
	glEnableClientState(GL_VERTEX_ARRAY);
	// GL reads x, y and z as floats straight from the vertex vector, at a stride of
	// sizeof(ofPoint).
	glVertexPointer(3, GL_FLOAT, sizeof(ofPoint), points.data());
	ofGLCountDraw();
	// A closed line draws as a loop, which adds the closing segment.
	glDrawArrays(bClosed ? GL_LINE_LOOP : GL_LINE_STRIP, 0, static_cast<GLsizei>(points.size()));
}
