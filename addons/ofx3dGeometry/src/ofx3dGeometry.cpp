/*
 * Builds a tube mesh around a polyline. At each point it takes the tangent to the next point (the
 * last point uses the backward tangent) and a start direction perpendicular to both that tangent
 * and up. It turns that direction about the tangent in equal steps, laying resolution + 1 vertices
 * at that point's radius. A second pass zips each ring to the next into one triangle strip.
 */
#include "ofx3dGeometry.h"

#include <cmath>

namespace ofx3dGeometry {

ofMesh tube(std::vector<ofVec3f>& points, int resolution, std::vector<float> radii, ofVec3f up, bool addNormals) {
	ofMesh mesh;
	mesh.setMode(OF_PRIMITIVE_TRIANGLE_STRIP);
	const size_t n = points.size();
	// Fewer than two points or a negative resolution return the empty strip mesh.
	if (n < 2 || resolution < 0) return mesh;

	const bool oneRadius = radii.size() <= 1;
	// No radii gives 10 for every ring and one radius is used for all rings. With more, the list
	// is padded with 0 to one per point, e.g. 3 radii on 5 points leave points 3 and 4 at radius
	// 0.
	const float radius = radii.empty() ? 10.f : (oneRadius ? radii[0] : 0.f);
	if (!oneRadius) radii.resize(n, 0.f);

	// The extra vertex lands back on the first after a full turn, e.g. resolution 8 gives 9
	// vertices at 0°, 45°, …, 360°.
	const size_t ring = (size_t)resolution + 1;
	std::vector<ofVec3f>& verts = mesh.getVertices();
	std::vector<ofVec3f>& norms = mesh.getNormals();
	std::vector<ofIndexType>& inds = mesh.getIndices();
	verts.reserve(n * ring);
	if (addNormals) norms.reserve(n * ring);
	// Two indices per ring vertex for each of the n - 1 segments, as the loop at the end pushes
	// them.
	inds.reserve((n - 1) * ring * 2);

	// A ring of resolution 0 is its one start vertex and never turns.
	const double a = resolution > 0 ? 2.0 * M_PI / resolution : 0.0;
	// The step angle is the same for every ring; only the rotation axis changes per point.
	const double c = std::cos(a), s = std::sin(a), ic = 1.0 - c;
	for (size_t i = 0; i < n; ++i) {
		const ofVec3f t = i + 1 < n ? points[i + 1] - points[i] : points[n - 2] - points[n - 1];
		// When the tangent is parallel to up or zero, the cross product is zero and every vertex
		// of that ring sits on the point itself.
		ofVec3f m = t.getCrossed(up);
		if (m.length() > 0) m.normalize();
		ofVec3f k = t;
		if (k.length() > 0) k.normalize();
		const float r = oneRadius ? radius : radii[i];
		// Rodrigues: the right-handed rotation by a about k.
		const double x = k.x, y = k.y, z = k.z;
		const double r00 = c + x * x * ic, r01 = x * y * ic - z * s, r02 = x * z * ic + y * s;
		const double r10 = y * x * ic + z * s, r11 = c + y * y * ic, r12 = y * z * ic - x * s;
		const double r20 = z * x * ic - y * s, r21 = z * y * ic + x * s, r22 = c + z * z * ic;
		for (size_t j = 0; j < ring; ++j) {
			verts.push_back(points[i] + m * r);
			if (addNormals) norms.push_back(m);
			// Each pass turns m by a about k, so the j-th vertex has turned j·a. Turning keeps m
			// perpendicular to the tangent, and the normal pushed is that radial direction.
			m.set((float)(r00 * m.x + r01 * m.y + r02 * m.z), (float)(r10 * m.x + r11 * m.y + r12 * m.z),
			      (float)(r20 * m.x + r21 * m.y + r22 * m.z));
		}
	}
	for (size_t i = 0; i + 1 < n; ++i) {
		for (size_t j = 0; j < ring; ++j) {
			// Indices alternate between ring i and ring i + 1. Because all segments share one
			// strip, the last pair of one segment and the first pair of the next also form joining
			// triangles.
			inds.push_back((ofIndexType)(i * ring + j));
			inds.push_back((ofIndexType)((i + 1) * ring + j));
		}
	}
	return mesh;
}

} // namespace ofx3dGeometry
