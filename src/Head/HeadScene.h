#pragma once

#include <memory>

#include "BaseScene.h"
#include "Head.h"
#include "ofLight.h"

// The album track's second scene: the rigged head. Band beats open the jaw, lids and neck (once
// the timeline has enabled their axes) and raise the head's beat level; named timeline events pop
// the eyes, break the head apart, switch the wireframe on and grow the brain. The head updates
// every frame, also while the dog scene is showing; it is drawn only while this scene is active.
// Main thread only.
class HeadScene final : public BaseScene {
public:
	HeadScene() = default;
	HeadScene(const HeadScene&) = delete;
	HeadScene& operator=(const HeadScene&) = delete;

	void setup(std::shared_ptr<ofxBulletWorldRigid> world) override;
	void setupParams() override {} // the head scene has no tuning parameters
	void setupGui(ofxControlPanel* panel) override { gui = panel; }
	void setBeatDetection(BeatDetection* detector) override;
	void activate() override;
	void deactivate() override;
	void update(float dt) override;
	void draw() override;
	void draw2D() override;
	void beatEvent(BeatCode code, BinRect const* band) override;
	void songEvent(SongEvent& event) override;
	void keyPressed(int key) override { (void)key; }

	// Rescales a bone axis's min and max angles from its absolute open and close angles.
	void setMinMaxAnglesFromZero(HeadBoneKey bone, BoneAxis axis, float factor);

	// The grey (0..255) of the light's ambient, diffuse and specular colour at time t (seconds).
	struct LightGreys {
		int ambient;
		int diffuse;
		int specular;
	};
	static LightGreys lightGreysAt(float t);

	Head head;
	ofLight light;

private:
	HeadBone* bone(HeadBoneKey key);
	void setOpenPct(HeadBoneKey key, BoneAxis axis, float pct);
	float openPct(HeadBoneKey key, BoneAxis axis);
	void switchBones(const SongEvent& event);
};
