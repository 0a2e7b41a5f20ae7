/*
 * Builds and animates the brain. setup copies the model mesh, grows one node per fourth vertex,
 * turns the word's glyph outlines into a line mesh whose particles wait far in the future, and
 * hides both buttons. activate starts the nodes growing, activateEmberlit schedules the word
 * particles and places the buttons, and activateButtons scales the buttons up. Each frame, update
 * eases the line, spin and word values, and lateUpdate moves the nodes into world space after the
 * owner has placed node. beatEvent feeds the spin, the line rise and the word's sway.
 */
#include "HeadBrain.h"

#include "BaseScene.h"
#include "BeatDetection/BinRect.h"
#include "InputType.h"
#include "ofAppFrameState.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxFBXManager.h"
#include "ofxFBXMesh.h"
#include "ofxFBXScene.h"
#include "ProgramLog.h"

const std::string HeadBrain::word = "emberlit";

namespace {
// The word's particles wait this long after setup unless the word is started.
const float notYet = 585853.f;
} // namespace

void HeadBrain::setup(std::shared_ptr<ofxBulletWorldRigid>) {
	// Without its model the brain has no mesh and no nodes; the word and the buttons still work.
	mesh.clear();
	loadBrainMesh();
	// Flips the vertical texture coordinate and keeps it within 0..1.
	for (ofVec2f& tc : mesh.getTexCoords()) tc.y = ofClamp(1.f - tc.y, 0.f, 1.f);
	ofLoadImage(texture, "Brain.png");

	setupNodes(mesh);

	wordRect = ofRectangle();
	// If the font does not load, the word has no particles and wordRect stays empty.
	if (font.loadFont("Geo.otf", 28, true, false, true, 0.3f, 0)) {
		wordRect = font.getStringBoundingBox(word, 0, 0);
		setupWord(font.getStringAsPoints(word, false));
	} else {
		setupWord({});
	}

	replayButton.load("buttons/replay.png");
	liveInputButton.load("buttons/liveInput.png");
	for (Button3D* b : {&replayButton, &liveInputButton}) {
		// Buttons start at zero scale and stay invisible until activateButtons gives them a target
		// scale.
		b->targetScale = 0;
		b->node.setScale(0);
	}
}

void HeadBrain::loadBrainMesh() {
	// The scene and player live only for this call: the brain keeps a copy of the mesh.
	ofxFBXSceneSettings settings;
	settings.importBones = false;
	settings.importMaterials = false;
	settings.importTextures = true;
	settings.importShapes = true;
	settings.importGobos = false;
	settings.importAnimations = false;
	settings.cacheAnimations = false;
	ofxFBXScene scene;
	const bool loaded = scene.load("Brain.fbx", settings);
	ProgramLog() << "HeadBrain :: scene : " << (loaded ? "loaded the scene OK" : "Error loading the scene");
	// A scene that did not load has no meshes: its player is empty.
	ofxFBXManager player;
	player.setup(&scene);
	player.disableAnimations();
	player.disablePoses();
	player.update();
	player.lateUpdate();

	ProgramLog() << "HeadBrain :: setting up simple mesh, num meshes = " << scene.getMeshes().size();
	if (scene.getMeshes().empty()) return;
	ProgramLog() << "HeadBrain :: setting the mesh " << 0;
	// Only the first mesh is copied; any further meshes in the file are ignored.
	mesh = ofVboMesh(scene.getMeshes()[0]->getOFMesh());
}

