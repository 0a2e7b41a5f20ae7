#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "fbx/AMatrix.h"
#include "fbx/AnimLayer.h"
#include "fbx/BlendShapeChannel.h"
#include "fbx/Cluster.h"
#include "fbx/DualQuaternion.h"
#include "fbx/Mesh.h"
#include "fbx/Node.h"
#include "fbx/Pose.h"
#include "fbx/Skin.h"
#include "fbx/Time.h"
#include "fbx/Vector4.h"

class ofMesh;
class ofxFBXBone;
class ofxFBXCluster;

// Node placement at a time, from a pose when it holds the node.
fbx::AMatrix GetGlobalPosition(const fbx::Node* node, fbx::Time time, const fbx::Pose* pose = nullptr,
                               const fbx::AMatrix* parentGlobalPosition = nullptr);
fbx::AMatrix GetPoseMatrix(const fbx::Pose* pose, int nodeIndex);
fbx::AMatrix GetLocalPositionForNode(const fbx::Node* node, fbx::Time time, const fbx::Pose* pose,
                                     const fbx::AMatrix* parentGlobalPosition);
fbx::AMatrix GetGeometry(const fbx::Node* node);
fbx::AMatrix& MatrixScale(fbx::AMatrix& m, double s);
fbx::AMatrix& MatrixAddToDiagonal(fbx::AMatrix& m, double v);
fbx::AMatrix& MatrixAdd(fbx::AMatrix& dst, const fbx::AMatrix& src);

// One control point's share of one cluster; `cluster` indexes the cluster transforms.
struct ofxFBXInfluence {
	int cluster = 0;
	double weight = 0.0;
};

// Influences grouped by control point: point i has influences[start[i] .. start[i + 1]), in
// skin order and cluster order, as the deformers meet them.
struct ofxFBXInfluenceTable {
	std::vector<int> start;
	std::vector<ofxFBXInfluence> influences;
	size_t pointCount() const { return start.empty() ? 0 : start.size() - 1; }
};

// The deformation kernels, plain functions over arrays. `transforms` holds one vertex transform
// per cluster; points without influence keep their source position.
void ofxFBXLinearSkin(fbx::LinkMode mode, const ofxFBXInfluenceTable& table, const fbx::AMatrix* transforms,
                      const fbx::Vector4* source, fbx::Vector4* out);
void ofxFBXDualQuaternionSkin(fbx::LinkMode mode, const ofxFBXInfluenceTable& table,
                              const fbx::DualQuaternion* transforms, const fbx::Vector4* source, fbx::Vector4* out);
// out[indices[i]] = dualQuaternion * w[i] + linear * (1 - w[i]) for the listed points; the rest
// take the linear result.
void ofxFBXBlendSkin(const std::vector<int>& indices, const std::vector<double>& blendWeights,
                     const fbx::Vector4* linear, const fbx::Vector4* dualQuaternion, fbx::Vector4* out, size_t count);

// One blend-shape channel's offsets per control point for a weight on the channel's scale
// (0 to 100): the segment of full weights the weight falls in; none at or below 0 or above the
// last full weight. Adds into points; false when the channel does not apply at that weight.
bool ofxFBXAddBlendShapeChannel(const fbx::BlendShapeChannel& channel, double weight, fbx::Vector4* points,
                                size_t count, double* factorOut = nullptr);

// A mesh's deformation: its skin tables built once, the per-frame scratch kept, so that a
// steady frame allocates nothing. Scene meshes own one each; all players share it, one update
// at a time.
class ofxFBXSkinning {
public:
	// controlPointLayout: target vertex i is control point i; otherwise vertex 3p + k is corner k
	// of triangle p.
	void setup(const fbx::Mesh* mesh, bool controlPointLayout);
	// The fast path: clusters with a precomputed ofxFBXCluster and a source bone for their link.
	void bind(const std::vector<std::shared_ptr<ofxFBXCluster>>& clusters,
	          const std::vector<std::shared_ptr<ofxFBXBone>>& bones);

	// Blend shapes on the control points, then the skin, then the positions into target.
	void update(ofMesh* target, fbx::Time time, const fbx::AnimLayer* layer, const fbx::Pose* pose);

	bool hasSkin() const { return !clusters_.empty(); }
	fbx::LinkMode getLinkMode() const { return linkMode_; }
	fbx::SkinningType getSkinningType() const { return skinningType_; }

private:
	struct LinkedCluster {
		const fbx::Cluster* cluster = nullptr;
		const ofxFBXCluster* fast = nullptr;
		const ofxFBXBone* bone = nullptr;
	};

	void computeClusterTransforms(fbx::Time time, const fbx::Pose* pose);

	const fbx::Mesh* mesh_ = nullptr;
	bool controlPointLayout_ = true;
	bool hasShapes_ = false;
	fbx::LinkMode linkMode_ = fbx::LinkMode::Normalize;
	fbx::SkinningType skinningType_ = fbx::SkinningType::Linear;
	size_t clusterCount_ = 0; // over every skin, linked or not
	std::vector<LinkedCluster> clusters_;
	ofxFBXInfluenceTable table_;
	std::vector<int> blendIndices_;
	std::vector<double> blendWeights_;
	std::vector<int> corners_;

	std::vector<fbx::AMatrix> transforms_;
	std::vector<fbx::DualQuaternion> dualQuaternions_;
	std::vector<fbx::Vector4> points_;
	std::vector<fbx::Vector4> linear_;
	std::vector<fbx::Vector4> dual_;
};
