/*
 * Implements the rectangle's geometry: setters, moves and scales that all end up writing width,
 * height and the x and y references into position; anchor-based alignment; strict containment and
 * overlap tests; and growth, intersection and union of bounds. The min and max getters are the one
 * place that turns a possibly negative width or height into real edges, and containment, overlap,
 * growth and anchors all build on them. scaleTo resizes first and then calls alignTo, which reads
 * anchors through getHorzAnchor and getVertAnchor and moves by translateX and translateY. Stream
 * output and input share the same ", " separator between fields.
 */
#include "ofRectangle.h"
#include "ofLog.h"

// width and height start at zero; position keeps whatever ofPoint's default constructor gives it.
ofRectangle::ofRectangle() : x(position.x), y(position.y), width(0), height(0) {}

ofRectangle::ofRectangle(float px, float py, float w, float h) : x(position.x), y(position.y) { set(px, py, w, h); }

ofRectangle::ofRectangle(const ofPoint& p, float w, float h) : x(position.x), y(position.y) { set(p, w, h); }

// Written out because a member-wise copy would bind x and y to the source's position instead of
// this object's own; set then copies the values.
ofRectangle::ofRectangle(const ofRectangle& rect) : x(position.x), y(position.y) { set(rect); }

// The two corners may come in any order; set sorts them.
ofRectangle::ofRectangle(const ofPoint& p0, const ofPoint& p1) : x(position.x), y(position.y) { set(p0, p1); }

void ofRectangle::set(float px, float py, float w, float h) {
	x = px;
	y = py;
	width = w;
	height = h;
}

void ofRectangle::set(const ofPoint& p, float w, float h) { set(p.x, p.y, w, h); }

void ofRectangle::set(const ofRectangle& rect) { set(rect.x, rect.y, rect.width, rect.height); }

// Sorting the coordinates always yields a non-negative width and height: p0 (5,8) and p1 (1,2)
// give x 1, y 2, width 4, height 6.
void ofRectangle::set(const ofPoint& p0, const ofPoint& p1) {
	float x0 = std::min(p0.x, p1.x), x1 = std::max(p0.x, p1.x);
	float y0 = std::min(p0.y, p1.y), y1 = std::max(p0.y, p1.y);
	set(x0, y0, x1 - x0, y1 - y0);
}

void ofRectangle::setX(float px) { x = px; }
void ofRectangle::setY(float py) { y = py; }
void ofRectangle::setWidth(float w) { width = w; }
void ofRectangle::setHeight(float h) { height = h; }
// Writes position directly; x and y follow because they refer into it.
void ofRectangle::setPosition(float px, float py) {
	position.x = px;
	position.y = py;
}
void ofRectangle::setPosition(const ofPoint& p) { position = p; }

// Moves the corner back by half the size: centre (50,50) with 20 by 10 gives (40,45,20,10).
void ofRectangle::setFromCenter(float px, float py, float w, float h) { set(px - w * 0.5f, py - h * 0.5f, w, h); }

void ofRectangle::setFromCenter(const ofPoint& p, float w, float h) { setFromCenter(p.x, p.y, w, h); }

void ofRectangle::translate(float dx, float dy) {
	translateX(dx);
	translateY(dy);
}
void ofRectangle::translate(const ofPoint& dp) { translate(dp.x, dp.y); }
// Goes through the x reference, so position.x moves too.
void ofRectangle::translateX(float dx) { x += dx; }
void ofRectangle::translateY(float dy) { y += dy; }

void ofRectangle::scale(float s) { scale(s, s); }
void ofRectangle::scale(float sX, float sY) {
	scaleWidth(sX);
	scaleHeight(sY);
}
void ofRectangle::scale(const ofPoint& s) { scale(s.x, s.y); }
// Only the size changes, so (x, y) stays put and the rectangle grows or shrinks away from it.
void ofRectangle::scaleWidth(float sX) { width *= sX; }
void ofRectangle::scaleHeight(float sY) { height *= sY; }
void ofRectangle::scaleFromCenter(float s) { scaleFromCenter(s, s); }
void ofRectangle::scaleFromCenter(const ofPoint& s) { scaleFromCenter(s.x, s.y); }

void ofRectangle::scaleFromCenter(float sX, float sY) {
	// With both factors 1 the rectangle is left as it is rather than rebuilt from its centre,
	// where float rounding in centre minus half size could shift x or y slightly.
	if (sX == 1.0f && sY == 1.0f) return;
	ofPoint center = getCenter();
	setFromCenter(center.x, center.y, width * sX, height * sY);
}

