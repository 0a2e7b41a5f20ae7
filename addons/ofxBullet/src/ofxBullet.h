#pragma once
// Everything of the physics add-on.
#include "GLDebugDrawer.h"
#include "ofxBulletBox.h"
#include "ofxBulletCapsule.h"
#include "ofxBulletJoint.h"
#include "ofxBulletSphere.h"
#include "ofxBulletTriMeshShape.h"
#include "ofxBulletWorldRigid.h"
