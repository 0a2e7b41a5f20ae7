#include "ofxBulletDynamicsWorld.h"

ofxBulletDynamicsWorld::Watch::Watch(btDynamicsWorld* world) {
	if (auto* ours = dynamic_cast<ofxBulletDynamicsWorld*>(world)) {
		life = ours->life;
		watched = true;
	}
}
