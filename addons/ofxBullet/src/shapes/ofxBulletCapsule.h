#pragma once

#include <memory>

#include "BulletCollision/CollisionShapes/btShapeHull.h"
#include "ofMesh.h"
#include "ofxBulletBaseShape.h"

// A capsule along y; height is the distance between the hemisphere centres.
class ofxBulletCapsule final : public ofxBulletBaseShape {
public:
	ofxBulletCapsule();
	~ofxBulletCapsule();

	void create(btDiscreteDynamicsWorld* world, ofVec3f location, float mass, float radius, float height);
	void create(btDiscreteDynamicsWorld* world, btTransform& transform, float mass, float radius, float height);
	using ofxBulletBaseShape::create;

	void removeShape() override;
	// Draws the shape's convex hull, built on the first draw.
	void draw() override;

	int type;
	std::unique_ptr<btShapeHull> hull;
	ofMesh hullMesh;
};
