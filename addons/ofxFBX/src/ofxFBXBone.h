#pragma once

#include <string>

#include "fbx/AMatrix.h"
#include "fbx/Node.h"
#include "fbx/Pose.h"
#include "fbx/Time.h"
#include "ofQuaternion.h"
#include "ofVec3f.h"
#include "ofxFBXNode.h"

// A skeleton node of the file as an ofNode. The scene owns the source bones; players pose copies
// of them (copies keep the source bone's parent) and write the copies back before skinning.
class ofxFBXBone : public ofxFBXNode {
public:
	// Placed at the node's unanimated global matrix.
	void setup(const fbx::Node* node);
	// The node's transform at a time: local below a parent bone, global for a root. Does nothing
	// while animation is off.
	void update(fbx::Time time, const fbx::Pose* pose);
	void updateFbxTransform();
	void cacheStartTransforms();

	// Axes inside the bone's transform and a yellow line from its parent.
	using ofxFBXNode::draw;
	void draw(float axisLength);

	void enableAnimation() { bAnimationEnabled = true; }
	void disableAnimation() { bAnimationEnabled = false; }
	bool isAnimationEnabled() const { return bAnimationEnabled; }
	void enableExternalControl() { bExternalControl = true; }
	void disableExternalControl() { bExternalControl = false; }
	bool isExternalControlEnabled() const { return bExternalControl; }

	// The local transform of another node with the same parent, exactly (no matrix decomposition).
	void copyLocalFrom(const ofNode& other);

	const fbx::Node* fbxNode = nullptr;
	fbx::AMatrix fbxTransform;
	std::string parentBoneName;
	bool bIsSetup = false;
	ofQuaternion origOrientation;
	ofVec3f origPosition;
	bool bExternalControl = false;
	bool bAnimationEnabled = true;

protected:
	void onPositionChanged() override {}
	void onOrientationChanged() override {}
	void onScaleChanged() override {}
};
