#pragma once

#include "fbx/AMatrix.h"
#include "fbx/Cluster.h"
#include "fbx/Mesh.h"

// One linked skin cluster with the matrices that let skinning follow a posed bone with two
// products: vertex transform = preTrans * bone global * postTrans.
class ofxFBXCluster {
public:
	// globalPosition: the mesh node's global matrix at load, without pose.
	void setup(const fbx::AMatrix& globalPosition, const fbx::Mesh* fbxMesh, const fbx::Cluster* cluster);

	fbx::AMatrix linkGlobalAtLoad;
	fbx::AMatrix preTrans;
	fbx::AMatrix postTrans;
	const fbx::Cluster* cluster = nullptr;
	const fbx::Mesh* fbxMesh = nullptr;
	fbx::AMatrix referenceGlobalInit;
	fbx::AMatrix associateGlobalInit;
};
