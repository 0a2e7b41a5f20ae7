/*
 * Animates the head model. It loads the head and eye models, drives named bones from kAxes, aims
 * the eyes along the pointer ray or at a sweeping point, and rebuilds the visible skin each frame
 * from unbroken faces. breakApart turns unbroken faces into flying pieces, which
 * stepBreakParticles moves and buildBrokenMesh draws, and it removes the eyes. popOutEye pops eyes
 * and adds kinematic capsules that followNeck keeps on the neck. setup comes first, then update,
 * lateUpdate and draw each frame.
 */
#include "Head.h"

#include <algorithm>
#include <cmath>

#include "BaseScene.h"
#include "CameraManager.h"
#include "ofAppFrameState.h"
#include "ofAppRunner.h"
#include "ofGLUtils.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxFBXBone.h"
#include "ProgramLog.h"

namespace {
struct DrivenBone {
	HeadBoneKey key;
	const char* name;
};
// Creation order of the bones.
const DrivenBone kBones[] = {{HeadBoneKey::Jaw, "Jaw"},
                             {HeadBoneKey::LidTopR, "EyeLidTop_R"},
                             {HeadBoneKey::LidBottomR, "EyeLidBottom_R"},
                             {HeadBoneKey::LidTopL, "EyeLidTop_L"},
                             {HeadBoneKey::LidBottomL, "EyeLidBottom_L"},
                             {HeadBoneKey::EyeL, "Eye_L"},
                             {HeadBoneKey::EyeR, "Eye_R"},
                             {HeadBoneKey::Neck, "Neck"}};

// One animated axis of a bone: its open and close angles and the curve that moves it between them.
struct DrivenAxis {
	HeadBoneKey key;
	BoneAxis axis;
	float open;
	float close;
	MotionCurve motionType;
};
// The left and right lids use different curves, so the eyes do not blink together. Jaw and neck
// each move Y on Sin and Z on SinBeat.
const DrivenAxis kAxes[] = {{HeadBoneKey::LidTopL, BoneAxis::Y, 12, -10, MotionCurve::SinTanPow},
                            {HeadBoneKey::LidBottomL, BoneAxis::Y, -8, 0, MotionCurve::SinTanPow},
                            {HeadBoneKey::LidTopR, BoneAxis::Y, 12, -10, MotionCurve::CosTanFlicker},
                            {HeadBoneKey::LidBottomR, BoneAxis::Y, -8, 0, MotionCurve::CosTanFlicker},
                            {HeadBoneKey::Jaw, BoneAxis::Y, -60, 5, MotionCurve::Sin},
                            {HeadBoneKey::Jaw, BoneAxis::Z, -10, 10, MotionCurve::SinBeat},
                            {HeadBoneKey::Neck, BoneAxis::Y, -20, 15, MotionCurve::Sin},
                            {HeadBoneKey::Neck, BoneAxis::Z, -20, 20, MotionCurve::SinBeat}};

// Model-space points that followNeck turns with the neck to place the two capsules.
const ofVec3f kBigCapsuleAnchor(80, -18, 34);
const ofVec3f kSmallCapsuleAnchor(90, -20, 95);

// Bullet transform of a position and a rotation; rotations that are not unit length count as their
// normalised form.
btTransform ofGetBtTransform(ofVec3f position, ofQuaternion rotation) {
	if (rotation.length2() > 0) rotation.normalize();
	float degrees;
	ofVec3f axis;
	rotation.getRotate(degrees, axis);
	btTransform transform;
	transform.setOrigin(btVector3(position.x, position.y, position.z));
	// getRotate gives degrees, while Bullet takes radians.
	transform.setRotation(btQuaternion(btVector3(axis.x, axis.y, axis.z), ofDegToRad(degrees)));
	return transform;
}

ofQuaternion aboutZ(float degrees) {
	ofQuaternion q;
	q.makeRotate(degrees, ofVec3f(0, 0, 1));
	return q;
}

// Bones, textures and shapes are imported without animations, since the bones are posed by code.
ofxFBXSceneSettings headSettings() {
	ofxFBXSceneSettings s;
	s.importBones = true;
	s.importMaterials = false;
	s.importTextures = true;
	s.importShapes = true;
	s.importGobos = false;
	s.importAnimations = false;
	s.cacheAnimations = false;
	return s;
}

// The eye model needs no bones but keeps its materials.
ofxFBXSceneSettings eyeSettings() {
	ofxFBXSceneSettings s = headSettings();
	s.importBones = false;
	s.importMaterials = true;
	return s;
}
} // namespace

