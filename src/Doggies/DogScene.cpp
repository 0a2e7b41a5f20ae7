/*
 * Runs the dog scene each frame. update advances the dogs, lightning, sparks and words, points the
 * camera at the flock, and eases terrainFade toward the low band's pulse. While the scene is
 * active, update also grows terrain tiles and repaints the terrain canvas. draw renders the
 * terrain and dogs inside the camera, plus the effects that show only while active. Strong low
 * beats spawn a dog with lightning and two spark bursts, at most one every half second. Lyric song
 * events drop words onto the terrain ahead of the camera. update does nothing until a world is
 * held.
 */
#include "DogScene.h"

#include <iostream>
#include <sstream>

#include "BeatDetection.h"
#include "CameraManager.h"
#include "ProgramLog.h"
#include "SongEvent.h"
#include "TerrainManager.h"
#include "ofGLFrameProfile.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxControlPanel.h"

DogScene::~DogScene() {
	// The dogs go first, while their model, the world and the effects are still there.
	dogManager.exit();
}

void DogScene::setup(std::shared_ptr<ofxBulletWorldRigid> w) {
	BaseScene::setup(w);
	ProgramLog(ProgramLog::To::System) << "Kelvory :: DogScene : setup() ********************************* ";
	dogManager.setup(w);
	sparkEmitter.setup(w);
	terrainFade = 0;
	wordSmith.setup(w);
	wordSmith.load("words.svg");
	TerrainManager::__instance.setup(w, 2, 2);
	bActive = false;
	bRenderMeshes = true;
	bRenderBones = false;
	bShowTerrainMap = false;
	// Starting the spawn clock now means a beat in the first half second after setup cannot add a
	// dog.
	lastDogAddTime = ofGetElapsedTimef();
}

void DogScene::setupParams() {
	dogManager.setupParams();
	TerrainManager::__instance.setupParams();
}

void DogScene::setupGui(ofxControlPanel* panel) {
	// A null panel is still stored, so isPanelVisible then reports hidden.
	gui = panel;
	if (!panel) return;
	panel->addGroup(dogManager.dogGroup);
	panel->addGroup(TerrainManager::__instance.terrainGroup);
}

void DogScene::setBeatDetection(BeatDetection* detector) {
	BaseScene::setBeatDetection(detector);
	sparkEmitter.setBeatDetection(detector);
	dogManager.setBeatDetection(detector);
}

void DogScene::activate() { BaseScene::activate(); }

// Stopping the scene switches the flock from flocking to floating. Tile growth, canvas paint and
// camera following all wait on bActive, so they stop too.
void DogScene::deactivate() {
	bActive = false;
	dogManager.bFloating = true;
	dogManager.bFlocking = false;
}

bool DogScene::isPanelVisible() const { return gui && gui->isVisible(); }

float DogScene::lowPulse() const {
	// bins[0] is read as the low band; a null entry there also gives 0.
	if (!beatDetection || beatDetection->bins.empty() || !beatDetection->bins[0]) return 0;
	return beatDetection->bins[0]->pulse;
}

void DogScene::update(float dt) {
	if (!world) return;
	dogManager.update(dt);
	lightningManager.update(dt);
	sparkEmitter.update(dt);
	wordSmith.update(dt);

	CameraManager& rig = CameraManager::__instance;
	if (bActive) {
		const ofVec3f target = dogManager.getAvgDogWeightedPos();
		// With dogs on the ground, the rig targets their weighted position with true as the last
		// argument. With no dogs it uses false, and the look-at is put 0.02 along z past the
		// target and applied immediately.
		if (dogManager.getNumDogs() > 0) {
			rig.setTarget(target, ofVec3f(0, 1, 0), true);
		} else {
			rig.setTarget(target, ofVec3f(0, 1, 0), false);
			rig.setLookAtTarget(target + ofVec3f(0, 0, 0.02f));
			rig.setLookAtTargetImmediately();
		}
	}

	// terrainFade moves toward lowPulse by at most dt*60/120 per frame, which is 0.5 per second.
	// At 60 fps the step is 1/120, so rising from 0 to 1 takes 120 frames, or two seconds, at any
	// frame rate.
	const float maxStep = (dt * 60) / 120;
	terrainFade += ofClamp(lowPulse() - terrainFade, -maxStep, maxStep);
	// The clamp keeps terrainFade in 0..1 even when the pulse leaves that range.
	terrainFade = ofClamp(terrainFade, 0, 1);

	TerrainManager& terrain = TerrainManager::__instance;
	// New tiles are added around the flock's average position only while active, using the eased
	// fade as their amount; the terrain updates either way.
	if (bActive) terrain.addTiles(dogManager.getAvgDogPosition(), terrainFade);
	terrain.update(dt);
	// Painting runs after the terrain update, so it lands on this frame's canvas placement.
	if (bActive) paintCanvas();
}

