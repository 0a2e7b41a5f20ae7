#pragma once

#include <memory>

#include "BeatDetection/BeatListener.h"
#include "MotionCurve.h"

class BeatDetection;
class SongEvent;
class ofxBulletWorldRigid;
class ofxControlPanel;

// One scene of the scene list. Scenes are created with their concrete type and owned through
// shared pointers made from it, so the concrete destructor runs without a virtual one here.
class BaseScene {
public:
	virtual void setup(std::shared_ptr<ofxBulletWorldRigid> world);
	virtual void setupParams() {}
	virtual void setupGui(ofxControlPanel* panel) { (void)panel; }
	virtual void setBeatDetection(BeatDetection* detector);
	virtual void activate();
	virtual void deactivate();
	virtual void update(float dt) { (void)dt; }
	virtual void draw() {}
	virtual void draw2D() {}
	virtual void beatEvent(BeatCode code, BinRect const* band) {
		(void)code;
		(void)band;
	}
	virtual void songEvent(SongEvent& event) { (void)event; }
	virtual void keyPressed(int key) { (void)key; }

	// One of 15 periodic motion curves of t (radians); any other type gives sin t.
	static float getMotionAmnt(int type, float t);
	static float getMotionAmnt(MotionCurve curve, float t);

	std::shared_ptr<ofxBulletWorldRigid> world;
	BeatDetection* beatDetection = nullptr;
	ofxControlPanel* gui = nullptr;
	bool bActive = false;

protected:
	~BaseScene() = default;
};