// Rotates a model-space point by the head player's orientation, then adds its position; bones,
// eyes and the brain all go through this.
ofVec3f Head::toWorld(const ofVec3f& v) const { return manager.getOrientationQuat() * v + manager.getPosition(); }

// Null for an unknown key, a null entry, or a bone the model lacks.
ofxFBXBone* Head::boneOf(HeadBoneKey key) const {
	auto it = bones.find(key);
	return it == bones.end() || !it->second ? nullptr : it->second->bone;
}

// The order matters: bones are looked up in the placed player, the eyes take their bones from
// setupBones, and setupBreakApart counts faces of the player's meshes.
void Head::setup(std::shared_ptr<ofxBulletWorldRigid> aWorld) {
	world = std::move(aWorld);

	// A model that does not load leaves an empty scene: its players are empty, the head has no
	// mesh or no bones, the eyes draw nothing, and the scene runs on.
	loadModel(scene, "inGameBase.fbx", headSettings(), "scene");
	placeHeadPlayer();
	setupBones();
	loadModel(eyeScene, "eye.fbx", eyeSettings(), "eye scene");
	setupEyes();

	brokenMesh.setMode(OF_PRIMITIVE_TRIANGLES);
	brokenMesh.disableTextures();
	setupBreakApart();

	brain.setup(world);
	brain.node.setScale(100);
}

void Head::loadModel(ofxFBXScene& into, const char* file, const ofxFBXSceneSettings& settings, const char* sceneName) {
	const bool loaded = into.load(file, settings);
	ProgramLog() << "Head :: " << sceneName << " : " << (loaded ? "loaded the scene OK" : "Error loading the scene");
}

// The head is tilted, moved down 90 and rolled, then updated once so the player has run before
// setupBones reads its bones.
void Head::placeHeadPlayer() {
	manager.setup(&scene);
	manager.disableAnimations();
	manager.disablePoses();
	ProgramLog() << manager.getSkeletonInfo();

	manager.tilt(-90);
	manager.setPosition(0, -90, 0);
	manager.roll(180);
	manager.update();
	manager.lateUpdate();
}

void Head::setupBones() {
	// Every key in kAxes is also in kBones, so bones[driven.key] below finds an existing bone
	// instead of inserting a null one.
	for (const DrivenBone& driven : kBones) bones[driven.key] = std::make_shared<HeadBone>(driven.name);
	// A bone the model lacks stays null; whatever needs it is skipped from here on.
	for (auto& entry : bones) entry.second->setBone(manager.getBone(entry.second->name, 0));
	for (const DrivenAxis& driven : kAxes) {
		HeadBone& bone = *bones[driven.key];
		bone.setMinMaxAbsAngles(driven.axis, driven.open, driven.close);
		bone.axis(driven.axis).bAnimate = true;
		bone.axis(driven.axis).motionType = driven.motionType;
	}
}

void Head::setupEyes() {
	// Both eyes share eyeScene. eyes[0] sits on Eye_L and eyes[1] on Eye_R, the same index order
	// as the lids in updateEyes.
	for (int i = 0; i < 2; ++i) {
		auto eye = std::make_shared<HeadEye>();
		eye->setup(world);
		eye->manager.setup(&eyeScene);
		eye->manager.disableAnimations();
		eye->manager.disablePoses();
		eyes.push_back(eye);
	}
	eyes[0]->headBone = bones[HeadBoneKey::EyeL];
	eyes[1]->headBone = bones[HeadBoneKey::EyeR];
}

// Only the first mesh's unique faces can break. The three per-face arrays get one entry per face,
// so 2000 faces give three arrays of 2000.
void Head::setupBreakApart() {
	std::vector<ofMesh>& meshes = manager.getMeshes();
	totalTris = meshes.empty() ? 0 : static_cast<int>(meshes[0].getUniqueFaces().size());
	totalBrokenOffTris = 0;
	brokenTris.assign(totalTris, false);
	triVelocity.assign(totalTris, ofVec3f(0, 0, 0));
	triPrevPos.assign(totalTris, ofVec3f(0, 0, 0));
}

