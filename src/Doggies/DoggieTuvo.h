#pragma once

#include <memory>
#include <vector>

#include "DoggieTracker.h"
#include "ofColor.h"
#include "ofNode.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofxBulletCapsule.h"
#include "ofxBulletWorldRigid.h"
#include "ofxFBXManager.h"
#include "ofxParticle3D.h"

class ofxFBXScene;

// One dog of the flock: a node carrying an animated, skinned player of the shared dog model, a
// point mass moved by the flock's forces, a kinematic capsule that sparks and word boxes hit,
// and a short life (fade in, live, fade out). Its feet colour comes from its atlas cell.
// Made only by DogManager. Main thread only.
class DoggieTuvo : public ofNode {
public:
	DoggieTuvo();
	~DoggieTuvo() override;
	DoggieTuvo(const DoggieTuvo&) = delete;
	DoggieTuvo& operator=(const DoggieTuvo&) = delete;

	void setup(ofxFBXScene& model, std::shared_ptr<ofxBulletWorldRigid> world);
	void setTexRowCol(int row, int col);
	void update(float dt);
	void lateUpdate(float dt);
	void updateFloating(float dt);
	void lateUpdateFloating(float dt);
	void limitVelocity(float dt);
	void draw() override;
	void drawSkeletons(float size);
	// With the terrain canvas bound: the prints of the feet that are down this frame.
	void drawIntoTerrain(float w, float h);

	ofColor getFeetColor() const;
	void addNeighbor(ofVec3f position);
	float getCamInfluence() const;
	bool isDead() const;
	void murder();
	static bool shouldRemove(std::shared_ptr<DoggieTuvo> const& dog);

	static std::vector<std::vector<ofColor>> feetColors;

	ofxParticle3D particle;
	ofVec3f flockForce;
	ofVec3f heading;
	float maxSpeed = 40;
	float minSpeed = 1;
	float maxTurnAngle = 1;
	float rawSpeed = 0;
	float smoothedSpeed = 0;
	float speedBoost = 1;
	float animMinSpeed = 0.6f;
	float animMaxSpeed = 1.5f;
	std::vector<ofVec3f> neighbors;
	float boostAmount = 0;
	float boostActive = 0;
	bool bAheadOfFlock = false;
	bool bBehindFlock = false;
	float planeNormVelMult = 1;
	float nextBoostTime = 0;
	ofxFBXManager player;
	DoggieTracker rightFootTracker;
	DoggieTracker leftFootTracker;
	ofVec3f terrainNormal;
	ofVec3f smoothedTerrainNormal;
	ofVec3f terrainPoint;
	ofVec2f terrainTexCoord;
	int neighborCount = 0;
	float fadeInDuration = 0;
	float lifeDuration = 0;
	float fadeOutDuration = 0;
	float birthTime = 0;
	float fadeIn = 0;
	float fadeOut = 0;
	int texRow = 0;
	int texCol = 0;
	std::shared_ptr<ofxBulletCapsule> capsule;

	// Parts of the running step: the fades at a time, and the turn-limited, cone-clamped velocity
	// from this frame's forces.
	void updateLife(float now);
	void steer(float fm);
};