void HeadBrain::setupNodes(const ofMesh& source) {
	nodes.clear();
	const std::vector<ofVec3f>& verts = source.getVertices();
	const std::vector<ofVec3f>& norms = source.getNormals();
	if (verts.size() == norms.size()) { // an empty mesh too: its line, then no nodes
		ProgramLog() << "HeadBrain :: setup verts == norms ";
		// Leftover vertices are dropped. For example, 10 vertices give 2 nodes, taken from
		// vertices 0 and 4.
		nodes.resize(verts.size() / 4);
		for (size_t j = 0; j < nodes.size(); ++j) {
			nodes[j].localBase = verts[4 * j];
			nodes[j].localDir = norms[4 * j];
			nodes[j].worldBase = nodes[j].localBase;
			nodes[j].worldDir = nodes[j].localDir;
			nodes[j].tip.position = nodes[j].localBase;
		}
	}
	numNodes = (int)nodes.size();

	ofMesh sphere = ofMesh::sphere(0.5f, 8, OF_PRIMITIVE_TRIANGLES);
	sphereMesh.clear();
	sphereMesh.setFromTriangles(sphere.getUniqueFaces(), false);
	sphereCopies.clear();
	sphereCopies.setMode(OF_PRIMITIVE_TRIANGLES);
	const std::vector<ofVec3f>& sv = sphereMesh.getVertices();
	const std::vector<ofVec3f>& sn = sphereMesh.getNormals();
	sphereCopies.getVertices().reserve(sv.size() * nodes.size());
	sphereCopies.getNormals().reserve(sn.size() * nodes.size());
	// One identical sphere per node is packed into a single buffer, so draw can pick node i's copy
	// at offset i times the sphere's vertex count.
	for (int i = 0; i < numNodes; ++i) {
		sphereCopies.addVertices(sv);
		sphereCopies.addNormals(sn);
	}
	// With no nodes the VBO is never allocated, and draw skips the spheres.
	if (sphereCopies.getNumVertices() > 0) sphereVbo.setMesh(sphereCopies, GL_STATIC_DRAW);
}

void HeadBrain::setupWord(const std::vector<ofPath>& glyphs) {
	wordOutlines.clear();
	wordParticles.clear();
	wordMesh.clear();
	wordMesh.setMode(OF_PRIMITIVE_LINES);
	for (const ofPath& glyph : glyphs) {
		for (const ofPolyline& outline : glyph.getOutline()) {
			wordOutlines.push_back(outline);
			const std::vector<ofPoint>& pts = outline.getVertices();
			// The modulo pairs the last point with the first, closing each outline. Every segment
			// adds two vertices, so the line mesh has an even count.
			for (size_t i = 0; i < pts.size(); ++i) {
				wordMesh.addVertex(pts[i]);
				wordMesh.addVertex(pts[(i + 1) % pts.size()]);
			}
		}
	}
	const std::vector<ofVec3f>& verts = wordMesh.getVertices();
	// Particles wait until activateEmberlit gives them real start times.
	const float later = ofGetElapsedTimef() + notYet;
	wordParticles.resize(verts.size());
	for (size_t i = 0; i < verts.size(); ++i) {
		wordParticles[i].target = verts[i];
		wordParticles[i].startTime = later;
	}
	// Both ends of each segment start at its midpoint, so the word first shows as points and its
	// strokes stretch out as the particles move.
	for (size_t k = 0; k + 1 < verts.size(); k += 2) {
		const ofVec3f mid = (verts[k] + verts[k + 1]) * 0.5f;
		for (size_t i : {k, k + 1}) {
			wordParticles[i].start = mid;
			wordParticles[i].particle.position = mid;
			wordParticles[i].particle.prevPosition = mid;
			wordMesh.setVertex((ofIndexType)i, mid);
		}
	}
}

void HeadBrain::activate() {
	const float now = ofGetElapsedTimef();
	for (HeadBrainParticle& p : nodes) {
		p.bActive = true;
		// Each node begins growing at a random moment within the next 10 seconds.
		p.growSpeed = ofRandom(0.01f, 0.1f);
		p.startTime = now + ofRandom(0.f, 10.f);
	}
}

