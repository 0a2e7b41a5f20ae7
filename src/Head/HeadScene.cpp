#include "HeadScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BeatDetection.h"
#include "BinRect.h"
#include "CameraManager.h"
#include "ProgramLog.h"
#include "SongEvent.h"
#include "ofAppFrameState.h"
#include "ofGLFrameProfile.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"

namespace {

const ofVec3f kUp(0, 1, 0);

// Bone axes driven by beats and events: 1 about y (open and close), 2 about z (sway).
constexpr int kAxisY = 1;
constexpr int kAxisZ = 2;

int axisFromLabel(const std::string& label2) {
	if (label2 == "axis_x") return 0;
	if (label2 == "axis_y") return 1;
	if (label2 == "axis_z") return 2;
	return 1;
}

std::vector<int> bonesOfGroup(const std::string& group) {
	if (group == "left_eye") return {Head::LID_TOP_L, Head::LID_BOTTOM_L};
	if (group == "right_eye") return {Head::LID_TOP_R, Head::LID_BOTTOM_R};
	if (group == "jaw") return {Head::JAW};
	if (group == "neck") return {Head::NECK};
	return {};
}

ofFloatColor grey(int g) {
	const float v = g / 255.f;
	return ofFloatColor(v, v, v, 1.f);
}

} // namespace

void HeadScene::setup(std::shared_ptr<ofxBulletWorldRigid> w) {
	BaseScene::setup(w);
	head.setup(world);
	bActive = false;
}

void HeadScene::setBeatDetection(BeatDetection* detector) { BaseScene::setBeatDetection(detector); }

void HeadScene::activate() {
	ofVec3f camPos = CameraManager::__instance.getCamera()->getPosition();
	head.manager.setPosition(camPos + ofVec3f(0, -90, 260));
	BaseScene::activate();
}

void HeadScene::deactivate() { BaseScene::deactivate(); }

HeadScene::LightGreys HeadScene::lightGreysAt(float t) {
	const float c = BaseScene::getMotionAmnt(11, t);
	return {static_cast<int>(ofMap(c, -1, 1, 0, 60, true)), static_cast<int>(ofMap(c, -1, 1, 30, 250, true)),
	        static_cast<int>(ofMap(c, -1, 1, 70, 210, true))};
}

HeadBone* HeadScene::bone(int key) {
	auto it = head.bones.find(key);
	return it == head.bones.end() ? nullptr : it->second.get();
}

void HeadScene::setOpenPct(int key, int axis, float pct) {
	if (HeadBone* b = bone(key)) b->setOpenPct(axis, pct);
}

float HeadScene::openPct(int key, int axis) {
	HeadBone* b = bone(key);
	return b ? b->getOpenPct(axis) : 0.f;
}

void HeadScene::update(float dt) {
	CameraManager& rig = CameraManager::__instance;
	if (bActive) rig.setTarget(head.manager.getPosition(), kUp, false);

	const LightGreys g = lightGreysAt(ofGetElapsedTimef());
	light.setAmbientColor(grey(g.ambient));
	light.setDiffuseColor(grey(g.diffuse));
	light.setSpecularColor(grey(g.specular));

	// The openings close again between beats; the sway axes (2) keep what the beats gave them.
	const float frameDt = ofAppFrameState::deltaTime;
	for (int key : {Head::LID_TOP_R, Head::LID_BOTTOM_R, Head::LID_TOP_L, Head::LID_BOTTOM_L, Head::JAW}) {
		setOpenPct(key, kAxisY, ofClamp(openPct(key, kAxisY) - frameDt * 0.05f * 60.f, 0, 1));
	}
	setOpenPct(Head::NECK, kAxisY, ofClamp(openPct(Head::NECK, kAxisY) - frameDt * 0.095f * 60.f, 0, 1));

	for (int key : {Head::JAW, Head::LID_TOP_R, Head::LID_TOP_L}) {
		head.addTimeOffsetToBone(frameDt * 0.01f * 60.f, key);
	}
	// Each lower lid follows its upper lid exactly.
	if (HeadBone* top = bone(Head::LID_TOP_R)) {
		if (HeadBone* bottom = bone(Head::LID_BOTTOM_R)) bottom->timeOffset = top->timeOffset;
	}
	if (HeadBone* top = bone(Head::LID_TOP_L)) {
		if (HeadBone* bottom = bone(Head::LID_BOTTOM_L)) bottom->timeOffset = top->timeOffset;
	}

	light.setPosition(rig.getCamera()->getPosition());

	head.update(dt);
	head.lateUpdate(dt);

	head.beatLevel = ofClamp(head.beatLevel - dt * 60.f / 15.f, 0, 1);
}