// FIT and FILL keep the aspect ratio, taking the largest size that fits inside or the smallest
// that covers; STRETCH_TO_FILL takes the target size; CENTER only moves. All centre on the target,
// and a value outside the four cases does nothing.
void ofRectangle::scaleTo(const ofRectangle& targetRect, ofScaleMode scaleMode) {
	switch (scaleMode) {
		case OF_SCALEMODE_FIT:
			scaleTo(targetRect, OF_ASPECT_RATIO_KEEP, OF_ALIGN_HORZ_CENTER, OF_ALIGN_VERT_CENTER);
			break;
		case OF_SCALEMODE_FILL:
			scaleTo(targetRect, OF_ASPECT_RATIO_KEEP_BY_EXPANDING, OF_ALIGN_HORZ_CENTER, OF_ALIGN_VERT_CENTER);
			break;
		case OF_SCALEMODE_CENTER:
			alignTo(targetRect, OF_ALIGN_HORZ_CENTER, OF_ALIGN_VERT_CENTER);
			break;
		case OF_SCALEMODE_STRETCH_TO_FILL:
			scaleTo(targetRect, OF_ASPECT_RATIO_IGNORE, OF_ALIGN_HORZ_CENTER, OF_ALIGN_VERT_CENTER);
			break;
	}
}

// The same anchors are used on the target and on this rectangle.
void ofRectangle::scaleTo(const ofRectangle& targetRect, ofAspectRatioMode subjectAspectRatioMode,
                          ofAlignHorz sharedHorzAnchor, ofAlignVert sharedVertAnchor) {
	scaleTo(targetRect, subjectAspectRatioMode, sharedHorzAnchor, sharedVertAnchor, sharedHorzAnchor, sharedVertAnchor);
}

void ofRectangle::scaleTo(const ofRectangle& targetRect, ofAspectRatioMode aspectMode, ofAlignHorz modelHorzAnchor,
                          ofAlignVert modelVertAnchor, ofAlignHorz subjectHorzAnchor, ofAlignVert subjectVertAnchor) {
	// Example, this 200 by 100 into a 400 by 400 target: wRatio 2 and hRatio 4, so KEEP scales by
	// 2 to 400 by 200 and KEEP_BY_EXPANDING by 4 to 800 by 400; alignTo then lines up the chosen
	// anchors.
	float tw = targetRect.getWidth(), th = targetRect.getHeight();
	float sw = getWidth(), sh = getHeight();
	if (aspectMode == OF_ASPECT_RATIO_KEEP_BY_EXPANDING || aspectMode == OF_ASPECT_RATIO_KEEP) {
		// A size under FLT_EPSILON in either direction would blow up the ratio, so the size is
		// left alone; the rectangle is still aligned below.
		if (std::fabs(sw) >= FLT_EPSILON && std::fabs(sh) >= FLT_EPSILON) {
			// Absolute values make the factor positive, so a negative width or height keeps its
			// sign after scaling.
			float wRatio = std::fabs(tw) / std::fabs(sw);
			float hRatio = std::fabs(th) / std::fabs(sh);
			scale(aspectMode == OF_ASPECT_RATIO_KEEP_BY_EXPANDING ? std::max(wRatio, hRatio)
			                                                      : std::min(wRatio, hRatio));
		} else {
			ofLogWarning("ofRectangle")
			        << "scaleTo(): no scaling applied to avoid divide by zero, rectangle has 0 width and/or height: "
			        << sw << "x" << sh;
		}
	} else {
		// OF_ASPECT_RATIO_IGNORE, and any other mode, copies the target size exactly, signs
		// included.
		width = tw;
		height = th;
	}
	// Runs after resizing because anchors such as the centre or the right edge depend on the new
	// size.
	alignTo(targetRect, modelHorzAnchor, modelVertAnchor, subjectHorzAnchor, subjectVertAnchor);
}

// Shifts so this anchor lands on targetX: x 10, width 20, CENTER anchor 20, targetX 50 moves by 30
// to x 40. IGNORE leaves the axis alone.
void ofRectangle::alignToHorz(const float& targetX, ofAlignHorz thisHorzAnchor) {
	if (thisHorzAnchor != OF_ALIGN_HORZ_IGNORE) translateX(targetX - getHorzAnchor(thisHorzAnchor));
}

