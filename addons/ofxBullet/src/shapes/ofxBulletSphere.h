/*
 * A sphere body wrapper, created from a location without rotation or from a full transform, that
 * reports its radius and draws itself.
 */
#pragma once

#include "ofxBulletBaseShape.h"

class ofxBulletSphere final : public ofxBulletBaseShape {
public:
	ofxBulletSphere();
	~ofxBulletSphere();

	void create(btDiscreteDynamicsWorld* world, ofVec3f location, float mass, float radius);
	void create(btDiscreteDynamicsWorld* world, btTransform& transform, float mass, float radius);
	using ofxBulletBaseShape::create;

	float getRadius() const;
	void draw() override;

	int type;
};
