/*
 * Defines `ofVec4f`'s conversion from `ofVec3f`, with w set to 0.
 */
#include "ofVec4f.h"
#include "ofVec3f.h"

ofVec4f::ofVec4f(const ofVec3f& vec) : x(vec.x), y(vec.y), z(vec.z), w(0) {}
