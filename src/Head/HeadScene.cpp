/*
 * Drives the rigged head from the beat analyser and the song timeline. update decays bone
 * openings, advances bone time offsets, flickers the light and steps the head. beatEvent opens the
 * jaw, lids and neck by the band's pulse and feeds the brain. songEvent maps labels to head
 * actions and bone axis switches. Bones are reached through a lookup that may miss, and a missing
 * bone turns reads into 0 and writes into nothing.
 */
#include "HeadScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BeatDetection.h"
#include "BinRect.h"
#include "CameraManager.h"
#include "SongEvent.h"
#include "ofAppFrameState.h"
#include "ofGLFrameProfile.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"

namespace {

const ofVec3f kUp(0, 1, 0);

// The axis a bone event names in its second label; any other text is y, the open-and-close axis.
BoneAxis axisFromLabel(const std::string& label2) {
	if (label2 == "axis_x") return BoneAxis::X;
	if (label2 == "axis_y") return BoneAxis::Y;
	if (label2 == "axis_z") return BoneAxis::Z;
	return BoneAxis::Y;
}

// An unknown group gives no bones, so switchBones stops there.
std::vector<HeadBoneKey> bonesOfGroup(const std::string& group) {
	if (group == "left_eye") return {HeadBoneKey::LidTopL, HeadBoneKey::LidBottomL};
	if (group == "right_eye") return {HeadBoneKey::LidTopR, HeadBoneKey::LidBottomR};
	if (group == "jaw") return {HeadBoneKey::Jaw};
	if (group == "neck") return {HeadBoneKey::Neck};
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

// Places the head 90 below the camera and 260 along z from it.
void HeadScene::activate() {
	ofVec3f camPos = CameraManager::__instance.getCamera()->getPosition();
	head.manager.setPosition(camPos + ofVec3f(0, -90, 260));
	BaseScene::activate();
}

void HeadScene::deactivate() { BaseScene::deactivate(); }

// For a curve value of 0: ambient 30, diffuse 140, specular 140.
HeadScene::LightGreys HeadScene::lightGreysAt(float t) {
	const float c = BaseScene::getMotionAmnt(MotionCurve::CosTanFlicker, t);
	return {static_cast<int>(ofMap(c, -1, 1, 0, 60, true)), static_cast<int>(ofMap(c, -1, 1, 30, 250, true)),
	        static_cast<int>(ofMap(c, -1, 1, 70, 210, true))};
}

HeadBone* HeadScene::bone(HeadBoneKey key) {
	auto it = head.bones.find(key);
	return it == head.bones.end() ? nullptr : it->second.get();
}

void HeadScene::setOpenPct(HeadBoneKey key, BoneAxis axis, float pct) {
	if (HeadBone* b = bone(key)) b->setOpenPct(axis, pct);
}

float HeadScene::openPct(HeadBoneKey key, BoneAxis axis) {
	HeadBone* b = bone(key);
	return b ? b->getOpenPct(axis) : 0.f;
}

void HeadScene::update(float dt) {
	CameraManager& rig = CameraManager::__instance;
	// The camera follows the head only while active, but the head still updates.
	if (bActive) rig.setTarget(head.manager.getPosition(), kUp, false);

	const LightGreys g = lightGreysAt(ofGetElapsedTimef());
	light.setAmbientColor(grey(g.ambient));
	light.setDiffuseColor(grey(g.diffuse));
	light.setSpecularColor(grey(g.specular));

	// The openings close again between beats; the sway axes (z) keep what the beats gave them.
	const float frameDt = ofAppFrameState::deltaTime;
	for (HeadBoneKey key : {HeadBoneKey::LidTopR, HeadBoneKey::LidBottomR, HeadBoneKey::LidTopL,
	                        HeadBoneKey::LidBottomL, HeadBoneKey::Jaw}) {
		// Closes 3 per second, so a fully open lid or jaw shuts in a third of a second; the neck
		// below closes at 5.7.
		setOpenPct(key, BoneAxis::Y, ofClamp(openPct(key, BoneAxis::Y) - frameDt * 0.05f * 60.f, 0, 1));
	}
	setOpenPct(HeadBoneKey::Neck, BoneAxis::Y,
	           ofClamp(openPct(HeadBoneKey::Neck, BoneAxis::Y) - frameDt * 0.095f * 60.f, 0, 1));

	for (HeadBoneKey key : {HeadBoneKey::Jaw, HeadBoneKey::LidTopR, HeadBoneKey::LidTopL}) {
		// Advances 0.6 per second.
		head.addTimeOffsetToBone(frameDt * 0.01f * 60.f, key);
	}
	// Each lower lid follows its upper lid exactly.
	if (HeadBone* top = bone(HeadBoneKey::LidTopR)) {
		// Copied after the upper lid has advanced, so both share the same time offset.
		if (HeadBone* bottom = bone(HeadBoneKey::LidBottomR)) bottom->timeOffset = top->timeOffset;
	}
	if (HeadBone* top = bone(HeadBoneKey::LidTopL)) {
		if (HeadBone* bottom = bone(HeadBoneKey::LidBottomL)) bottom->timeOffset = top->timeOffset;
	}

	light.setPosition(rig.getCamera()->getPosition());

	head.update(dt);
	head.lateUpdate(dt);

	// Loses 4 per second.
	head.beatLevel = ofClamp(head.beatLevel - dt * 60.f / 15.f, 0, 1);
}

void HeadScene::draw() {
	if (!bActive) return;
	ofGLPassScope pass("head");
	CameraManager& rig = CameraManager::__instance;
	rig.begin();
	ofEnableDepthTest();
	ofSetColor(255, 255, 255);
	// Lit geometry first, then the unlit parts, both under the same depth test.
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
		// An average energy of 0.5 gives e 0.6.
		const float e = beatDetection ? ofMap(beatDetection->getAvgBinEnergy(), 0.3f, 0.7f, 0.2f, 1.f, true) : 0.2f;
		// A band beat without its band counts as a silent one.
		const float pulse = band ? band->pulse : 0.f;
		// a is 1.25 × pulse per frame at any frame rate: pulse 1 fully opens the jaw in one beat.
		const float a = pulse * (dt * 1.25f) * 60.f;

		setOpenPct(HeadBoneKey::Jaw, BoneAxis::Y, ofClamp(openPct(HeadBoneKey::Jaw, BoneAxis::Y) + a, 0, 1));
		setOpenPct(HeadBoneKey::Jaw, BoneAxis::Z, ofClamp(openPct(HeadBoneKey::Jaw, BoneAxis::Z) + a, 0, 1));

		const float right = ofClamp(openPct(HeadBoneKey::LidTopR, BoneAxis::Y) + a, 0, 1);
		setOpenPct(HeadBoneKey::LidTopR, BoneAxis::Y, right);
		setOpenPct(HeadBoneKey::LidBottomR, BoneAxis::Y, right);
		const float left = ofClamp(openPct(HeadBoneKey::LidTopL, BoneAxis::Y) + a, 0, 1);
		setOpenPct(HeadBoneKey::LidTopL, BoneAxis::Y, left);
		setOpenPct(HeadBoneKey::LidBottomL, BoneAxis::Y, left);

		head.addTimeOffsetToBone(1.5f * a, HeadBoneKey::Neck);
		setOpenPct(HeadBoneKey::Neck, BoneAxis::Y, ofClamp(openPct(HeadBoneKey::Neck, BoneAxis::Y) + a, 0, 1));
		if (HeadBone* neck = bone(HeadBoneKey::Neck)) {
			// The neck's sway axis follows the cosine of its advanced offset, mapped to 0..1.
			neck->setOpenPct(BoneAxis::Z, std::cos(neck->timeOffset * 1.75f) * 0.5f + 0.5f);
		}

		// Clamped by the next update, after its decay.
		head.beatLevel += dt * (e * 0.4f) * 60.f;
	}
	head.brain.beatEvent(code, band);
}

void HeadScene::songEvent(SongEvent& event) {
	const std::string& label = event.label;
	// Each label is tested on its own, and every event also goes through switchBones, which
	// ignores labels that name no bone group.
	if (label == "popEye") head.popOutEye();
	if (label == "break_apart") head.breakApart(head.getBreakCount(event.amount));
	if (label == "head_enable_line_mesh") head.bLineMeshEnabled = true;
	if (label == "brain_node_length") {
		// A length that is not a number would stay in the brain's easing for good: keep the last.
		if (std::isfinite(event.amount)) head.brain.nodeLengthTarget = event.amount;
	}
	if (label == "brain_node_activate") head.brain.activate();
	if (label == "brain_emberlit_activate") head.brain.activateEmberlit();
	if (label == "brain_buttons_activate") head.brain.activateButtons();
	switchBones(event);
}

void HeadScene::switchBones(const SongEvent& event) {
	const std::string& label = event.label;
	// "bone_enable_jaw" gives group "jaw" and enables it; a label carrying both prefixes disables.
	const bool hasEnable = ofIsStringInString(label, "bone_enable_");
	const bool hasDisable = ofIsStringInString(label, "bone_disable_");
	const bool enable = hasEnable && !hasDisable;

	std::string group = label;
	if (hasEnable) ofStringReplace(group, "bone_enable_", "");
	if (hasDisable) ofStringReplace(group, "bone_disable_", "");

	const std::vector<HeadBoneKey> keys = bonesOfGroup(group);
	if (keys.empty()) return;
	const BoneAxis axis = axisFromLabel(event.label2);
	// Angles that are not numbers would stay in the bone for good: keep the last ones.
	const bool rescale = std::isfinite(event.amount);
	for (HeadBoneKey key : keys) {
		HeadBone* b = bone(key);
		if (!b) continue;
		b->axis(axis).bEnabled = enable;
		// A non-finite amount still switches the axis but leaves its angles.
		if (rescale) setMinMaxAnglesFromZero(key, axis, event.amount);
	}
}

void HeadScene::setMinMaxAnglesFromZero(HeadBoneKey key, BoneAxis axis, float factor) {
	if (HeadBone* b = bone(key)) {
		// An open angle of 40 and a close angle of 10 with factor 0.5 become 20 and 5.
		b->setMinMaxAngles(axis, b->getAbsOpenAngle(axis) * factor, b->getAbsCloseAngle(axis) * factor);
	}
}
