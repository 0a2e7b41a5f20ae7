#include "ofxFBXBone.h"

#include "of3dGraphics.h"
#include "ofGraphics.h"
#include "ofxFBXSkinning.h"

void ofxFBXBone::setup(const fbx::Node* node) {
	ofxFBXNode::setup(node);
	fbxNode = node;
	setTransformMatrix(toOf(GetGlobalPosition(node, fbx::Time::infinite())));
	bIsSetup = true;
	updateFbxTransform();
}

void ofxFBXBone::update(fbx::Time time, const fbx::Pose* pose) {
	if (!bAnimationEnabled || !fbxNode) return;
	if (getParent()) {
		setTransformMatrix(toOf(GetLocalPositionForNode(fbxNode, time, pose, nullptr)));
	} else {
		setTransformMatrix(toOf(fbxNode->evaluateGlobalTransform(time)));
	}
}

void ofxFBXBone::updateFbxTransform() { fbxTransform = toFbx(getGlobalTransformMatrix()); }

void ofxFBXBone::cacheStartTransforms() {
	origPosition = getPosition();
	origOrientation = getOrientationQuat();
}

void ofxFBXBone::draw(float axisLength) {
	transformGL();
	ofDrawAxis(axisLength);
	restoreTransformGL();
	if (getParent()) {
		ofSetColor(255, 255, 30);
		ofLine(getParent()->getGlobalPosition(), getGlobalPosition());
	}
}

void ofxFBXBone::copyLocalFrom(const ofNode& other) {
	ofNode* keep = getParent();
	ofNode::operator=(other);
	if (keep)
		setParent(*keep);
	else
		clearParent();
}
