#pragma once

#include <memory>

#include "BaseScene.h"
#include "DogManager.h"
#include "LightningManager.h"
#include "SparkEmitter.h"
#include "WordSmith.h"

// The default scene: the flock running over the endless terrain. Strong low beats (and the
// space key) bring new dogs under a lightning beam with a burst of sparks; the camera follows
// the flock, new terrain swells with the low band, footprints, scorches and spark trails are
// painted into the terrain canvas, and lyric words fall ahead of the flock as box piles.
// Main thread only.
class DogScene final : public BaseScene {
public:
	DogScene() = default;
	~DogScene();
	DogScene(const DogScene&) = delete;
	DogScene& operator=(const DogScene&) = delete;

	void setup(std::shared_ptr<ofxBulletWorldRigid> world) override;
	void setupParams() override;
	void setupGui(ofxControlPanel* panel) override;
	void setBeatDetection(BeatDetection* detector) override;
	void activate() override;
	void deactivate() override;
	void update(float dt) override;
	void draw() override;
	void draw2D() override;
	void beatEvent(BeatCode code, BinRect const* band) override;
	void songEvent(SongEvent& event) override;
	void keyPressed(int key) override;

	// Whether the scene tuning panel is showing (no panel: hidden).
	bool isPanelVisible() const;
	// The low band's pulse, 0 without a detector or bands.
	float lowPulse() const;

	bool bRenderMeshes = true;
	bool bRenderBones = false;
	bool bShowTerrainMap = false;
	LightningManager lightningManager;
	DogManager dogManager;
	SparkEmitter sparkEmitter;
	WordSmith wordSmith;
	float terrainFade = 0;
	float lastDogAddTime = 0;

private:
	void paintCanvas();
};