// Draws this frame's marks into the terrain's canvas. First the paint setup for the flock
// position, then the optional edge bars, lightning, footprints and sparks, and last the mask for
// the same position, after every mark. Nothing is painted when the canvas is missing or
// unallocated.
void DogScene::paintCanvas() {
	TerrainManager& terrain = TerrainManager::__instance;
	ofFbo* canvas = terrain.getFbo();
	if (!canvas || !canvas->isAllocated()) return;
	ofGLPassScope pass("canvas paint");
	const ofVec3f flock = dogManager.getAvgDogPosition();
	canvas->begin(true);
	terrain.beginPaintForPosition(flock);
	const float W = canvas->getWidth();
	const float H = canvas->getHeight();
	// With the terrain map shown, 35-pixel grey bars are painted down the canvas's left and right
	// edges.
	if (bShowTerrainMap) {
		ofSetColor(40, 40, 40);
		ofRect(0, 0, 35, H);
		ofRect(W - 35, 0, 35, H);
	}
	lightningManager.drawIntoTerrain(W, H);
	dogManager.drawIntoTerrain(W, H);
	sparkEmitter.drawIntoTerrain(W, H);
	terrain.drawMaskForPosition(flock);
	canvas->end();
}

// Meshes, bones and debug shapes each follow their own flag; words, sparks and beams draw only
// while active. Depth testing is switched on after the camera begins and switched off after it
// ends.
void DogScene::draw() {
	ofSetColor(255);
	CameraManager::__instance.begin();
	ofEnableDepthTest();
	ofSetColor(30, 30, 30);
	if (bRenderMeshes) {
		ofGLPassScope pass("terrain");
		TerrainManager::__instance.draw();
	}
	{
		ofGLPassScope pass("dogs");
		// The dogs' debug shapes appear only while the tuning panel is showing.
		if (isPanelVisible()) dogManager.drawDebug();
		if (bRenderBones) dogManager.drawSkeletons();
		if (bRenderMeshes) dogManager.draw();
	}
	if (bActive) {
		{
			ofGLPassScope pass("words");
			wordSmith.draw();
		}
		ofGLPassScope pass("sparks and beams");
		sparkEmitter.draw();
		lightningManager.draw();
	}
	ofSetColor(60, 60, 60);
	CameraManager::__instance.end();
	ofDisableDepthTest();
}

void DogScene::draw2D() {
	// The stats text and the dogs' 2D debug appear only with the panel visible.
	if (isPanelVisible()) {
		ofSetColor(180, 180, 180);
		std::ostringstream text;
		text << "framerate: " << ofToString(ofGetFrameRate(), 0) << "\n";
		text << "Render meshes (m): " << (bRenderMeshes ? 1 : 0) << "\n";
		text << "Render "
		     << " bones (b): " << (bRenderBones ? 1 : 0) << "\n";
		text << "Num Dogs: " << dogManager.getNumDogs() << "\n";
		ofDrawBitmapString(text.str(), 20, 30);
		dogManager.drawDebug2D();
	}
	if (bShowTerrainMap) {
		ofFbo* canvas = TerrainManager::__instance.getFbo();
		// The preview is a tenth of the canvas size. A 1024 by 1024 canvas shows as 102.4 by 102.4
		// at (10, 10), framed one pixel out on each side.
		const float w = canvas->getWidth() * 0.1f;
		const float h = canvas->getHeight() * 0.1f;
		ofSetColor(255, 255, 255, 255);
		// What the ground shows: outside the mask the canvas itself may hold paint nobody sees.
		if (canvas->isAllocated()) TerrainManager::__instance.getGroundTexture().draw(10, 10, w, h);
		ofNoFill();
		ofSetColor(220, 220, 220);
		ofRect(9, 9, w + 2, h + 2);
		ofFill();
	}
}