void Head::update(float dt) {
	manager.update();
	// The pointer is unprojected at depth 0 through the current camera.
	ofVec3f pointer = CameraManager::__instance.getCamera()->screenToWorld(ofVec3f(ofGetMouseX(), ofGetMouseY(), 0));
	// A window without a viewport (minimised) has no pointer ray: keep the last one.
	if (std::isfinite(pointer.x) && std::isfinite(pointer.y) && std::isfinite(pointer.z)) mouseWorld = pointer;
	// Bones animate before the capsules follow the neck and before the eyes update.
	for (auto& entry : bones) entry.second->update(dt);
	if (bigCapsule) followNeck();
	if (!eyes.empty()) updateEyes(dt);
	// Broken pieces move and their mesh is rebuilt only after a breakApart.
	if (bBroken) {
		stepBreakParticles(dt);
		buildBrokenMesh();
	}
	brain.update(dt);
}

// Each capsule's anchor is rotated about the neck position by the neck's orientation and then
// taken into the world. The rotation combines 90 degrees about z, the neck and the head. Setting
// the motion state is how the kinematic bodies are moved.
void Head::followNeck() {
	ofxFBXBone* neck = boneOf(HeadBoneKey::Neck);
	if (!neck) return;
	ofVec3f n = neck->getGlobalPosition();
	ofQuaternion o = neck->getGlobalOrientation();
	ofQuaternion rotation = aboutZ(90) * o * manager.getOrientationQuat();
	std::pair<ofxBulletCapsule*, ofVec3f> capsules[] = {{bigCapsule.get(), kBigCapsuleAnchor},
	                                                    {smallCapsule.get(), kSmallCapsuleAnchor}};
	for (auto& [capsule, anchor] : capsules) {
		if (!capsule || !capsule->getRigidBody()) continue;
		ofVec3f modelPoint = n + o * (anchor - n);
		btTransform transform = ofGetBtTransform(toWorld(modelPoint), rotation);
		capsule->getRigidBody()->getMotionState()->setWorldTransform(transform);
	}
}

void Head::updateEyes(float dt) {
	// An eye out of its socket leaves its lids wide open.
	const std::pair<HeadBoneKey, HeadBoneKey> lids[2] = {{HeadBoneKey::LidTopL, HeadBoneKey::LidBottomL},
	                                                     {HeadBoneKey::LidTopR, HeadBoneKey::LidBottomR}};
	for (int i = 1; i >= 0; --i) {
		// A popped eye's lid limits are reset around their current open angle. A top lid open at
		// 12 gets 13.2 and 10.8; a bottom lid open at -8 gets -12 and -10.
		if (i >= static_cast<int>(eyes.size()) || !eyes[i]->bPopped) continue;
		HeadBone& top = *bones[lids[i].first];
		HeadBone& bottom = *bones[lids[i].second];
		float topOpen = top.getAbsOpenAngle(BoneAxis::Y);
		float bottomOpen = bottom.getAbsOpenAngle(BoneAxis::Y);
		top.setMinMaxAngles(BoneAxis::Y, topOpen * 1.1f, topOpen * 0.9f);
		bottom.setMinMaxAngles(BoneAxis::Y, bottomOpen * 1.5f, bottomOpen * 1.25f);
	}
	unsigned long long frame = ofGetFrameNum();
	// A popped eye fires every third frame when beatLevel is at least 0.9 and the mouse is idle,
	// or every tenth frame while any button is held.
	bool onBeat = !ofAppFrameState::isMouseInteracting() && frame % 3 == 0 && beatLevel >= 0.9f;
	bool onPress = ofGetMousePressed(-1) && frame % 10 == 0;
	for (auto& eye : eyes) {
		if (eye->bPopped && (onBeat || onPress)) eye->laser();
		eye->update(dt);
	}
}

