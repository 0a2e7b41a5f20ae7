/*
 * Builds one large spark, opaque white with a random colour fade speed.
 */
#include "SparkSphere.h"

#include "ofMath.h"

SparkSphere::SparkSphere() : colorLerpSpeed(ofRandom(0.1f, 0.2f)), color(255, 255, 255, 255) {}
