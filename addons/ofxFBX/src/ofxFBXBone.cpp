#include "ofxFBXBone.h"

#include "of3dGraphics.h"
#include "ofGraphics.h"
#include "ofxFBXSkinning.h"

namespace {

// The node's global transform as the reader evaluates it, built from local transforms where the
// chain takes each parent as a plain product (what exporters write): a root bone is evaluated
// every frame for every player, and this way costs no heap walk of the tree.
fbx::AMatrix globalTransform(const fbx::Node& node, fbx::Time time) {
	if (!node.parent || node.parent->isSceneRoot()) return node.evaluateLocalTransform(time);
	if (node.transform.inheritType != fbx::InheritType::RSrs) return node.evaluateGlobalTransform(time);
	return globalTransform(*node.parent, time) * node.evaluateLocalTransform(time);
}

} // namespace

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
		setTransformMatrix(toOf(globalTransform(*fbxNode, time)));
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
