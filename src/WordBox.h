#pragma once

#include <memory>

#include "ofxBulletBox.h"

// One box of a lyric word; dropping it takes the body out of the world.
class WordBox {
public:
	std::shared_ptr<ofxBulletBox> box;
	bool bRemove = false;
};