void Head::lateUpdate(float dt) {
	manager.lateUpdate();

	ofCamera& cam = *CameraManager::__instance.getCamera();
	ofVec3f c = cam.getPosition();
	// The target lies on the camera-to-pointer line, 240 times that distance beyond the pointer,
	// so the eyes look along the pointer ray.
	eyeTarget = mouseWorld + (c - mouseWorld) * -240.0f;
	if (!ofAppFrameState::isMouseInteracting()) {
		// With the mouse idle, the target sweeps instead: m*0.5+0.5 of the screen width at mid
		// height, with m of 0 giving the centre. It is pushed 240 times past that point in x and
		// y, with z set to 0.
		float m = BaseScene::getMotionAmnt(MotionCurve::SinTanJitter, ofGetElapsedTimef() * 5);
		ofVec3f p = cam.screenToWorld(ofVec3f(ofGetWidth() * (m * 0.5f + 0.5f), ofGetHeight() * 0.5f, 0));
		if (std::isfinite(p.x) && std::isfinite(p.y))
			eyeTarget.set(p.x - 240 * (c.x - p.x), p.y - 240 * (c.y - p.y), 0);
	}
	// Eyes and brain are placed after manager.lateUpdate so they read this frame's bones, and the
	// skin is rebuilt last.
	placeEyes(dt);
	placeBrain();
	brain.lateUpdate(dt);
	buildIntactMesh();
}

// An eye in its socket follows its bone and turns from facing -z toward eyeTarget. A popped eye
// still gets its base position, but its orientation is not set here.
void Head::placeEyes(float dt) {
	ofQuaternion m = manager.getOrientationQuat();
	for (auto& eye : eyes) {
		ofxFBXBone* seat = eye->headBone ? eye->headBone->bone : nullptr;
		if (seat) {
			eye->setBasePos(toWorld(seat->getGlobalPosition()));
			if (!eye->bPopped) {
				ofVec3f dir = eyeTarget - eye->manager.getPosition();
				if (dir.length() > 0) dir.normalize();
				ofQuaternion look;
				look.makeRotate(ofVec3f(0, 0, -1), dir);
				eye->manager.setGlobalOrientation(aboutZ(90) * seat->getGlobalOrientation() * m * look);
			}
		}
		eye->lateUpdate(dt);
	}
}

void Head::placeBrain() {
	ofxFBXBone* neck = boneOf(HeadBoneKey::Neck);
	if (!neck) return;
	brain.node.setPosition(toWorld(neck->getGlobalPosition()));
	// The brain uses -90 about z where the capsules use +90.
	brain.node.setGlobalOrientation(aboutZ(-90) * neck->getGlobalOrientation() * manager.getOrientationQuat());
	// Along the node's own y: above the neck, clear of the skull.
	brain.node.boom(60);
}

// Copies the first mesh's faces and records how far each face's first vertex moved since last
// frame, in model space, for breakApart to rotate. It then drops broken faces, moves the rest and
// their normals into world space, and rebuilds intactMesh.
void Head::buildIntactMesh() {
	std::vector<ofMesh>& meshes = manager.getMeshes();
	if (meshes.empty()) return;
	const std::vector<ofMeshFace>& faces = meshes[0].getUniqueFaces();
	// min keeps both arrays in range when the face count differs from the count setupBreakApart
	// saw.
	size_t count = std::min(faces.size(), brokenTris.size());
	facesToRemove.resize(count);
	for (size_t i = 0; i < count; ++i) {
		facesToRemove[i].face = faces[i];
		facesToRemove[i].bRemove = brokenTris[i];
		ofVec3f q = faces[i].getVertex(0);
		triVelocity[i] = q - triPrevPos[i];
		triPrevPos[i] = q;
	}
	facesToRemove.erase(
	        std::remove_if(facesToRemove.begin(), facesToRemove.end(), [](const FaceToRemove& f) { return f.bRemove; }),
	        facesToRemove.end());

	ofQuaternion m = manager.getOrientationQuat();
	ofVec3f p = manager.getPosition();
	intactFaces.resize(facesToRemove.size());
	for (size_t i = 0; i < facesToRemove.size(); ++i) {
		ofMeshFace& face = intactFaces[i];
		face = facesToRemove[i].face;
		for (int k = 0; k < 3; ++k) {
			face.setVertex(k, m * face.getVertex(k) + p);
			// The normals turn with the vertices, or the head is lit from the wrong side.
			if (face.hasNormals()) face.setNormal(k, m * face.getNormal(k));
		}
	}
	// A fully broken head clears the mesh instead of building from no faces.
	if (intactFaces.empty()) {
		intactMesh.clear();
	} else {
		intactMesh.setFromTriangles(intactFaces, false);
	}
}