void ofRectangle::alignToHorz(const ofRectangle& targetRect, ofAlignHorz sharedAnchor) {
	alignToHorz(targetRect, sharedAnchor, sharedAnchor);
}

// Either anchor being IGNORE skips the move, so getHorzAnchor is never asked for IGNORE from here.
void ofRectangle::alignToHorz(const ofRectangle& targetRect, ofAlignHorz targetHorzAnchor, ofAlignHorz thisHorzAnchor) {
	if (targetHorzAnchor != OF_ALIGN_HORZ_IGNORE && thisHorzAnchor != OF_ALIGN_HORZ_IGNORE)
		alignToHorz(targetRect.getHorzAnchor(targetHorzAnchor), thisHorzAnchor);
}

void ofRectangle::alignToVert(const float& targetY, ofAlignVert thisVertAnchor) {
	if (thisVertAnchor != OF_ALIGN_VERT_IGNORE) translateY(targetY - getVertAnchor(thisVertAnchor));
}

void ofRectangle::alignToVert(const ofRectangle& targetRect, ofAlignVert sharedAnchor) {
	alignToVert(targetRect, sharedAnchor, sharedAnchor);
}

// As with alignToHorz, an IGNORE anchor on either side leaves y unchanged.
void ofRectangle::alignToVert(const ofRectangle& targetRect, ofAlignVert targetVertAnchor, ofAlignVert thisVertAnchor) {
	if (targetVertAnchor != OF_ALIGN_VERT_IGNORE && thisVertAnchor != OF_ALIGN_VERT_IGNORE)
		alignToVert(targetRect.getVertAnchor(targetVertAnchor), thisVertAnchor);
}

void ofRectangle::alignTo(const ofPoint& targetPoint, ofAlignHorz thisHorzAnchor, ofAlignVert thisVertAnchor) {
	alignToHorz(targetPoint.x, thisHorzAnchor);
	alignToVert(targetPoint.y, thisVertAnchor);
}

void ofRectangle::alignTo(const ofRectangle& targetRect, ofAlignHorz sharedHorzAnchor, ofAlignVert sharedVertAnchor) {
	alignTo(targetRect, sharedHorzAnchor, sharedVertAnchor, sharedHorzAnchor, sharedVertAnchor);
}

void ofRectangle::alignTo(const ofRectangle& targetRect, ofAlignHorz targetHorzAnchor, ofAlignVert targetVertAnchor,
                          ofAlignHorz thisHorzAnchor, ofAlignVert thisVertAnchor) {
	alignToHorz(targetRect, targetHorzAnchor, thisHorzAnchor);
	alignToVert(targetRect, targetVertAnchor, thisVertAnchor);
}

// Built on min and max so negative sizes work: x 10 with width -4 spans 6 to 10.
bool ofRectangle::inside(float px, float py) const {
	return px > getMinX() && py > getMinY() && px < getMaxX() && py < getMaxY();
}

bool ofRectangle::inside(const ofPoint& p) const { return inside(p.x, p.y); }

// Testing the two extreme corners is enough for axis-aligned boxes; because the test is strict, a
// rectangle sharing an edge with this one is not inside.
bool ofRectangle::inside(const ofRectangle& rect) const {
	return inside(rect.getMinX(), rect.getMinY()) && inside(rect.getMaxX(), rect.getMaxY());
}

bool ofRectangle::inside(const ofPoint& p0, const ofPoint& p1) const { return inside(p0) && inside(p1); }

// Strict overlap on both axes: rectangles that only touch along an edge or at a corner do not
// intersect.
bool ofRectangle::intersects(const ofRectangle& rect) const {
	return getMinX() < rect.getMaxX() && getMaxX() > rect.getMinX() && getMinY() < rect.getMaxY() &&
	       getMaxY() > rect.getMinY();
}

