/*
 * Declares the global drawing interface: colour and style state, blending and depth switches,
 * background and clearing, screen and viewport set-up, the matrix stack, 2D primitives, one global
 * shape built vertex by vertex, and bitmap text. The calls act on the current GL context and the
 * shared renderer, so a style change stays in force for every later draw until it is changed.
 * Colour channels take 0 to 255 throughout, including the float ofClear forms. Fill, line width,
 * rect mode and circle resolution are read when a primitive is drawn.
 */
#pragma once

#include <string>

#include "ofColor.h"
#include "ofConstants.h"
#include "ofMatrix4x4.h"
#include "ofRectangle.h"
#include "ofStyle.h"
#include "ofPoint.h"

// Start-up defaults: client vertex array on, the default style applied.
void ofSetupGraphicDefaults();

// Colour, fill, lines, style.
void ofSetColor(int r, int g, int b);
// Channels are 0 to 255 and go both to the style and to glColor.
void ofSetColor(int r, int g, int b, int a);
void ofSetColor(int gray);
void ofSetColor(const ofColor& color);
void ofSetColor(const ofColor& color, int alpha);
// Takes 0xRRGGBB; alpha is always 255.
void ofSetHexColor(int hexColor);
void ofFill();
void ofNoFill();
ofFillFlag ofGetFill();
void ofSetLineWidth(float lineWidth);
void ofSetRectMode(ofRectMode mode);
ofRectMode ofGetRectMode();
void ofSetPolyMode(ofPolyWindingMode mode);
// Values below 1 are raised to 1, and circles then use that many segments.
void ofSetCircleResolution(int res);
void ofSetCurveResolution(int res);
void ofSetDrawBitmapMode(ofDrawBitmapMode mode);
ofStyle ofGetStyle();
void ofSetStyle(const ofStyle& style);
void ofPushStyle();
void ofPopStyle();

// Blending, smoothing, antialiasing, depth.
void ofEnableBlendMode(ofBlendMode blendMode);
void ofDisableBlendMode();
void ofEnableAlphaBlending();
void ofDisableAlphaBlending();
void ofEnableSmoothing();
void ofDisableSmoothing();
void ofEnableAntiAliasing();
void ofDisableAntiAliasing();
void ofEnableDepthTest();
void ofDisableDepthTest();
void ofSetDepthTest(bool depthTest);

// Background and clearing.
void ofBackground(int r, int g, int b, int a = 255);
// Every ofBackground form stores the colour, passes it to the renderer and clears at once; alpha
// defaults to 255.
void ofBackground(int gray, int alpha = 255);
void ofBackground(const ofColor& c);
void ofBackgroundHex(int hexColor, int alpha = 255);
// Changes only the style's copy; ofGetBackground reads the renderer's value, which only
// ofBackground sets.
void ofSetBackgroundColor(int r, int g, int b, int a = 255);
void ofSetBackgroundColor(int gray, int alpha = 255);
void ofSetBackgroundColor(const ofColor& c);
ofColor ofGetBackground();
// Unlike ofBackground, alpha defaults to 0 here, giving a transparent clear; colour and depth are
// both cleared.
void ofClear(float r, float g, float b, float a = 0);
void ofClear(float brightness, float a = 0);
void ofClear(const ofColor& c);
// Sets every pixel's alpha to 1 without touching colour.
void ofClearAlpha();
void ofSetBackgroundAuto(bool bManual);
bool ofbClearBg();
void ofEnableSetupScreen();
void ofDisableSetupScreen();

// Screen set-up, viewports, views.
bool ofIsVFlipped();
void ofSetupScreen();
void ofSetupScreenPerspective(float width = -1, float height = -1, float fov = 60, float nearDist = 0,
                              float farDist = 0);