void HeadBrain::activateEmberlit() {
	const float now = ofGetElapsedTimef();
	const size_t n = wordParticles.size();
	for (size_t i = 0; i < n; ++i) {
		wordParticles[i].speed = ofRandom(5.f, 12.f);
		// Starts are spread over 5 seconds in vertex order. With 100 particles, particle 50 starts
		// 2.5 seconds from now.
		wordParticles[i].startTime = now + (float)i * 5.f / (float)n;
	}
	// The buttons are placed around the brain node's current global position, so node must already
	// be placed.
	const ofVec3f p = node.getGlobalPosition();
	replayButton.node.setPosition(p + ofVec3f(60, 30, 40));
	liveInputButton.node.setPosition(p + ofVec3f(60, 30, -40));
	replayButton.node.pan(90);
	liveInputButton.node.pan(90);
}

void HeadBrain::activateButtons() {
	for (Button3D* b : {&replayButton, &liveInputButton}) {
		b->enable();
		b->targetScale = 0.05f;
	}
}

void HeadBrain::update(float dt) {
	const float f = dt * 60.f;
	// At 60 fps, alpha loses a fifteenth per frame, fading from 1 in 15 frames. lineRise loses 30%
	// per frame, is capped at 0.2, and feeds alpha back in.
	lineAlpha -= f / 15.f;
	lineRise = ofClamp(lineRise * (1.f - 0.3f * f), 0.f, 0.2f);
	lineAlpha = ofClamp(lineAlpha + lineRise * f, 0.f, 1.f);

	// The spin speed loses 15% per frame, but never drops below 0.01 or rises above 0.5.
	spinSpeed = ofClamp(spinSpeed * (1.f - 0.15f * f), 0.01f, 0.5f);
	spin += spinSpeed * f;

	for (Button3D* b : {&replayButton, &liveInputButton}) {
		if (b->isEnabled()) b->update(dt);
	}

	const float t = ofGetElapsedTimef();
	for (size_t i = 0; i < wordParticles.size(); ++i) {
		HeadBrainEmberlitParticle& w = wordParticles[i];
		ofVec3f sway;
		// A particle moves only once it has a positive speed and its start time has passed.
		if (w.speed > 0 && t >= w.startTime) {
			// progress reaches 1 after 600 frames (10 s at 60 fps). wobble takes 9 times speed
			// frames to reach 1, so 45 frames at speed 5.
			w.progress = ofClamp(w.progress + f / 600.f, 0.f, 1.f);
			w.wobble = ofClamp(w.wobble + f / (60.f * 0.15f * w.speed), 0.f, 1.f);
			const float fi = (float)i;
			sway.set(5.f * BaseScene::getMotionAmnt(MotionCurve::CosSin, wordTime * fi + t),
			         5.f * BaseScene::getMotionAmnt(MotionCurve::SinTanCos, 1.5f * fi * wordTime + t), 0);
		}
		// The sway fades out as progress nears 1, so every particle comes to rest on its target.
		w.particle.position =
		        w.start * (1.f - w.progress) + w.target * w.progress + sway * (1.f - w.progress) * w.wobble;
	}
	std::vector<ofVec3f>& verts = wordMesh.getVertices();
	// Copies the particle positions into the line mesh that draw uses.
	for (size_t i = 0; i < wordParticles.size() && i < verts.size(); ++i) verts[i] = wordParticles[i].particle.position;

	// The node length eases towards its target by 1% per frame at 60 fps.
	nodeLength = ofLerp(nodeLength, nodeLengthTarget, 0.01f * f);
}

