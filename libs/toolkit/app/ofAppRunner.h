#pragma once
// Starting the app and the window functions.

#include <memory>
#include <string>

#include "ofAppGLFWWindow.h"
#include "ofBaseApp.h"
#include "ofConstants.h"

// Creates the window (GLFW) and makes its context current. The window passed by pointer stays the
// caller's; the shared one is kept until the app ends.
void ofSetupOpenGL(ofAppGLFWWindow* window, int w, int h, ofWindowMode screenMode);
void ofSetupOpenGL(std::shared_ptr<ofAppGLFWWindow> window, int w, int h, ofWindowMode screenMode);
void ofSetupOpenGL(int w, int h, ofWindowMode screenMode);

// Runs the app until Escape, the window's close button, ofExit() or SIGINT/SIGTERM; then exit()
// with the context current, deletes the app, destroys the window and returns the exit status.
// SIGINT and SIGTERM stay caught until the process ends, so a second one while the app ends
// changes nothing: main returns the status.
int ofRunApp(ofBaseApp* app);
// Ends the running loop after the current step with this status (outside a loop: std::exit).
void ofExit(int status = 0);

ofBaseApp* ofGetAppPtr();
ofAppGLFWWindow* ofGetWindowPtr();

int ofGetWidth();
int ofGetHeight();
int ofGetWindowWidth();
int ofGetWindowHeight();
ofVec3f ofGetWindowSize();
int ofGetScreenWidth();
int ofGetScreenHeight();
int ofGetWindowPositionX();
int ofGetWindowPositionY();
void ofSetWindowPosition(int x, int y);
void ofSetWindowShape(int width, int height);
void ofSetWindowTitle(std::string title);
int ofGetWindowMode();
void ofSetFullscreen(bool fullscreen);
void ofToggleFullscreen();
void ofHideCursor();
void ofShowCursor();
void ofSetVerticalSync(bool sync);
