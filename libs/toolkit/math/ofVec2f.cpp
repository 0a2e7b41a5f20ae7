/*
 * Converting constructors keep x and y and drop the remaining components.
 */
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofVec4f.h"

ofVec2f::ofVec2f(const ofVec3f& vec) : x(vec.x), y(vec.y) {}
ofVec2f::ofVec2f(const ofVec4f& vec) : x(vec.x), y(vec.y) {}
