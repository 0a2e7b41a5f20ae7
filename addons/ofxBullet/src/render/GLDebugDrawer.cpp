/*
 * Implements Bullet's debug-draw callbacks with openFrameworks drawing calls. Each callback sets
 * the current colour from Bullet's 0..1 RGB vector and draws one primitive with its points
 * converted to ofVec3f. Bullet calls these during debugDrawWorld and reads getDebugMode to choose
 * what to hand over.
 */
#include "GLDebugDrawer.h"

#include "ofConsoleLine.h"

#include <iostream>

#include "of3dGraphics.h"
#include "ofGraphics.h"
#include "ofxBulletConversions.h"

GLDebugDrawer::GLDebugDrawer() = default;

GLDebugDrawer::~GLDebugDrawer() = default;

void GLDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
	// Passes the one colour as both end colours.
	drawLine(from, to, color, color);
}

void GLDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3&, const btVector3& toColor) {
	ofSetColor(ofxBulletToOfColor(toColor));
	ofLine(ofxBulletToOf(from), ofxBulletToOf(to));
}

void GLDebugDrawer::drawSphere(const btVector3& p, btScalar radius, const btVector3& color) {
	ofSetColor(ofxBulletToOfColor(color));
	ofDrawSphere(p.x(), p.y(), p.z(), radius);
}

void GLDebugDrawer::drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
                                 btScalar alpha) {
	// alpha arrives in 0..1 and is scaled to 0..255 with the colour.
	ofSetColor(ofxBulletToOfColor(color, alpha));
	ofTriangle(ofxBulletToOf(a), ofxBulletToOf(b), ofxBulletToOf(c));
}

void GLDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int,
                                     const btVector3& color) {
	ofSetColor(ofxBulletToOfColor(color));
	// The line runs distance along the normal from the contact on B, e.g. distance -0.5 with
	// normal (0, 1, 0) ends half a unit below it.
	ofLine(ofxBulletToOf(pointOnB), ofxBulletContactLineEnd(pointOnB, normalOnB, distance));
}

// Bullet's warnings go to the console line.
void GLDebugDrawer::reportErrorWarning(const char* warningString) { ofConsoleLine() << warningString; }

void GLDebugDrawer::draw3dText(const btVector3& location, const char* textString) {
	ofDrawBitmapString(textString, ofxBulletToOf(location));
}

// The mode stays 0 until set, and Bullet draws only what this mode asks for.
void GLDebugDrawer::setDebugMode(int mode) { debugMode = mode; }

int GLDebugDrawer::getDebugMode() const { return debugMode; }

void GLDebugDrawer::drawBox(const btVector3& bbMin, const btVector3& bbMax, const btVector3& color, btScalar alpha) {
	ofSetColor(ofxBulletToOfColor(color, alpha));
	const ofVec3f center = ofxBulletBoxCenter(bbMin, bbMax);
	const ofVec3f size = ofxBulletBoxSize(bbMin, bbMax);
	// The box is drawn from its centre and size, e.g. corners (0,0,0) and (2,4,6) give centre
	// (1,2,3) and size (2,4,6).
	ofDrawBox(center.x, center.y, center.z, size.x, size.y, size.z);
}
