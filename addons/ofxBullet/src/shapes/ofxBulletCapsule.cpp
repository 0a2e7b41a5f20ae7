/*
 * Builds a capsule body through the base wrapper and draws it as the convex hull of its shape. The
 * hull is computed on the first draw and turned into a flat-shaded triangle mesh, which is kept
 * while its vertex count matches the hull.
 */
#include "ofxBulletCapsule.h"

#include "ofxBulletConversions.h"

ofxBulletCapsule::ofxBulletCapsule() : type(3) {}

ofxBulletCapsule::~ofxBulletCapsule() { remove(); }

void ofxBulletCapsule::create(btDiscreteDynamicsWorld* world, ofVec3f location, float mass, float radius,
                              float height) {
	btTransform transform(btQuaternion::getIdentity(), ofxBulletToBt(location));
	create(world, transform, mass, radius, height);
}

void ofxBulletCapsule::create(btDiscreteDynamicsWorld* world, btTransform& transform, float mass, float radius,
                              float height) {
	if (shape) remove();
	ofxBulletBaseShape::create(world, new btCapsuleShape(radius, height), transform, mass);
	createInternalUserData();
}

void ofxBulletCapsule::removeShape() {
	// The cached hull was built from the shape about to be freed, so a re-created capsule builds a
	// new one on its next draw.
	hull.reset();
	ofxBulletBaseShape::removeShape();
}

void ofxBulletCapsule::draw() {
	if (!checkDrawable("ofxBulletCapsule")) return;
	if (!hull) {
		hull.reset(new btShapeHull(static_cast<const btConvexShape*>(shape)));
		hull->buildHull(shape->getMargin());
	}
	const int numTriangles = hull->numTriangles();
	// Each triangle gets three unshared vertices, so a filled mesh holds numTriangles * 3. The
	// empty mesh of the first draw fails this check and is filled.
	if (hullMesh.getNumVertices() != static_cast<size_t>(numTriangles) * 3) {
		hullMesh.setMode(OF_PRIMITIVE_TRIANGLES);
		hullMesh.clear();
		const unsigned int* index = hull->getIndexPointer();
		const btVector3* vertex = hull->getVertexPointer();
		for (int i = 0; i < numTriangles; ++i) {
			const ofVec3f a = ofxBulletToOf(vertex[index[i * 3]]);
			const ofVec3f b = ofxBulletToOf(vertex[index[i * 3 + 1]]);
			const ofVec3f c = ofxBulletToOf(vertex[index[i * 3 + 2]]);
			const ofVec3f normal = (c - a).getCrossed(b - a).getNormalized();
			hullMesh.addVertex(a);
			hullMesh.addVertex(b);
			hullMesh.addVertex(c);
			hullMesh.addNormal(normal);
			hullMesh.addNormal(normal);
			hullMesh.addNormal(normal);
		}
		hullMesh.setupIndicesAuto();
	}
	transformGL();
	if (hullMesh.getNumVertices() >= 3) hullMesh.draw();
	restoreTramsformGL();
}