void ofSetupScreenOrtho(float width = -1, float height = -1, float nearDist = -1, float farDist = 1);
// The vflip default calls ofIsVFlipped on each call, so it follows the current orientation.
void ofViewport(float x = 0, float y = 0, float width = -1, float height = -1, bool vflip = ofIsVFlipped());
void ofViewport(const ofRectangle& viewport, bool vflip = ofIsVFlipped());
ofRectangle ofGetCurrentViewport();
ofRectangle ofGetNativeViewport();
int ofGetViewportWidth();
int ofGetViewportHeight();
void ofPushView();
void ofPopView();
void ofSetOrientation(ofOrientation orientation, bool vFlip = true);
ofOrientation ofGetOrientation();

// Matrix stack.
void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0);
void ofTranslate(const ofPoint& p);
void ofScale(float xAmnt, float yAmnt, float zAmnt = 1);
void ofRotate(float degrees, float axisX, float axisY, float axisZ);
void ofRotate(float degrees);
void ofRotateX(float degrees);
void ofRotateY(float degrees);
void ofRotateZ(float degrees);
void ofLoadIdentityMatrix();
void ofLoadMatrix(const ofMatrix4x4& m);
void ofLoadMatrix(const float* m);
void ofMultMatrix(const ofMatrix4x4& m);
void ofMultMatrix(const float* m);
void ofSetMatrixMode(ofMatrixMode matrixMode);
ofMatrix4x4 ofGetCurrentMatrix(ofMatrixMode matrixMode);

// 2D primitives.
void ofRect(float x, float y, float w, float h);
// The position is the corner or the centre, depending on ofSetRectMode.
void ofRect(float x, float y, float z, float w, float h);
void ofRect(const ofRectangle& r);
void ofRect(const ofPoint& p, float w, float h);
// Circles use the segment count from ofSetCircleResolution.
void ofCircle(float x, float y, float radius);
void ofCircle(float x, float y, float z, float radius);
void ofCircle(const ofPoint& p, float radius);
void ofEllipse(float x, float y, float width, float height);
void ofEllipse(float x, float y, float z, float width, float height);
void ofEllipse(const ofPoint& p, float width, float height);
void ofTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
void ofTriangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3);
void ofTriangle(const ofPoint& p1, const ofPoint& p2, const ofPoint& p3);
void ofLine(float x1, float y1, float x2, float y2);
// Smoothed whenever smoothing is on.
void ofLine(float x1, float y1, float z1, float x2, float y2, float z2);
void ofLine(const ofPoint& p1, const ofPoint& p2);

// The global shape.
void ofBeginShape();
void ofVertex(float x, float y);
void ofVertex(float x, float y, float z);
void ofVertex(const ofPoint& p);
void ofVertices(const std::vector<ofPoint>& polyPoints);
void ofCurveVertex(float x, float y);
void ofCurveVertex(const ofPoint& p);
void ofBezierVertex(float x1, float y1, float x2, float y2, float x3, float y3);
void ofBezierVertex(const ofPoint& cp1, const ofPoint& cp2, const ofPoint& p);
// Optionally closes the current contour, then starts another in the same shape.
void ofNextContour(bool bClose = false);
// Draws everything added since ofBeginShape with the current colour, fill and line width, closing
// the last contour when asked.
void ofEndShape(bool bClose = false);

// Bitmap text.
void ofDrawBitmapString(const std::string& text, float x, float y);
void ofDrawBitmapString(const std::string& text, float x, float y, float z);
void ofDrawBitmapString(const std::string& text, const ofPoint& p);
// The defaults draw white text on black.
void ofDrawBitmapStringHighlight(const std::string& text, float x, float y,
                                 const ofColor& background = ofColor(0, 0, 0),
                                 const ofColor& foreground = ofColor(255, 255, 255));
void ofDrawBitmapStringHighlight(const std::string& text, const ofPoint& p,
                                 const ofColor& background = ofColor(0, 0, 0),
                                 const ofColor& foreground = ofColor(255, 255, 255));

// Template conversion used by the bitmap string forms that take any value.
template <class T>
void ofDrawBitmapString(const T& value, float x, float y) {
	// Any value with operator<< is formatted to a string and drawn at z 0, which covers numbers
	// and string literals.
	std::ostringstream out;
	out << value;
	ofDrawBitmapString(out.str(), x, y);
}
