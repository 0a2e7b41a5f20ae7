#pragma once
// One Bullet collision shape paired with one rigid body and its motion state: creation, adding to
// and removing from the world, material defaults, pose accessors, user data and the drawing
// transform.
//
// The destructor is not virtual: owners destroy every wrapper through its own type, and each
// wrapper's destructor releases its own resources.

#include <memory>

#include "btBulletDynamicsCommon.h"
#include "ofVec3f.h"
#include "ofxBulletDynamicsWorld.h"

class ofxBulletBaseShape {
public:
	ofxBulletBaseShape();
	ofxBulletBaseShape(const ofxBulletBaseShape&) = delete;
	ofxBulletBaseShape& operator=(const ofxBulletBaseShape&) = delete;

	// Builds motion state and body; does not add the body to the world.
	virtual void create(btDiscreteDynamicsWorld* world, btCollisionShape* shape, btTransform& transform, float mass);
	// Puts the body into the world; a world without room for it leaves it out, and bAdded stays
	// false. The first refusal of each fill says so in one line.
	virtual void add();
	// Takes the body out of the world and frees body, user marker and shape.
	virtual void remove();
	virtual void removeShape();
	virtual void removeRigidBody();
	virtual void* getData() const;
	virtual void setData(void* data);
	virtual void draw();
	virtual void transformGL();
	virtual void restoreTramsformGL();

	btRigidBody* getRigidBody();
	void createInternalUserData();
	// The interpolated drawing pose.
	ofVec3f getPosition() const;
	ofVec3f getRotationAxis() const;
	// Radians.
	float getRotationAngle() const;
	void setActivationState(int state);
	void setDamping(float linear, float angular);
	void enableKinematic();
	// Adds to the accumulated force only; the body is not woken.
	void applyCentralForce(const ofVec3f& force);

	btDiscreteDynamicsWorld* world = nullptr;
	btCollisionShape* shape = nullptr;
	btRigidBody* body = nullptr;
	float mass = 0;
	void* userData = nullptr;
	bool bCreated = false;
	bool bAdded = false;
	bool bOwnsShape = true;
	bool bOwnsUserData = true;

protected:
	~ofxBulletBaseShape();

	// Checks that create() has run; logs "<className> :: draw : ..." otherwise.
	bool checkDrawable(const char* className) const;

private:
	void releaseUserData();
	void detachConstraints();

	std::unique_ptr<char> marker;
	ofxBulletDynamicsWorld::Watch worldWatch;
};
