#pragma once

#include "ofxBulletBaseShape.h"

class ofxBulletBox final : public ofxBulletBaseShape {
public:
	ofxBulletBox();
	~ofxBulletBox();

	// Full sizes along x, y and z.
	void create(btDiscreteDynamicsWorld* world, ofVec3f location, float mass, float sizeX, float sizeY, float sizeZ);
	void create(btDiscreteDynamicsWorld* world, btTransform& transform, float mass, float sizeX, float sizeY,
	            float sizeZ);
	using ofxBulletBaseShape::create;

	// The full size including the collision margin: the size given to create.
	ofVec3f getSize() const;
	void draw() override;

	int type;
};
