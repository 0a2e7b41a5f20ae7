/*
 * Computes the face normal lazily on first request and marks it stale again whenever a corner
 * vertex is replaced.
 */
#include "ofMeshFace.h"

const ofVec3f& ofMeshFace::getFaceNormal() const {
	if (bFaceNormalDirty) {
		faceNormal = (vertices[1] - vertices[0]).getCrossed(vertices[2] - vertices[0]).getNormalized();
		bFaceNormalDirty = false;
	}
	return faceNormal;
}

void ofMeshFace::setVertex(int index, const ofVec3f& v) {
	vertices[index] = v;
	bFaceNormalDirty = true;
}
