/*
 * A new spark starts opaque white; the emitter recolours it on each update.
 */
#include "Spark.h"

Spark::Spark() : color(255, 255, 255, 255) {}
