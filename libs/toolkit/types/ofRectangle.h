/*
 * Declares an axis-aligned rectangle stored as a position point plus a width and height, either of
 * which may be negative. Queries of edges, corners and anchors go through the min and max getters,
 * so callers need not standardize first. x and y are reference members bound to position, so a
 * change to either is seen through the other. The constructors and the assignment operator are
 * written out to keep that binding to the object's own position.
 */
#pragma once

#include "ofConstants.h"
#include "ofPoint.h"

// Axis-aligned rectangle; width/height may be negative (getMin/getMax handle it).
// `x` and `y` are references into `position`.
class ofRectangle {
public:
	ofRectangle();
	ofRectangle(float px, float py, float w, float h);
	ofRectangle(const ofPoint& p, float w, float h);
	ofRectangle(const ofRectangle& rect);
	ofRectangle(const ofPoint& p0, const ofPoint& p1);
	// Virtual, so a derived rectangle is destroyed correctly through a base pointer.
	virtual ~ofRectangle() {}

	void set(float px, float py, float w, float h);
	void set(const ofPoint& p, float w, float h);
	void set(const ofRectangle& rect);
	void set(const ofPoint& p0, const ofPoint& p1);

	void setX(float px);
	void setY(float py);
	void setWidth(float w);
	void setHeight(float h);
	void setPosition(float px, float py);
	void setPosition(const ofPoint& p);

	void setFromCenter(float px, float py, float w, float h);
	void setFromCenter(const ofPoint& p, float w, float h);

	void translate(float dx, float dy);
	void translate(const ofPoint& dp);
	void translateX(float dx);
	void translateY(float dy);

	// Scaling keeps the position (top-left); scaleFromCenter keeps the centre.
	void scale(float s);
	void scale(float sX, float sY);
	void scale(const ofPoint& s);
	void scaleWidth(float sX);
	void scaleHeight(float sY);
	void scaleFromCenter(float s);
	void scaleFromCenter(float sX, float sY);
	void scaleFromCenter(const ofPoint& s);

	// The default FIT keeps the aspect ratio, takes the largest size that fits inside the target
	// and centres on it.
	void scaleTo(const ofRectangle& targetRect, ofScaleMode scaleMode = OF_SCALEMODE_FIT);
	void scaleTo(const ofRectangle& targetRect, ofAspectRatioMode subjectAspectRatioMode,
	             ofAlignHorz sharedHorzAnchor = OF_ALIGN_HORZ_CENTER,
	             ofAlignVert sharedVertAnchor = OF_ALIGN_VERT_CENTER);
	// Model anchors are read on targetRect and subject anchors on this rectangle; the size is set
	// first, the alignment second.
	void scaleTo(const ofRectangle& targetRect, ofAspectRatioMode subjectAspectRatioMode, ofAlignHorz modelHorzAnchor,
	             ofAlignVert modelVertAnchor, ofAlignHorz subjectHorzAnchor, ofAlignVert subjectVertAnchor);

	// The float overloads move an anchor of this rectangle onto a coordinate; the rectangle
	// overloads move it onto an anchor of another rectangle.
	void alignToHorz(const float& targetX, ofAlignHorz thisHorzAnchor = OF_ALIGN_HORZ_CENTER);
	void alignToHorz(const ofRectangle& targetRect, ofAlignHorz sharedAnchor = OF_ALIGN_HORZ_CENTER);
	void alignToHorz(const ofRectangle& targetRect, ofAlignHorz targetHorzAnchor, ofAlignHorz thisHorzAnchor);
	void alignToVert(const float& targetY, ofAlignVert sharedAnchor = OF_ALIGN_VERT_CENTER);
	void alignToVert(const ofRectangle& targetRect, ofAlignVert sharedAnchor = OF_ALIGN_VERT_CENTER);
	void alignToVert(const ofRectangle& targetRect, ofAlignVert targetVertAnchor, ofAlignVert thisVertAnchor);
	void alignTo(const ofPoint& targetPoint, ofAlignHorz thisHorzAnchor = OF_ALIGN_HORZ_CENTER,
	             ofAlignVert thisVertAnchor = OF_ALIGN_VERT_CENTER);
	void alignTo(const ofRectangle& targetRect, ofAlignHorz sharedHorzAnchor = OF_ALIGN_HORZ_CENTER,
	             ofAlignVert sharedVertAnchor = OF_ALIGN_VERT_CENTER);
	void alignTo(const ofRectangle& targetRect, ofAlignHorz targetHorzAnchor, ofAlignVert targetVertAnchor,
	             ofAlignHorz thisHorzAnchor, ofAlignVert thisVertAnchor);

	// Strict: points on the edges are outside.
	bool inside(float px, float py) const;
	bool inside(const ofPoint& p) const;
	bool inside(const ofRectangle& rect) const;
	bool inside(const ofPoint& p0, const ofPoint& p1) const;
	bool intersects(const ofRectangle& rect) const;
	bool intersects(const ofPoint& p0, const ofPoint& p1) const;

	// Grows the current bounds; a default (0,0,0,0) rectangle therefore always keeps the origin.
	void growToInclude(float px, float py);
	void growToInclude(const ofPoint& p);
	void growToInclude(const ofRectangle& rect);
	void growToInclude(const ofPoint& p0, const ofPoint& p1);

	// Gives zero-size strips for touching rectangles and (0,0,0,0) for disjoint ones.
	ofRectangle getIntersection(const ofRectangle& rect) const;
	ofRectangle getUnion(const ofRectangle& rect) const;

	void standardize();
	ofRectangle getStandardized() const;
	bool isStandardized() const;

	float getArea() const;
	float getPerimeter() const;
	float getAspectRatio() const;
	bool isEmpty() const;

	ofPoint getMin() const;
	ofPoint getMax() const;
	float getMinX() const;
	float getMaxX() const;
	float getMinY() const;
	float getMaxY() const;
	float getLeft() const;
	float getRight() const;
	float getTop() const;
	float getBottom() const;
	ofPoint getTopLeft() const;
	ofPoint getTopRight() const;
	ofPoint getBottomLeft() const;
	ofPoint getBottomRight() const;

	float getHorzAnchor(ofAlignHorz anchor) const;
	float getVertAnchor(ofAlignVert anchor) const;

	const ofPoint& getPosition() const;
	// Mutable access; writes through it show in x and y too.
	ofPoint& getPositionRef();
	ofPoint getCenter() const;

	float getX() const;
	float getY() const;
	float getWidth() const;
	float getHeight() const;

	ofRectangle& operator=(const ofRectangle& rect);
	ofRectangle operator+(const ofPoint& p);
	bool operator==(const ofRectangle& rect) const;
	bool operator!=(const ofRectangle& rect) const;

	friend std::ostream& operator<<(std::ostream& os, const ofRectangle& rect);
	friend std::istream& operator>>(std::istream& is, ofRectangle& rect);

	// The one stored corner; x and y alias its components.
	ofPoint position;
	// Bound to position.x in every constructor and never reseated, since a reference cannot be.
	float& x;
	float& y;
	// Signed; a negative width places the box at smaller x than x itself.
	float width;
	float height;
};
