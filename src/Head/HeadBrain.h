#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Button3D.h"
#include "HeadBrainEmberlitParticle.h"
#include "HeadBrainParticle.h"
#include "ofMath.h"
#include "ofMesh.h"
#include "ofNode.h"
#include "ofPolyline.h"
#include "ofRectangle.h"
#include "ofTexture.h"
#include "ofTrueTypeFont.h"
#include "ofVbo.h"
#include "ofVboMesh.h"

#include "BeatDetection/BeatListener.h"

class ofxBulletWorldRigid;

// The head scene's brain: a textured model with a network of glowing nodes growing from its
// surface, the song word "emberlit" drawn as flying letter outlines, and two 3D buttons (replay
// the album track, switch to live input). Holds buttons that listen to the mouse, so it is
// neither copyable nor movable.
class HeadBrain {
public:
	// The word written beside the brain.
	static const std::string word;

	void setup(std::shared_ptr<ofxBulletWorldRigid> world);
	void activate();
	void activateEmberlit();
	void activateButtons();
	void update(float dt);
	// After the owner has placed node: node geometry, growth and button presses.
	void lateUpdate(float dt);
	void draw();
	void draw2d() {}
	void beatEvent(BeatCode code, BinRect const* band);

	// Copies the first mesh of "Brain.fbx", if it has one, into `mesh`.
	void loadBrainMesh();
	// The network's nodes from a mesh: one per fourth vertex, none unless every vertex has a
	// normal. Also rebuilds the sphere copies.
	void setupNodes(const ofMesh& source);
	// The word's outlines, line mesh and particles from glyph paths in font coordinates.
	void setupWord(const std::vector<ofPath>& glyphs);

	std::vector<HeadBrainParticle> nodes;
	ofVboMesh mesh;
	ofTexture texture;
	ofNode node;
	ofMesh sphereMesh;
	ofVbo sphereVbo;
	ofMesh sphereCopies;
	int numNodes = 0;
	// The sway's phase: anywhere between -890 and -1 turns.
	float spin = ofRandom(-5592.035f, -6.2831855f);
	float lineAlpha = 0;
	float lineRise = 0;
	float spinSpeed = 0;
	ofTrueTypeFont font;
	float nodeLength = 0;
	float nodeLengthTarget = 0;
	std::vector<ofPolyline> wordOutlines;
	ofRectangle wordRect;
	ofMesh wordMesh;
	std::vector<HeadBrainEmberlitParticle> wordParticles;
	float wordTime = 0;
	Button3D replayButton;
	Button3D liveInputButton;
};
