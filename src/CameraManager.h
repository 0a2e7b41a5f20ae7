#pragma once

#include <functional>

#include "ofCamera.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

// The rig's shots by number: four fixed framings around the target, then the timeline's offset
// shots (4 eases there, 5 is placed at once). CameraManager::camShot keeps the number; every
// number that is not a fixed framing is an offset shot.
enum class CamShot : int { Overhead = 0, Behind = 1, Side = 2, Front = 3, Offset = 4, OffsetCut = 5 };

constexpr int toNumber(CamShot shot) { return static_cast<int>(shot); }

// The one camera rig: eases towards a shot around its target, rides over the terrain while the
// dog scene runs, looks at a smoothed point and turns a few degrees towards the mouse.
class CameraManager {
public:
	CameraManager();

	static CameraManager __instance;

	// Ground height at (x, z); by default the terrain's ground query.
	using HeightSource = std::function<float(float x, float z)>;

	void defaults();
	void setupParams() {} // the rig has no tuning parameters; start-up calls it all the same
	void setup();
	void update(float dt);
	void begin();
	void end();
	ofCamera* getCamera() { return &cam; }

	void setTarget(ofVec3f target, ofVec3f up, bool lookAtTarget);
	void setTargetImmediately();
	void setLookAtTarget(ofVec3f p) { lookAtTarget = p; }
	void setLookAtOffset(ofVec3f o) { lookAtOffset = o; }
	void setLookAtTargetToTarget();
	void setLookAtTargetImmediately();
	void setCamOffset(ofVec3f o) { camOffset = o; }
	void setCamShot(int shot) { camShot = shot; }
	void setCamShot(CamShot shot) { camShot = toNumber(shot); }
	void nextCamPosition();
	void setLerpAmnt(float a) { lerpAmnt = a; }

	// Empty restores the terrain.
	void setHeightSource(HeightSource source) { heightSource = std::move(source); }

	// The turn aimed at for a pointer at mouse in a window of the given size, in degrees
	// (x yaw, y pitch); nothing in the central quarter.
	static ofVec2f mouseTurnTarget(ofVec2f mouse, float width, float height);

	bool bTerrainFollow = true;
	ofCamera cam;
	ofVec3f camOffset;
	ofVec3f lookAtOffset;
	float lerpAmnt = 0.1f;
	ofVec3f target;
	ofVec3f up{0, 1, 0};
	ofVec3f lookAt;
	ofVec3f lookAtTarget;
	int camShot = toNumber(CamShot::Behind);
	bool bLookAtTarget = true;
	ofVec2f mouseRot;
	ofVec2f mouseRotTarget;
	ofVec2f mouseRotVel;

private:
	float groundHeight() const;
	void stepMouseTurn(float dt);

	HeightSource heightSource;
};
