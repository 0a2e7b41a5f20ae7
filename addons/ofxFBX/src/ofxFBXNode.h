#pragma once

#include <string>

#include "fbx/AMatrix.h"
#include "fbx/Node.h"
#include "ofNode.h"

// Row for row, no transposition: both keep the translation in row 3.
ofMatrix4x4 toOf(const fbx::AMatrix& m);
fbx::AMatrix toFbx(const ofMatrix4x4& m);

// An ofNode named after a file node. Draws nothing of its own.
class ofxFBXNode : public ofNode {
public:
	~ofxFBXNode() override = default;

	// The node's name without its namespace.
	void setup(const fbx::Node* node);
	std::string getName() const { return name; }

	void customDraw() override {}

	std::string name;

protected:
	void onPositionChanged() override {}
	void onOrientationChanged() override {}
	void onScaleChanged() override {}
};