// Turns a 0..1 amount into a face count: 0.25 of 2000 faces is 500. NaN, zero and negatives give
// 0, and 1 or more gives every face.
int Head::getBreakCount(float amount) const {
	if (!(amount > 0)) return 0;
	if (amount >= 1) return totalTris;
	return std::clamp(static_cast<int>(roundf(totalTris * amount)), 0, totalTris);
}

// Breaks up to n unbroken faces, in index order. Each becomes a piece at its world-space centre,
// keeping its rotated vertex offsets. Every unlaunched piece is then launched with 40% of its
// face's last-frame velocity, turned into world space, plus a random 0.1 to 2 push away from the
// head's position. The eyes are dropped, and bBroken starts the piece stepping.
void Head::breakApart(int n) {
	// The flags are rebuilt all unbroken if the face count has changed since they were sized.
	if (static_cast<int>(brokenTris.size()) != totalTris) brokenTris.assign(totalTris, false);
	ProgramLog() << "totalBrokenOffTris: " << totalBrokenOffTris << " / " << totalTris;
	ofQuaternion m = manager.getOrientationQuat();
	ofVec3f p = manager.getPosition();

	std::vector<ofMesh>& meshes = manager.getMeshes();
	if (totalBrokenOffTris < totalTris && n > 0 && !meshes.empty()) {
		const std::vector<ofMeshFace>& faces = meshes[0].getUniqueFaces();
		int made = 0;
		size_t limit = std::min(faces.size(), brokenTris.size());
		for (size_t k = 0; k < limit && made < n; ++k) {
			if (brokenTris[k]) continue;
			const ofMeshFace& face = faces[k];
			HeadBreakParticle bp;
			bp.normal = face.getFaceNormal();
			// Horizontal and perpendicular to the face normal: it is zero for a face pointing
			// straight up or down.
			bp.spinAxis = ofVec3f(-bp.normal.z, 0, bp.normal.x);
			bp.push.set(0, 0, 0);
			bp.particle.mass = ofRandom(0.1f, 1);
			bp.lifespan = ofRandom(1, 4);
			bp.life = 1;
			bp.bLaunched = false;
			ofVec3f w0 = m * face.getVertex(0);
			ofVec3f w1 = m * face.getVertex(1);
			ofVec3f w2 = m * face.getVertex(2);
			ofVec3f centre = (w0 + w1 + w2) / 3.0f;
			bp.offsets[0] = w0 - centre;
			bp.offsets[1] = w1 - centre;
			bp.offsets[2] = w2 - centre;
			bp.particle.position = centre + p;
			bp.particle.prevPosition = bp.particle.position;
			// Lets the launch below find this face's recorded velocity.
			bp.faceIndex = static_cast<int>(k);
			breakParticles.push_back(bp);
			brokenTris[k] = true;
			++made;
		}
		totalBrokenOffTris += made;
	}
	ProgramLog() << "NOW totalBrokenOffTris: " << totalBrokenOffTris << " / " << totalTris;

	for (HeadBreakParticle& bp : breakParticles) {
		if (bp.bLaunched) continue;
		ofVec3f d = bp.particle.position - p;
		if (d.length() > 0) d.normalize();
		ofVec3f faceVelocity =
		        bp.faceIndex < static_cast<int>(triVelocity.size()) ? triVelocity[bp.faceIndex] : ofVec3f();
		bp.push = (m * faceVelocity) * 0.4f + d * ofRandom(0.1f, 2);
		bp.bLaunched = true;
	}
	eyes.clear();
	bBroken = true;
}

void Head::stepBreakParticles(float dt) {
	float t = ofGetElapsedTimef();
	// f is the 60 fps frame factor, and dead pieces are removed after stepping.
	float f = dt * 60;
	ofVec3f p = manager.getPosition();
	for (HeadBreakParticle& bp : breakParticles) bp.step(t, f, p);
	breakParticles.erase(std::remove_if(breakParticles.begin(), breakParticles.end(),
	                                    [](const HeadBreakParticle& bp) { return bp.particle.bDead; }),
	                     breakParticles.end());
}

