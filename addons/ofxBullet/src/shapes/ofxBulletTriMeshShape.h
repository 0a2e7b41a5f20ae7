#pragma once

#include <memory>
#include <vector>

#include "ofMesh.h"
#include "ofxBulletBaseShape.h"

// A bounding-volume-tree triangle mesh over its own copy of a mesh's vertices and indices.
class ofxBulletTriMeshShape final : public ofxBulletBaseShape {
public:
	ofxBulletTriMeshShape();
	~ofxBulletTriMeshShape();

	void create(btDiscreteDynamicsWorld* world, ofMesh& mesh, ofVec3f location, float mass, ofVec3f aabbMin,
	            ofVec3f aabbMax);
	// The bounds are used only when both have a length above 0; otherwise they come from the mesh.
	void create(btDiscreteDynamicsWorld* world, ofMesh& mesh, btTransform& transform, float mass, ofVec3f aabbMin,
	            ofVec3f aabbMax);
	using ofxBulletBaseShape::create;

	void removeShape() override;

	int type;
	btAlignedObjectArray<btVector3> vertices;
	std::vector<int> indices;
	std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
	int numVertices = 0;
	int numIndices = 0;
};
