/*
 * Accumulates forces; damping 0.5 on velocity (2,0,0) with no force gives acceleration (-1,0,0).
 */
#include "ofxParticle3D.h"

void ofxParticle3D::addForce(const ofVec3f& force) { acceleration += force; }

void ofxParticle3D::addDamping(float damping) { acceleration = (acceleration - velocity) * damping; }
