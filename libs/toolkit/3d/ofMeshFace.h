/*
 * Holds one triangle as three corners, each with a fixed slot for a normal, colour and texture
 * coordinate. The has-flags record only whether those slots carry data; the per-corner setters
 * never change them. Only setVertex marks the cached normal stale.
 */
#pragma once

#include "ofColor.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

// One triangle with optional per-corner normals, colours and texture coordinates.
class ofMeshFace {
public:
	ofMeshFace() = default;

	// normalize((v1 - v0) x (v2 - v0)), cached until a vertex changes.
	const ofVec3f& getFaceNormal() const;

	// index must be 0, 1 or 2; arrays are fixed size and unchecked.
	void setVertex(int index, const ofVec3f& v);
	const ofVec3f& getVertex(int index) const { return vertices[index]; }
	// Does not set bHasNormals; call setHasNormals as well.
	void setNormal(int index, const ofVec3f& n) { normals[index] = n; }
	const ofVec3f& getNormal(int index) const { return normals[index]; }
	void setColor(int index, const ofFloatColor& c) { colors[index] = c; }
	const ofFloatColor& getColor(int index) const { return colors[index]; }
	void setTexCoord(int index, const ofVec2f& t) { texCoords[index] = t; }
	const ofVec2f& getTexCoord(int index) const { return texCoords[index]; }

	void setHasColors(bool b) { bHasColors = b; }
	void setHasNormals(bool b) { bHasNormals = b; }
	void setHasTexcoords(bool b) { bHasTexcoords = b; }
	bool hasColors() const { return bHasColors; }
	bool hasNormals() const { return bHasNormals; }
	bool hasTexcoords() const { return bHasTexcoords; }

private:
	ofVec3f vertices[3];
	ofVec3f normals[3];
	ofFloatColor colors[3];
	ofVec2f texCoords[3];
	mutable ofVec3f faceNormal;
	// Starts true so the first getFaceNormal computes the normal.
	mutable bool bFaceNormalDirty = true;
	bool bHasNormals = false;
	bool bHasColors = false;
	bool bHasTexcoords = false;
};
