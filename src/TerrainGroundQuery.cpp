/*
 * Finds where a vertical line through pos meets the terrain. The first tile whose half-open xz
 * footprint holds the position is split into its two triangles. Barycentric weights from the first
 * triangle that contains the point blend its corner heights and texture coordinates. The tile's
 * cached face normal, negated, gives the normal. If no tile takes the position, only point and
 * normal get their defaults.
 */
#include "TerrainGroundQuery.h"

void TerrainGroundQuery::pointOnGround(const std::vector<TerrainTile>& tiles, int tileWidth, int tileDepth, ofVec3f pos,
                                       ofVec3f& point, ofVec3f& normal, ofVec2f& tcoord) {
	point = pos;
	normal.set(0, 1, 0);
	const float qx = pos.x;
	const float qz = pos.z;
	for (const TerrainTile& tile : tiles) {
		if (qx < tile.pos.x || qx >= tile.pos.x + tileWidth || qz < tile.pos.z || qz >= tile.pos.z + tileDepth) {
			continue;
		}
		static const int kFaceCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};
		for (int f = 0; f < 2; ++f) {
			const ofVec3f& A = tile.corners[kFaceCorners[f][0]];
			const ofVec3f& B = tile.corners[kFaceCorners[f][1]];
			const ofVec3f& C = tile.corners[kFaceCorners[f][2]];
			// Twice the signed xz area, halved. Each weight below divides by this same signed
			// value, so the weights come out non-negative inside the triangle for either winding.
			float area = ((B.z - C.z) * (A.x - C.x) - (A.z - C.z) * (B.x - C.x)) * 0.5f;
			// Collinear corners in xz would divide by zero.
			if (area == 0) continue;
			float wA = ((B.x - qx) * (C.z - qz) - (B.z - qz) * (C.x - qx)) * 0.5f / area;
			if (wA < 0) continue;
			float wB = ((C.x - qx) * (A.z - qz) - (C.z - qz) * (A.x - qx)) * 0.5f / area;
			if (wB < 0) continue;
			float wC = ((A.x - qx) * (B.z - qz) - (A.z - qz) * (B.x - qx)) * 0.5f / area;
			if (wC < 0) continue;

			// At the tile centre the position lies on the c0–c2 diagonal, so face 0 takes it with
			// wB = 0 and wA = wC = 0.5: the height is the mean of c0 and c2.
			point = A * wA + B * wB + C * wC;
			const ofVec2f& tA = tile.tcoords[kFaceCorners[f][0]];
			const ofVec2f& tB = tile.tcoords[kFaceCorners[f][1]];
			const ofVec2f& tC = tile.tcoords[kFaceCorners[f][2]];
			tcoord = tA * wA + tB * wB + tC * wC;
			normal = -tile.faces[f].getFaceNormal();
			return;
		}
	}
}
