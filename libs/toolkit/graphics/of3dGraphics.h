/*
 * Declares the 3D primitive drawing calls: spheres and boxes at a position and size, an axis
 * gizmo, and the sphere resolution that every sphere uses. Overloads without z or without a
 * position use z = 0 or the origin.
 */
#pragma once

#include "ofPoint.h"

// Cached unit primitives drawn scaled and translated; wireframe while ofNoFill().
void ofSetSphereResolution(int res);
int ofGetSphereResolution();
void ofDrawSphere(float x, float y, float z, float radius);
void ofDrawSphere(float x, float y, float radius);
void ofDrawSphere(const ofPoint& position, float radius);
void ofDrawSphere(float radius);
void ofDrawBox(float x, float y, float z, float width, float height, float depth);
void ofDrawBox(float x, float y, float z, float size);
void ofDrawBox(const ofPoint& position, float width, float height, float depth);
void ofDrawBox(const ofPoint& position, float size);
void ofDrawBox(float size);
// Three floats mean width, height and depth at the origin, not a position.
void ofDrawBox(float width, float height, float depth);
void ofDrawAxis(float size);

// Older names.
void ofSphere(float x, float y, float z, float radius);
void ofSphere(float x, float y, float radius);
void ofSphere(const ofPoint& position, float radius);
void ofSphere(float radius);
void ofBox(float x, float y, float z, float size);
// The z coordinate is 0.
void ofBox(float x, float y, float size);
void ofBox(const ofPoint& position, float size);
void ofBox(float size);
