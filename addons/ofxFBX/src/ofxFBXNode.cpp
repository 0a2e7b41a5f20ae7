/*
 * Copies 4x4 matrices entry by entry between the file's type and openFrameworks' type, and names a
 * node after a file node.
 */
#include "ofxFBXNode.h"

ofMatrix4x4 toOf(const fbx::AMatrix& m) {
	ofMatrix4x4 out;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) out(r, c) = static_cast<float>(m.at(r, c));
	return out;
}

fbx::AMatrix toFbx(const ofMatrix4x4& m) {
	fbx::AMatrix out;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) out.at(r, c) = m(r, c);
	return out;
}

void ofxFBXNode::setup(const fbx::Node* node) {
	if (node) name = node->nameOnly();
}