// Each piece gets three unshared vertices, flat-shaded with the normal from its offsets and all in
// its colour. Ten pieces fill 30 vertices, and piece 4 fills 12 to 14. The arrays are resized only
// when the piece count changes.
void Head::buildBrokenMesh() {
	size_t n = breakParticles.size() * 3;
	std::vector<ofVec3f>& vertices = brokenMesh.getVertices();
	std::vector<ofVec3f>& normals = brokenMesh.getNormals();
	std::vector<ofFloatColor>& colours = brokenMesh.getColors();
	if (vertices.size() != n) {
		vertices.resize(n);
		normals.resize(n);
		colours.resize(n);
	}
	for (size_t k = 0; k < breakParticles.size(); ++k) {
		const HeadBreakParticle& bp = breakParticles[k];
		ofVec3f normal = (bp.offsets[1] - bp.offsets[0]).getCrossed(bp.offsets[2] - bp.offsets[0]);
		if (normal.length() > 0) normal.normalize();
		ofFloatColor colour = bp.colour();
		for (int c = 0; c < 3; ++c) {
			vertices[3 * k + c] = bp.particle.position + bp.offsets[c];
			normals[3 * k + c] = normal;
			colours[3 * k + c] = colour;
		}
	}
}

void Head::draw() {
	brain.draw();
	ofSetColor(255, 255, 255, 255);
	// Above half beat level with the line mesh on, both meshes draw as wireframe. The fill mode is
	// then set back so later drawing is filled.
	if (beatLevel > 0.5f && bLineMeshEnabled) {
		intactMesh.drawWireframe();
		brokenMesh.drawWireframe();
		glPolygonMode(GL_FRONT_AND_BACK, ofGetGLPolyMode(OF_MESH_FILL));
	} else {
		intactMesh.draw();
		brokenMesh.draw();
	}
	for (auto& eye : eyes) eye->draw();
}

void Head::drawNoLighting() {
	// Lasers draw in a separate pass without lighting.
	for (auto& eye : eyes) eye->drawLasers();
}

void Head::popOutEye() {
	bool anyPopped =
	        std::any_of(eyes.begin(), eyes.end(), [](const std::shared_ptr<HeadEye>& e) { return e->bPopped; });
	// After a break-apart there is no eye left to pop.
	if (eyes.size() == 2 && !anyPopped) {
		// With both eyes in place, one picked about evenly at random pops; otherwise every eye
		// still in its socket pops.
		int i = static_cast<int>(roundf(ofRandom(0, 1)));
		eyes[i]->popOut(ofVec3f(0, 0, -1));
	} else {
		for (auto& eye : eyes) {
			if (!eye->bPopped) eye->popOut(ofVec3f(0, 0, -1));
		}
	}

	// Only the first pop with a world makes the capsules. They are kinematic and never
	// deactivated, so followNeck's motion-state updates keep moving them.
	if (!bigCapsule && world && world->world) {
		ofQuaternion m = manager.getOrientationQuat();
		ofVec3f p = manager.getPosition();
		bigCapsule = std::make_shared<ofxBulletCapsule>();
		bigCapsule->create(world->world, p + m * ofVec3f(0, -24, 100), 0, 70, 90);
		ofQuaternion q50(1, 0, 0, 0.8726646f);
		btTransform smallTransform = ofGetBtTransform(p + m * ofVec3f(0, -100, 110), m * q50);
		smallCapsule = std::make_shared<ofxBulletCapsule>();
		smallCapsule->create(world->world, smallTransform, 0, 10, 30);
		for (auto* capsule : {&bigCapsule, &smallCapsule}) {
			(*capsule)->add();
			if (!(*capsule)->bAdded) {
				capsule->reset(); // a full world: the head goes on without it
				continue;
			}
			(*capsule)->enableKinematic();
			(*capsule)->setActivationState(DISABLE_DEACTIVATION);
		}
	}
}

// Unknown keys are ignored, and each call adds to the bone's existing offset.
void Head::addTimeOffsetToBone(float amount, HeadBoneKey key) {
	auto it = bones.find(key);
	if (it != bones.end()) it->second->timeOffset += amount;
}