void HeadScene::draw() {
	if (!bActive) return;
	ofGLPassScope pass("head");
	CameraManager& rig = CameraManager::__instance;
	rig.begin();
	ofEnableDepthTest();
	ofSetColor(255, 255, 255);
	ofEnableLighting();
	light.enable();
	ofSetColor(255, 255, 255);
	head.draw();
	light.disable();
	ofDisableLighting();
	head.drawNoLighting();
	ofDisableDepthTest();
	rig.end();
}

void HeadScene::draw2D() { head.brain.draw2d(); }

void HeadScene::beatEvent(BeatCode code, BinRect const* band) {
	if (isBandBeat(code)) {
		const float dt = ofAppFrameState::deltaTime;
		const float e = beatDetection ? ofMap(beatDetection->getAvgBinEnergy(), 0.3f, 0.7f, 0.2f, 1.f, true) : 0.2f;
		// A band beat without its band counts as a silent one.
		const float pulse = band ? band->pulse : 0.f;
		const float a = pulse * (dt * 1.25f) * 60.f;

		setOpenPct(Head::JAW, kAxisY, ofClamp(openPct(Head::JAW, kAxisY) + a, 0, 1));
		setOpenPct(Head::JAW, kAxisZ, ofClamp(openPct(Head::JAW, kAxisZ) + a, 0, 1));

		const float right = ofClamp(openPct(Head::LID_TOP_R, kAxisY) + a, 0, 1);
		setOpenPct(Head::LID_TOP_R, kAxisY, right);
		setOpenPct(Head::LID_BOTTOM_R, kAxisY, right);
		const float left = ofClamp(openPct(Head::LID_TOP_L, kAxisY) + a, 0, 1);
		setOpenPct(Head::LID_TOP_L, kAxisY, left);
		setOpenPct(Head::LID_BOTTOM_L, kAxisY, left);

		head.addTimeOffsetToBone(1.5f * a, Head::NECK);
		setOpenPct(Head::NECK, kAxisY, ofClamp(openPct(Head::NECK, kAxisY) + a, 0, 1));
		if (HeadBone* neck = bone(Head::NECK)) {
			neck->setOpenPct(kAxisZ, std::cos(neck->timeOffset * 1.75f) * 0.5f + 0.5f);
		}

		// Clamped by the next update, after its decay.
		head.beatLevel += dt * (e * 0.4f) * 60.f;
	}
	head.brain.beatEvent(code, band);
}

void HeadScene::songEvent(SongEvent& event) {
	const std::string& label = event.label;
	if (label == "popEye") head.popOutEye();
	if (label == "break_apart") head.breakApart(head.getBreakCount(event.amount));
	if (label == "head_enable_line_mesh") head.bLineMeshEnabled = true;
	if (label == "brain_node_length") {
		// A length that is not a number would stay in the brain's easing for good.
		if (std::isfinite(event.amount)) {
			head.brain.nodeLengthTarget = event.amount;
		} else {
			ProgramLog() << "HeadScene :: songEvent : brain_node_length is not a number, keeping "
			             << head.brain.nodeLengthTarget;
		}
	}
	if (label == "brain_node_activate") head.brain.activate();
	if (label == "brain_emberlit_activate") head.brain.activateEmberlit();
	if (label == "brain_buttons_activate") head.brain.activateButtons();
	switchBones(event);
}

void HeadScene::switchBones(const SongEvent& event) {
	const std::string& label = event.label;
	const bool hasEnable = ofIsStringInString(label, "bone_enable_");
	const bool hasDisable = ofIsStringInString(label, "bone_disable_");
	const bool enable = hasEnable && !hasDisable;

	std::string group = label;
	if (hasEnable) ofStringReplace(group, "bone_enable_", "");
	if (hasDisable) ofStringReplace(group, "bone_disable_", "");

	const std::vector<int> keys = bonesOfGroup(group);
	if (keys.empty()) return;
	const int axis = axisFromLabel(event.label2);
	const bool rescale = std::isfinite(event.amount);
	if (!rescale) {
		ProgramLog() << "HeadScene :: songEvent : " << label
		             << " has an amount that is not a number, keeping the angles";
	}
	for (int key : keys) {
		HeadBone* b = bone(key);
		if (!b) continue;
		b->axes[axis].bEnabled = enable;
		if (rescale) setMinMaxAnglesFromZero(key, axis, event.amount);
	}
}

void HeadScene::setMinMaxAnglesFromZero(int key, int axis, float factor) {
	if (HeadBone* b = bone(key)) {
		b->setMinMaxAngles(axis, b->getAbsOpenAngle(axis) * factor, b->getAbsCloseAngle(axis) * factor);
	}
}
