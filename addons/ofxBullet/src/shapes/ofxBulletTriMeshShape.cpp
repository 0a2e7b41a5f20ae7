/*
 * Turns a triangle mesh into a Bullet body. The mesh is checked first; its vertices and indices
 * are then copied into buffers this object owns, wrapped in an index-vertex array, and indexed by
 * a bounding-volume tree shape. The shape reads the copies through the array, so both stay alive
 * until removeShape frees the shape and then them.
 */
#include "ofxBulletTriMeshShape.h"

#include "ofLog.h"
#include "ofxBulletConversions.h"

ofxBulletTriMeshShape::ofxBulletTriMeshShape() : type(8) {}

ofxBulletTriMeshShape::~ofxBulletTriMeshShape() { remove(); }

void ofxBulletTriMeshShape::create(btDiscreteDynamicsWorld* world, ofMesh& mesh, ofVec3f location, float mass,
                                   ofVec3f aabbMin, ofVec3f aabbMax) {
	btTransform transform(btQuaternion::getIdentity(), ofxBulletToBt(location));
	create(world, mesh, transform, mass, aabbMin, aabbMax);
}

void ofxBulletTriMeshShape::create(btDiscreteDynamicsWorld* world, ofMesh& mesh, btTransform& transform, float mass,
                                   ofVec3f aabbMin, ofVec3f aabbMax) {
	// All checks run before remove, so a rejected mesh leaves any existing body untouched.
	if (mesh.getMode() != OF_PRIMITIVE_TRIANGLES) {
		ofLogWarning() << " ofxBulletTriMeshShape :: create : mesh must be using triangles, not creating!!\n";
		return;
	}
	if (mesh.getNumIndices() < 3) {
		ofLogWarning() << " ofxBulletTriMeshShape :: create : mesh must have indices, not creating!\n";
		return;
	}
	// Bullet reads the vertices through the indices unchecked.
	for (ofIndexType index : mesh.getIndices()) {
		if (index >= mesh.getNumVertices()) {
			ofLogWarning() << " ofxBulletTriMeshShape :: create : mesh index " << index
			               << " out of range, not creating!\n";
			return;
		}
	}
	if (shape || meshInterface) remove();

	numVertices = static_cast<int>(mesh.getNumVertices());
	numIndices = static_cast<int>(mesh.getNumIndices());
	vertices.resize(numVertices);
	for (int i = 0; i < numVertices; ++i) {
		const ofVec3f& v = mesh.getVertices()[i];
		vertices[i] = btVector3(v.x, v.y, v.z);
		vertices[i].setW(0);
	}
	indices.assign(mesh.getIndices().begin(), mesh.getIndices().end());

	// The triangle count is numIndices / 3 rounded down, so 7 indices give 2 triangles and the
	// last index is unused. Each vertex is read as the first three scalars of a padded btVector3.
	meshInterface.reset(new btTriangleIndexVertexArray(numIndices / 3, indices.data(), 3 * sizeof(int), numVertices,
	                                                   reinterpret_cast<btScalar*>(&vertices[0]), sizeof(btVector3)));

	btBvhTriangleMeshShape* meshShape;
	// Example: aabbMin (-1,-1,-1) with aabbMax (0,0,0) has a zero-length max, so the bounds come
	// from the mesh.
	if (aabbMin.length() > 0 && aabbMax.length() > 0) {
		meshShape = new btBvhTriangleMeshShape(meshInterface.get(), true, ofxBulletToBt(aabbMin),
		                                       ofxBulletToBt(aabbMax), true);
	} else {
		meshShape = new btBvhTriangleMeshShape(meshInterface.get(), true, true);
	}
	ofxBulletBaseShape::create(world, meshShape, transform, mass);
	createInternalUserData();
}

void ofxBulletTriMeshShape::removeShape() {
	// The shape reads the buffers through the mesh interface until it goes; free it first.
	ofxBulletBaseShape::removeShape();
	meshInterface.reset();
	indices.clear();
	vertices.clear();
}