void HeadBrain::lateUpdate(float dt) {
	const ofQuaternion q = node.getGlobalOrientation();
	const ofVec3f pos = node.getGlobalPosition();
	const ofVec3f s = node.getGlobalScale();
	const float now = ofGetElapsedTimef();
	for (size_t i = 0; i < nodes.size(); ++i) {
		HeadBrainParticle& p = nodes[i];
		// Model to world: scale, then rotate, then translate by the brain node.
		p.worldBase = q * (p.localBase * s) + pos;
		p.worldDir = q * p.localDir;
		// Each node's length swings between 0 and nodeLength times grow. The phase steps 0.1 per
		// index, so a wave runs along the node order.
		p.length = (std::sin(spin + 0.1f * (float)i) * 0.5f + 0.5f) * nodeLength * p.grow;
		p.tip.position = p.worldBase + p.worldDir * p.length;
		// grow changes after the tip is placed, so the new value shows up on the next frame.
		if (p.bActive && now >= p.startTime) p.grow = ofLerp(p.grow, 1.f, p.growSpeed * dt * 60.f);
	}
	// Live input wins when both are pressed.
	if (replayButton.bPressed) ofAppFrameState::onInputTypeChangeQueued(InputType::AlbumTrack);
	if (liveInputButton.bPressed) ofAppFrameState::onInputTypeChangeQueued(InputType::LiveInput);
}

void HeadBrain::draw() {
	ofSetColor(255);
	node.transformGL();
	if (texture.isAllocated()) texture.bind();
	mesh.draw();
	if (texture.isAllocated()) texture.unbind();
	node.restoreTransformGL();

	// The vertex count of one sphere copy is both the stride and the count for each node's draw
	// call.
	const int sphereVerts = (int)sphereMesh.getNumVertices();
	if (sphereVbo.getIsAllocated() && sphereVerts > 0) {
		sphereVbo.bind();
		for (int i = 0; i < numNodes; ++i) {
			const HeadBrainParticle& p = nodes[i];
			// A node that has not grown has no size.
			if (p.grow <= 0) continue;
			ofPushMatrix();
			ofTranslate(p.tip.position);
			// The sphere's size follows growth, so it swells in as the node grows.
			const float scale = p.grow * p.size;
			ofScale(scale, scale, scale);
			sphereVbo.draw(GL_TRIANGLES, i * sphereVerts, sphereVerts);
			ofPopMatrix();
		}
		sphereVbo.unbind();
	}

	// Lines are drawn only while alpha is positive, with a width that follows alpha.
	if (lineAlpha * 0.3f > 0) {
		ofSetLineWidth(lineAlpha * 0.3f);
		ofSetColor(255, 255, 255, 120);
		// Rebuilt every frame from the node positions lateUpdate computed.
		ofMesh lines;
		lines.setMode(OF_PRIMITIVE_LINES);
		lines.getVertices().reserve(nodes.size() * 2);
		for (const HeadBrainParticle& p : nodes) {
			lines.addVertex(p.worldBase);
			lines.addVertex(p.worldBase + p.worldDir * p.length);
		}
		lines.draw();
		ofSetLineWidth(1);
	}

	// The word is placed 60 units along x from the brain, turned about y, centred by half its
	// width, and raised 50 units.
	ofPushMatrix();
	ofTranslate(node.getGlobalPosition());
	ofTranslate(60, 0, 0);
	ofRotate(-270, 0, 1, 0);
	ofTranslate(-wordRect.width * 0.5f, 50, 0);
	wordMesh.draw();
	ofPopMatrix();

	for (Button3D* b : {&replayButton, &liveInputButton}) {
		if (b->isEnabled()) b->draw();
	}
}

void HeadBrain::beatEvent(BeatCode, BinRect const* band) {
	// The amplitude event carries no band.
	if (!band) return;
	// Pulses from 0.3 to 0.7 map to strengths from 0.2 to 1, clamped. A pulse of 0.5 gives 0.6.
	const float a = ofMap(band->pulse, 0.3f, 0.7f, 0.2f, 1.f, true);
	const float dt = ofAppFrameState::deltaTime;
	// Uses the frame's delta time, so each beat pushes harder on longer frames.
	spinSpeed += dt * 0.1f * a * 60.f;
	lineRise += dt * 0.2f * a * 60.f;
	// The word's sway phase advances in proportion to lineRise, so beats that close together speed
	// up the sway.
	wordTime += dt * 0.2f * lineRise * 60.f;
}
