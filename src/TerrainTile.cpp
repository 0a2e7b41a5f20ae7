#include "TerrainTile.h"

void TerrainTile::makeFaces() {
	static const int kFaceCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};
	for (int f = 0; f < 2; ++f) {
		for (int k = 0; k < 3; ++k) {
			faces[f].setVertex(k, corners[kFaceCorners[f][k]]);
		}
		// Filled now so that copies carry the normal and the ground query never recomputes it.
		faces[f].getFaceNormal();
	}
}
