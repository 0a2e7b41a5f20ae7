#pragma once

#include <vector>

#include "ofMesh.h"
#include "ofVec3f.h"

namespace ofx3dGeometry {

// A tube around a polyline: one ring of resolution + 1 vertices per point (the last closes the
// ring on its first), all joined by one triangle strip. Radii: none gives 10 for every ring, one
// value is used for every ring, more are taken per point (missing ones are 0). The last ring is
// built from the backward tangent, so it starts on the opposite side and turns the other way.
// Fewer than two points or a resolution below 1 give an empty triangle-strip mesh.
ofMesh tube(std::vector<ofVec3f>& points, int resolution, std::vector<float> radii, ofVec3f up, bool addNormals);

} // namespace ofx3dGeometry