// True when either end is strictly inside; otherwise clips the segment p0 + t(p1 - p0), t in
// [0,1], against the four edges.
bool ofRectangle::intersects(const ofPoint& p0, const ofPoint& p1) const {
	// Liang-Barsky style clip of the segment against the (closed-open) box.
	if (inside(p0) || inside(p1)) return true;
	float t0 = 0, t1 = 1;
	float dx = p1.x - p0.x, dy = p1.y - p0.y;
	// For edge i a point at parameter t is on the inner side when p[i]*t <= q[i]; the order is min
	// X, max X, min Y, max Y.
	const float p[4] = {-dx, dx, -dy, dy};
	const float q[4] = {p0.x - getMinX(), getMaxX() - p0.x, p0.y - getMinY(), getMaxY() - p0.y};
	for (int i = 0; i < 4; ++i) {
		// Zero p means the segment runs parallel to that edge; q <= 0 puts it on or beyond the
		// edge, so it cannot cross the box.
		if (p[i] == 0) {
			if (q[i] <= 0) return false;
			continue;
		}
		float t = q[i] / p[i];
		// Negative p: the segment enters across this edge at t, raising t0; positive p: it leaves,
		// lowering t1. A window that closes early ends the test.
		if (p[i] < 0) {
			if (t > t1) return false;
			if (t > t0) t0 = t;
		} else {
			if (t < t0) return false;
			if (t < t1) t1 = t;
		}
	}
	// Worked case, box (0,0,10,10) and segment (-5,5) to (15,5): p {-20,20,0,0}, q {-5,15,5,5},
	// giving t0 0.25 and t1 0.75, so true. Equal t0 and t1, a segment that only grazes a corner,
	// gives false.
	return t0 < t1;
}

// The result is always standardized: the box (0,0,0,0) grown by (5,-3) becomes (0,-3,5,3).
void ofRectangle::growToInclude(float px, float py) {
	float x0 = std::min(getMinX(), px);
	float x1 = std::max(getMaxX(), px);
	float y0 = std::min(getMinY(), py);
	float y1 = std::max(getMaxY(), py);
	set(x0, y0, x1 - x0, y1 - y0);
}

void ofRectangle::growToInclude(const ofPoint& p) { growToInclude(p.x, p.y); }

void ofRectangle::growToInclude(const ofRectangle& rect) {
	float x0 = std::min(getMinX(), rect.getMinX());
	float x1 = std::max(getMaxX(), rect.getMaxX());
	float y0 = std::min(getMinY(), rect.getMinY());
	float y1 = std::max(getMaxY(), rect.getMaxY());
	set(x0, y0, x1 - x0, y1 - y0);
}

// Two single-point growths; their order does not change the result.
void ofRectangle::growToInclude(const ofPoint& p0, const ofPoint& p1) {
	growToInclude(p0);
	growToInclude(p1);
}

// Touching rectangles pass the < 0 checks and give a zero-width or zero-height strip: (0,0,10,10)
// with (10,0,5,5) gives (10,0,0,5). Only disjoint ones return (0,0,0,0), which equals a genuine
// zero-size overlap at the origin.
ofRectangle ofRectangle::getIntersection(const ofRectangle& rect) const {
	float x0 = std::max(getMinX(), rect.getMinX());
	float x1 = std::min(getMaxX(), rect.getMaxX());
	float w = x1 - x0;
	if (w < 0.0f) return ofRectangle(0, 0, 0, 0);
	float y0 = std::max(getMinY(), rect.getMinY());
	float y1 = std::min(getMaxY(), rect.getMaxY());
	float h = y1 - y0;
	if (h < 0.0f) return ofRectangle(0, 0, 0, 0);
	return ofRectangle(x0, y0, w, h);
}

// Works on a copy, so this rectangle is unchanged; growToInclude leaves the result standardized.
ofRectangle ofRectangle::getUnion(const ofRectangle& rect) const {
	ofRectangle united = *this;
	united.growToInclude(rect);
	return united;
}

// Covers the same area of the plane afterwards: x 10 with width -4 becomes x 6 with width 4.
void ofRectangle::standardize() {
	if (width < 0.0f) {
		x += width;
		width = -width;
	}
	if (height < 0.0f) {
		y += height;
		height = -height;
	}
}

ofRectangle ofRectangle::getStandardized() const {
	ofRectangle r(*this);
	r.standardize();
	return r;
}

bool ofRectangle::isStandardized() const { return width >= 0.0f && height >= 0.0f; }

// Absolute values, so a negative size still gives a positive area and perimeter.
float ofRectangle::getArea() const { return std::fabs(width) * std::fabs(height); }
float ofRectangle::getPerimeter() const { return 2.0f * std::fabs(width) + 2.0f * std::fabs(height); }
float ofRectangle::getAspectRatio() const { return std::fabs(width) / std::fabs(height); }
// Both sizes must be zero; a 0 by 5 rectangle is not empty.
bool ofRectangle::isEmpty() const { return width == 0.0f && height == 0.0f; }

