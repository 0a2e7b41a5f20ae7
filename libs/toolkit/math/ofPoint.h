#pragma once

#include "ofVec3f.h"