// Every beat goes to the dogs first; only the low band can spawn. amount maps average bin energy
// from 0.3..0.7 onto 0.2..1, clamped. Energy 0.5 gives 0.6; energy 0.31 gives 0.22.
void DogScene::beatEvent(BeatCode code, BinRect const* band) {
	dogManager.beatEvent(code, band);
	const float energy = beatDetection ? beatDetection->getAvgBinEnergy() : 0;
	const float amount = ofMap(energy, 0.3f, 0.7f, 0.2f, 1, true);
	if (code != BeatCode::LowBand) return;

	const float now = ofGetElapsedTimef();
	ProgramLog() << "DogScene :: beatEvent : " << (bActive ? 1 : 0);
	// A dog is added only while active, more than half a second after the last one, and with
	// amount above 0.25, which means energy above 0.325. The negated comparisons also reject NaN.
	if (!bActive || !(now - lastDogAddTime > 0.5f) || !(amount > 0.25f)) return;

	std::shared_ptr<DoggieTuvo> dog = dogManager.addDog();
	const ofColor feet = dog->getFeetColor();
	lightningManager.add(dog);
	ofColor dark = feet;
	// The dark spark colour is the dog's feet colour 60 steps less bright.
	dark.setBrightness(dark.getBrightness() - 60);
	sparkEmitter.setColors(dark, feet);
	// amount also scales the bursts. At 0.6, 12*0.6+8 = 15.2 truncates to 15 large sparks, placed
	// 0.2 above the dog, with 45*0.6 = 27 passed as the last argument.
	sparkEmitter.addInCircle(200, dog->getPosition(), ofVec3f(0, 1, 0), amount);
	sparkEmitter.setLargeColors(feet, ofColor(255, 255, 255));
	sparkEmitter.addLargeSparks(static_cast<int>(12 * amount + 8), dog->getPosition() + ofVec3f(0, 0.2f, 0),
	                            ofVec3f(0, 1, 0), 45 * amount);
	// Only a spawned dog restarts the half-second wait; beats that fail a gate do not.
	lastDogAddTime = now;
}

void DogScene::songEvent(SongEvent& event) {
	if (event.type != SongEventType::Lyric) return;
	// Only lyrics are handled. The word goes ahead of the camera by 2*vz+30 clamped to 30..55: a z
	// velocity of 5 gives 40, and 12.5 or more gives 55. The event's pos is added as an offset,
	// the point is dropped onto the terrain plane and raised by 1.
	const float distance = ofClamp(2 * dogManager.getAvgDogVelocity().z + 30, 30, 55);
	const ofVec3f q = CameraManager::__instance.getCamera()->getPosition() + ofVec3f(0, 0, distance) + event.pos;
	ofVec3f point, normal;
	ofVec2f tcoord;
	TerrainManager::__instance.getPointOnPlane(q, point, normal, tcoord);
	point.y += 1;
	wordSmith.addWord(event.label, event.text, point, 0.018f);
}

void DogScene::keyPressed(int key) {
	switch (key) {
		// Backspace (8) and delete (127) both call killOldYeller.
		case 8:
		case 127:
			dogManager.killOldYeller();
			break;
		case ' ': {
			// Braces scope the dog inside this case. A space-key dog skips the beat gates, the
			// spawn clock, the recolouring and the large sparks, and uses a fixed 0.7 amount.
			std::shared_ptr<DoggieTuvo> dog = dogManager.addDog();
			lightningManager.add(dog);
			sparkEmitter.addInCircle(100, dog->getPosition(), ofVec3f(0, 1, 0), 0.7f);
			break;
		}
		case 'b':
			bRenderBones = !bRenderBones;
			break;
		case 'h':
			bShowTerrainMap = !bShowTerrainMap;
			break;
		case 'm':
			bRenderMeshes = !bRenderMeshes;
			break;
		default:
			break;
	}
}
