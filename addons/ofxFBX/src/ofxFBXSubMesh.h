#pragma once

// One material's slice of a model mesh's index buffer.
struct ofxFBXSubMesh {
	int triangleCount = 0; // fill counter while the index buffer is built
	int indexOffset = 0;   // first index of the slice
	int indexCount = 0;    // indices drawn for the slice
};