ofPoint ofRectangle::getMin() const { return ofPoint(getMinX(), getMinY()); }
ofPoint ofRectangle::getMax() const { return ofPoint(getMaxX(), getMaxY()); }
// Edges come from the min and max of x and x + width, so they hold whatever the sign of width.
float ofRectangle::getMinX() const { return std::min(x, x + width); }
float ofRectangle::getMaxX() const { return std::max(x, x + width); }
float ofRectangle::getMinY() const { return std::min(y, y + height); }
float ofRectangle::getMaxY() const { return std::max(y, y + height); }
float ofRectangle::getLeft() const { return getMinX(); }
float ofRectangle::getRight() const { return getMaxX(); }
float ofRectangle::getTop() const { return getMinY(); }
float ofRectangle::getBottom() const { return getMaxY(); }
ofPoint ofRectangle::getTopLeft() const { return getMin(); }
ofPoint ofRectangle::getTopRight() const { return ofPoint(getRight(), getTop()); }
ofPoint ofRectangle::getBottomLeft() const { return ofPoint(getLeft(), getBottom()); }
ofPoint ofRectangle::getBottomRight() const { return getMax(); }

// IGNORE has no position and logs an error; a value outside the enum falls through to 0 without a
// log.
float ofRectangle::getHorzAnchor(ofAlignHorz anchor) const {
	switch (anchor) {
		case OF_ALIGN_HORZ_IGNORE:
			ofLogError("ofRectangle") << "getHorzAnchor(): unable to get anchor for OF_ALIGN_HORZ_IGNORE, returning 0";
			return 0.0f;
		case OF_ALIGN_HORZ_LEFT:
			return getLeft();
		case OF_ALIGN_HORZ_RIGHT:
			return getRight();
		case OF_ALIGN_HORZ_CENTER:
			return getCenter().x;
	}
	return 0.0f;
}

float ofRectangle::getVertAnchor(ofAlignVert anchor) const {
	switch (anchor) {
		case OF_ALIGN_VERT_IGNORE:
			ofLogError("ofRectangle") << "getVertAnchor(): unable to get anchor for OF_ALIGN_VERT_IGNORE, returning 0";
			return 0.0f;
		case OF_ALIGN_VERT_TOP:
			return getTop();
		case OF_ALIGN_VERT_BOTTOM:
			return getBottom();
		case OF_ALIGN_VERT_CENTER:
			return getCenter().y;
	}
	return 0.0f;
}

const ofPoint& ofRectangle::getPosition() const { return position; }
// Writes through this reference also change x and y.
ofPoint& ofRectangle::getPositionRef() { return position; }
// Half the signed size is added to x and y, so this is the true centre for negative sizes too; z
// is always 0.
ofPoint ofRectangle::getCenter() const { return ofPoint(x + width * 0.5f, y + height * 0.5f, 0); }

float ofRectangle::getX() const { return x; }
float ofRectangle::getY() const { return y; }
float ofRectangle::getWidth() const { return width; }
float ofRectangle::getHeight() const { return height; }

// Reference members make the implicit assignment unusable, so values are copied through set; x and
// y keep referring to this object's own position.
ofRectangle& ofRectangle::operator=(const ofRectangle& rect) {
	set(rect);
	return *this;
}

// Returns a moved copy; this rectangle is unchanged.
ofRectangle ofRectangle::operator+(const ofPoint& p) {
	ofRectangle rect = *this;
	rect.setPosition(position + p);
	return rect;
}

// Exact float comparison of x, y, width and height.
bool ofRectangle::operator==(const ofRectangle& rect) const {
	return x == rect.x && y == rect.y && width == rect.width && height == rect.height;
}

bool ofRectangle::operator!=(const ofRectangle& rect) const { return !(*this == rect); }

std::ostream& operator<<(std::ostream& os, const ofRectangle& rect) {
	os << rect.position << ", " << rect.width << ", " << rect.height;
	return os;
}

// Mirrors operator<<: each ignore(2) drops the two-character ", " separator written between
// fields.
std::istream& operator>>(std::istream& is, ofRectangle& rect) {
	is >> rect.position;
	is.ignore(2);
	is >> rect.width;
	is.ignore(2);
	is >> rect.height;
	return is;
}
