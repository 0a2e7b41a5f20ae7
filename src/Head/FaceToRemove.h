#pragma once

#include "ofMeshFace.h"

// One face of the head's skin this frame, and whether it has broken off.
struct FaceToRemove {
	ofMeshFace face;
	bool bRemove = false;
};
