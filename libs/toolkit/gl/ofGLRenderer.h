#pragma once

#include <deque>
#include <vector>

#include "ofGLUtils.h"
#include "ofMatrix4x4.h"
#include "ofRectangle.h"
#include "ofStyle.h"

// The fixed-function renderer's own state: the flip model, the view stack,
// the style stack, the current surface (window or fbo) and the auto-clear colour.
// Modelview operations go straight to GL's matrix stack.
class ofGLRenderer {
public:
	ofGLRenderer();

	// Render surfaces. The window size comes from the window; fbos push their own.
	void setWindowSize(int w, int h);
	int getWindowWidth() const { return windowW; }
	int getWindowHeight() const { return windowH; }
	void beginFboSurface(int w, int h);
	void endFboSurface();
	bool isRenderingIntoFbo() const { return !fboSizes.empty(); }
	int getSurfaceWidth() const;
	int getSurfaceHeight() const;

	// Orientation and the vertical flip: F = scale(1,-1,1) is applied after
	// the projection whenever vFlipped differs from "rendering into an fbo".
	void setOrientation(ofOrientation orientation, bool vFlip);
	ofOrientation getOrientation() const { return orientation; }
	bool isVFlipped() const { return vFlipped; }
	bool needsFlip() const { return vFlipped != isRenderingIntoFbo(); }

	// Viewport; with vflip, y counts from the top of the picture.
	void viewport(float x, float y, float w, float h, bool vflip);
	ofRectangle getCurrentViewport() const;
	ofRectangle getNativeViewport() const;

	// Matrices.
	void setMatrixMode(ofMatrixMode mode);
	ofMatrixMode getMatrixMode() const { return matrixMode; }
	void loadIdentityMatrix();
	void loadMatrix(const float* m);
	void multMatrix(const float* m);
	ofMatrix4x4 getCurrentMatrix(ofMatrixMode mode) const;
	// Loads p (without the flip) as the projection; leaves the matrix mode at modelview.
	void loadProjection(const ofMatrix4x4& p);
	void loadModelView(const ofMatrix4x4& mv);

	void pushView();
	void popView();
	void setupScreenPerspective(float w, float h, float fov, float nearDist, float farDist);
	void setupScreenOrtho(float w, float h, float nearDist, float farDist);

	// Style.
	ofStyle& getStyle() { return currentStyle; }
	void pushStyle();
	void popStyle();
	void setStyle(const ofStyle& style);

	// Background and frame glue.
	void setBackgroundColor(const ofColor& c) { bgColor = c; }
	const ofColor& getBackgroundColor() const { return bgColor; }
	void setBackgroundAuto(bool b) { bgAuto = b; }
	bool getBackgroundAuto() const { return bgAuto; }
	void setSetupScreenEnabled(bool b) { setupScreenEnabled = b; }
	bool isSetupScreenEnabled() const { return setupScreenEnabled; }
	void beginFrame();
	void endFrame();

	// Lighting bookkeeping: whether GL_NORMALIZE was on before ofEnableLighting.
	bool normalizeWasEnabled = false;

	// Resets everything to the state before the first window (tests make several contexts).
	void reset();

private:
	struct View {
		float projection[16]; // without the flip
		float modelview[16];
		int viewport[4]; // native GL viewport
		bool vFlipped;
		ofOrientation orientation;
	};
	void reexpressProjection(bool flipBefore);
	void readProjectionWithoutFlip(float* out) const;

	int windowW = 0;
	int windowH = 0;
	std::vector<std::pair<int, int>> fboSizes;
	bool vFlipped = true;
	ofOrientation orientation = OF_ORIENTATION_DEFAULT;
	ofMatrixMode matrixMode = OF_MATRIX_MODELVIEW;
	bool projectionFlipped = false; // whether the GL projection currently includes F
	std::vector<View> viewStack;
	ofStyle currentStyle;
	std::deque<ofStyle> styleHistory;
	ofColor bgColor{200, 200, 200, 255};
	bool bgAuto = true;
	bool setupScreenEnabled = true;
	int framesSinceResize = 0;
};

ofGLRenderer& ofGetGLRenderer();

// Glue the window calls.
void ofGLReadyCallback();
void ofGLSetWindowSize(int w, int h);
void ofGLBeginFrame();
void ofGLEndFrame();
void ofGLSetContextAvailable(bool available);
bool ofGLIsContextAvailable();
