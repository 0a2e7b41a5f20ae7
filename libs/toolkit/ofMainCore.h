#pragma once
// Core tier: math, colours, rectangles, strings, time, logging, files.
#include "ofConstants.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"

#include "ofMath.h"
#include "ofMatrix4x4.h"
#include "ofPoint.h"
#include "ofQuaternion.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofVec4f.h"
#include "ofVectorMath.h"

#include "ofColor.h"
#include "ofRectangle.h"
