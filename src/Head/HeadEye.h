#pragma once

#include <memory>
#include <vector>

#include "ofMesh.h"
#include "ofPolyline.h"
#include "ofQuaternion.h"
#include "ofVec3f.h"
#include "ofxBulletJoint.h"
#include "ofxBulletSphere.h"
#include "ofxBulletWorldRigid.h"
#include "ofxFBXManager.h"

class HeadBone;

// One eye of the head. It sits in its socket until popped out; then it hangs from the socket on a
// chain of physics spheres held by point joints, draws a tapering tube along the chain and fires
// short laser bursts along its own axis, each burst kicking it back. It never returns.
class HeadEye {
public:
	HeadEye() = default;
	// Joints go before the spheres they hold.
	~HeadEye();
	HeadEye(const HeadEye&) = delete;
	HeadEye& operator=(const HeadEye&) = delete;

	void setup(std::shared_ptr<ofxBulletWorldRigid> world);
	void update(float dt);
	void lateUpdate(float dt);
	void draw();
	void drawLasers();
	// The socket, every frame: re-pivots the chain when popped, places the eye when seated.
	void setBasePos(ofVec3f socket);
	void popOut(ofVec3f direction);
	void laser();

	// The orientation whose local +Z points along direction; finite for every input (a zero
	// direction gives the identity, one along the up vector picks another up).
	static ofQuaternion orientationAlong(ofVec3f direction);

	std::shared_ptr<HeadBone> headBone;
	ofxFBXManager manager;
	bool bPopped = false;
	std::shared_ptr<ofxBulletWorldRigid> world;
	float linkLen = 6.0f;
	// Spheres before joints, so that the joints are destroyed first.
	std::vector<std::shared_ptr<ofxBulletSphere>> spheres;
	std::vector<std::shared_ptr<ofxBulletJoint>> joints;
	float lastLaserTime = -1000.0f;
	float laserDuration = 2.0f;
	float laserAmt = 0.0f;
	ofVec3f laserDir;
	ofPolyline path;
	ofMesh tubeMesh;
	ofVec3f basePos;

private:
	bool hasChain() const { return !spheres.empty() && !joints.empty(); }
	std::vector<float> tubeRadii;
};
