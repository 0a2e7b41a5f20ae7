#include "ofxFBXSkinning.h"

#include "ofConsoleLine.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "fbx/AnimCurve.h"
#include "fbx/BlendShape.h"
#include "fbx/Shape.h"
#include "ofMath.h"
#include "ofMesh.h"
#include "ofxFBXBone.h"
#include "ofxFBXCluster.h"

fbx::AMatrix GetGlobalPosition(const fbx::Node* node, fbx::Time time, const fbx::Pose* pose,
                               const fbx::AMatrix* parentGlobalPosition) {
	if (!node) return fbx::AMatrix();
	if (pose) {
		const int i = pose->find(node);
		if (i >= 0) {
			if (pose->bindPose || !pose->isLocalMatrix(static_cast<size_t>(i))) return GetPoseMatrix(pose, i);
			fbx::AMatrix parentGlobal;
			if (parentGlobalPosition)
				parentGlobal = *parentGlobalPosition;
			else if (node->parent)
				parentGlobal = GetGlobalPosition(node->parent, time, pose);
			return parentGlobal * GetPoseMatrix(pose, i);
		}
	}
	return node->evaluateGlobalTransform(time);
}

fbx::AMatrix GetPoseMatrix(const fbx::Pose* pose, int nodeIndex) {
	if (!pose || nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= pose->count()) return fbx::AMatrix();
	return pose->matrix(static_cast<size_t>(nodeIndex));
}

fbx::AMatrix GetLocalPositionForNode(const fbx::Node* node, fbx::Time time, const fbx::Pose* pose,
                                     const fbx::AMatrix* parentGlobalPosition) {
	if (!node) return fbx::AMatrix();
	if (pose) {
		const int i = pose->find(node);
		if (i >= 0) {
			if (!pose->bindPose && pose->isLocalMatrix(static_cast<size_t>(i))) return GetPoseMatrix(pose, i);
			fbx::AMatrix parentGlobal;
			if (parentGlobalPosition)
				parentGlobal = *parentGlobalPosition;
			else if (node->parent)
				parentGlobal = GetGlobalPosition(node->parent, time, pose);
			return parentGlobal.inverse() * GetPoseMatrix(pose, i);
		}
	}
	return node->evaluateLocalTransform(time);
}

fbx::AMatrix GetGeometry(const fbx::Node* node) { return node ? node->geometricTransform() : fbx::AMatrix(); }

fbx::AMatrix& MatrixScale(fbx::AMatrix& m, double s) {
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) m.at(r, c) *= s;
	return m;
}

fbx::AMatrix& MatrixAddToDiagonal(fbx::AMatrix& m, double v) {
	for (int i = 0; i < 4; ++i) m.at(i, i) += v;
	return m;
}

fbx::AMatrix& MatrixAdd(fbx::AMatrix& dst, const fbx::AMatrix& src) {
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) dst.at(r, c) += src.at(r, c);
	return dst;
}

namespace {

// The point through a weighted sum of affine matrices: rows 0-2 and the translation row, as
// multT reads them.
struct Affine {
	double m[4][3];
	void clear() {
		for (auto& row : m) row[0] = row[1] = row[2] = 0.0;
	}
	void add(const fbx::AMatrix& a, double w) {
		for (int r = 0; r < 4; ++r)
			for (int c = 0; c < 3; ++c) m[r][c] += a.at(r, c) * w;
	}
	fbx::Vector4 apply(const fbx::Vector4& p) const {
		return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
		        p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
		        p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2], 1.0};
	}
};

const fbx::DualQuaternion kIdentityDQ(fbx::Quaternion(0, 0, 0, 1), fbx::Quaternion(0, 0, 0, 0));

// a applied after b.
fbx::DualQuaternion compose(const fbx::DualQuaternion& a, const fbx::DualQuaternion& b) {
	return {a.real * b.real, a.real * b.dual + a.dual * b.real};
}

fbx::Vector4 withW(fbx::Vector4 v, double w) {
	v.w = w;
	return v;
}

// The skinning methods as policies of one loop over the points. Each says how a point moves
// under its influences [b, e): `additive` stacks them one after another; `blended` mixes them
// by weight and applies the link mode's treatment of the weights.
struct LinearMethod {
	using Transform = fbx::AMatrix;

	static fbx::Vector4 additive(const ofxFBXInfluence* b, const ofxFBXInfluence* e, const fbx::AMatrix* transforms,
	                             const fbx::Vector4& src) {
		// Each weighted influence on top of the earlier ones: the later one is the left factor.
		fbx::AMatrix acc;
		for (const ofxFBXInfluence* f = b; f != e; ++f) {
			fbx::AMatrix influence = transforms[f->cluster];
			MatrixScale(influence, f->weight);
			MatrixAddToDiagonal(influence, 1.0 - f->weight);
			acc = influence * acc;
		}
		return withW(acc.multT(src), src.w);
	}

	static fbx::Vector4 blended(fbx::LinkMode mode, const ofxFBXInfluence* b, const ofxFBXInfluence* e,
	                            const fbx::AMatrix* transforms, const fbx::Vector4& src) {
		Affine acc;
		acc.clear();
		double total = 0.0;
		for (const ofxFBXInfluence* f = b; f != e; ++f) {
			acc.add(transforms[f->cluster], f->weight);
			total += f->weight;
		}
		if (total == 0.0) return src;
		fbx::Vector4 p = acc.apply(src);
		if (mode == fbx::LinkMode::TotalOne) {
			p = p + src * (1.0 - total);
		} else {
			p = p / total;
		}
		return withW(p, src.w);
	}
};

struct DualQuaternionMethod {
	using Transform = fbx::DualQuaternion;

	static fbx::Vector4 additive(const ofxFBXInfluence* b, const ofxFBXInfluence* e,
	                             const fbx::DualQuaternion* transforms, const fbx::Vector4& src) {
		// Weighted and stacked as the linear method does it: keeping only the last influence at
		// full strength would drop the others and ignore the weight.
		fbx::DualQuaternion acc = kIdentityDQ;
		for (const ofxFBXInfluence* f = b; f != e; ++f) {
			fbx::DualQuaternion d = transforms[f->cluster];
			// Blend towards the identity on the shorter arc.
			if (d.real.w < 0) d = d * -1.0;
			fbx::DualQuaternion influence = d * f->weight + kIdentityDQ * (1.0 - f->weight);
			influence.normalize();
			acc = compose(influence, acc);
		}
		return withW(acc.deform(src), src.w);
	}

	static fbx::Vector4 blended(fbx::LinkMode mode, const ofxFBXInfluence* b, const ofxFBXInfluence* e,
	                            const fbx::DualQuaternion* transforms, const fbx::Vector4& src) {
		// Plain doubles: this runs for every point of every player each frame.
		double r[4], d[4];
		{
			const fbx::DualQuaternion& q = transforms[b->cluster];
			const double w = b->weight;
			r[0] = q.real.x * w, r[1] = q.real.y * w, r[2] = q.real.z * w, r[3] = q.real.w * w;
			d[0] = q.dual.x * w, d[1] = q.dual.y * w, d[2] = q.dual.z * w, d[3] = q.dual.w * w;
		}
		double total = b->weight;
		for (const ofxFBXInfluence* f = b + 1; f != e; ++f) {
			const fbx::DualQuaternion& q = transforms[f->cluster];
			// Keep every rotation on the hemisphere of the first, or the blend takes the long way.
			const double dot = r[0] * q.real.x + r[1] * q.real.y + r[2] * q.real.z + r[3] * q.real.w;
			const double w = dot >= 0 ? f->weight : -f->weight;
			r[0] += q.real.x * w, r[1] += q.real.y * w, r[2] += q.real.z * w, r[3] += q.real.w * w;
			d[0] += q.dual.x * w, d[1] += q.dual.y * w, d[2] += q.dual.z * w, d[3] += q.dual.w * w;
			total += f->weight;
		}
		const double len2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3];
		if (total == 0.0 || len2 == 0.0) return src;
		// Normalising divides the weights out (no second division). Both the rotation and the
		// translation are quadratic in the blend, so one division by its squared length does it.
		const double s = 2.0 / len2;
		const double px = src.x, py = src.y, pz = src.z;
		const double cx = r[1] * pz - r[2] * py + r[3] * px;
		const double cy = r[2] * px - r[0] * pz + r[3] * py;
		const double cz = r[0] * py - r[1] * px + r[3] * pz;
		// Rotation p + 2 v x (v x p + w p), translation 2 * dual * conjugate(real).
		const double tx = r[3] * d[0] - d[3] * r[0] + r[1] * d[2] - r[2] * d[1];
		const double ty = r[3] * d[1] - d[3] * r[1] + r[2] * d[0] - r[0] * d[2];
		const double tz = r[3] * d[2] - d[3] * r[2] + r[0] * d[1] - r[1] * d[0];
		fbx::Vector4 p(px + s * (r[1] * cz - r[2] * cy + tx), py + s * (r[2] * cx - r[0] * cz + ty),
		               pz + s * (r[0] * cy - r[1] * cx + tz), src.w);
		// The normalised blend is the full move, so the rest of the weight stays with the source.
		if (mode == fbx::LinkMode::TotalOne) p = withW(p * total + src * (1.0 - total), src.w);
		return p;
	}
};

// The one loop over the points: a point without influences keeps its place, the others move by
// the method, stacked in the additive link mode and blended in the others.
template <class Method>
void skinPoints(fbx::LinkMode mode, const ofxFBXInfluenceTable& table, const typename Method::Transform* transforms,
                const fbx::Vector4* source, fbx::Vector4* out) {
	const size_t n = table.pointCount();
	const ofxFBXInfluence* influences = table.influences.data();
	for (size_t i = 0; i < n; ++i) {
		const ofxFBXInfluence* b = influences + table.start[i];
		const ofxFBXInfluence* e = influences + table.start[i + 1];
		const fbx::Vector4& src = source[i];
		if (b == e) {
			out[i] = src;
		} else if (mode == fbx::LinkMode::Additive) {
			out[i] = Method::additive(b, e, transforms, src);
		} else {
			out[i] = Method::blended(mode, b, e, transforms, src);
		}
	}
}

} // namespace

void ofxFBXLinearSkin(fbx::LinkMode mode, const ofxFBXInfluenceTable& table, const fbx::AMatrix* transforms,
                      const fbx::Vector4* source, fbx::Vector4* out) {
	skinPoints<LinearMethod>(mode, table, transforms, source, out);
}

void ofxFBXDualQuaternionSkin(fbx::LinkMode mode, const ofxFBXInfluenceTable& table,
                              const fbx::DualQuaternion* transforms, const fbx::Vector4* source, fbx::Vector4* out) {
	skinPoints<DualQuaternionMethod>(mode, table, transforms, source, out);
}

void ofxFBXBlendSkin(const std::vector<int>& indices, const std::vector<double>& blendWeights,
                     const fbx::Vector4* linear, const fbx::Vector4* dualQuaternion, fbx::Vector4* out, size_t count) {
	for (size_t i = 0; i < count; ++i) out[i] = linear[i];
	const size_t listed = std::min(indices.size(), blendWeights.size());
	for (size_t k = 0; k < listed; ++k) {
		const int i = indices[k];
		if (i < 0 || static_cast<size_t>(i) >= count) continue;
		const double w = blendWeights[k];
		out[i] = withW(dualQuaternion[i] * w + linear[i] * (1.0 - w), linear[i].w);
	}
}

namespace {

void addShape(const fbx::Shape* shape, double factor, fbx::Vector4* points, size_t count) {
	if (!shape || factor == 0.0) return;
	const size_t n = std::min(shape->indices.size(), shape->offsets.size());
	for (size_t k = 0; k < n; ++k) {
		const int i = shape->indices[k];
		if (i < 0 || static_cast<size_t>(i) >= count) continue;
		const fbx::Vector4& o = shape->offsets[k];
		points[i].x += o.x * factor;
		points[i].y += o.y * factor;
		points[i].z += o.z * factor;
	}
}

} // namespace

bool ofxFBXAddBlendShapeChannel(const fbx::BlendShapeChannel& channel, double weight, fbx::Vector4* points,
                                size_t count, double* factorOut) {
	const size_t n = std::min(channel.targets.size(), channel.fullWeights.size());
	if (n == 0 || !(weight > 0.0)) return false;
	const std::vector<double>& full = channel.fullWeights;
	if (weight <= full[0]) {
		const double factor = full[0] > 0.0 ? weight / full[0] : 1.0;
		ofConsoleLine() << "updateMesh : weight = " << factor;
		addShape(channel.targets[0], factor, points, count);
		if (factorOut) *factorOut = factor;
		return true;
	}
	for (size_t i = 0; i + 1 < n; ++i) {
		// The end is taken in: a channel held at a target's own full weight shows that target.
		if (weight > full[i] && weight <= full[i + 1]) {
			const double factor = ofMap(static_cast<float>(weight), static_cast<float>(full[i]),
			                            static_cast<float>(full[i + 1]), 0.0f, 1.0f, true);
			ofConsoleLine() << "updateMesh : weight = " << factor << " lStartWeight " << full[i] << " lEndWeight "
			                << full[i + 1];
			// From in-between i to i + 1: both are offsets from the base.
			addShape(channel.targets[i], 1.0 - factor, points, count);
			addShape(channel.targets[i + 1], factor, points, count);
			if (factorOut) *factorOut = factor;
			return true;
		}
	}
	return false;
}

void ofxFBXSkinning::setup(const fbx::Mesh* mesh, bool controlPointLayout) {
	*this = ofxFBXSkinning();
	mesh_ = mesh;
	controlPointLayout_ = controlPointLayout;
	if (!mesh) return;
	const size_t pointCount = mesh->controlPoints.size();
	hasShapes_ = mesh->shapeCount() > 0;

	// The first skin's method and blend weights decide for the whole mesh; the link mode is its
	// first cluster's (an empty first skin has none to give, so the next cluster's is taken).
	if (!mesh->skins.empty() && mesh->skins[0]) {
		const fbx::Skin* first = mesh->skins[0];
		skinningType_ = first->skinningType;
		blendIndices_ = first->controlPointIndices;
		blendWeights_ = first->blendWeights;
	}
	bool haveLinkMode = false;
	for (const fbx::Skin* skin : mesh->skins) {
		if (!skin) continue;
		for (const fbx::Cluster* c : skin->clusters) {
			if (!c) continue;
			++clusterCount_;
			if (!haveLinkMode) linkMode_ = c->linkMode;
			haveLinkMode = true;
			if (c->link) clusters_.push_back({c, nullptr, nullptr});
		}
	}

	// Influences grouped by point, in the order the deformers meet them.
	std::vector<int> counts(pointCount + 1, 0);
	auto each = [&](auto&& visit) {
		int index = 0;
		for (const LinkedCluster& lc : clusters_) {
			const fbx::Cluster* c = lc.cluster;
			const size_t n = std::min(c->indices.size(), c->weights.size());
			for (size_t k = 0; k < n; ++k) {
				const int p = c->indices[k];
				if (p < 0 || static_cast<size_t>(p) >= pointCount || c->weights[k] == 0.0) continue;
				visit(static_cast<size_t>(p), ofxFBXInfluence{index, c->weights[k]});
			}
			++index;
		}
	};
	each([&](size_t p, const ofxFBXInfluence&) { ++counts[p + 1]; });
	table_.start.assign(pointCount + 1, 0);
	for (size_t i = 0; i < pointCount; ++i) table_.start[i + 1] = table_.start[i] + counts[i + 1];
	table_.influences.assign(static_cast<size_t>(table_.start[pointCount]), {});
	std::vector<int> fill(table_.start.begin(), table_.start.end() - 1);
	each([&](size_t p, const ofxFBXInfluence& f) { table_.influences[static_cast<size_t>(fill[p]++)] = f; });

	if (!controlPointLayout) {
		const int polygons = mesh->polygonCount();
		corners_.assign(static_cast<size_t>(polygons) * 3, -1);
		for (int p = 0; p < polygons; ++p)
			for (int k = 0; k < 3; ++k) corners_[static_cast<size_t>(p) * 3 + k] = mesh->polygonVertex(p, k);
	}

	transforms_.resize(clusters_.size());
	dualQuaternions_.resize(clusters_.size());
	points_.resize(pointCount);
	if (skinningType_ == fbx::SkinningType::Blend) {
		linear_.resize(pointCount);
		dual_.resize(pointCount);
	}
}

void ofxFBXSkinning::bind(const std::vector<std::shared_ptr<ofxFBXCluster>>& clusters,
                          const std::vector<std::shared_ptr<ofxFBXBone>>& bones) {
	for (LinkedCluster& lc : clusters_) {
		lc.fast = nullptr;
		lc.bone = nullptr;
		for (const auto& c : clusters)
			if (c && c->cluster == lc.cluster) lc.fast = c.get();
		for (const auto& b : bones)
			if (b && b->fbxNode == lc.cluster->link) lc.bone = b.get();
	}
}

void ofxFBXSkinning::computeClusterTransforms(fbx::Time time, const fbx::Pose* pose) {
	const fbx::Node* meshNode = mesh_->node();
	bool haveGlobal = false;
	fbx::AMatrix globalInverse;
	for (size_t i = 0; i < clusters_.size(); ++i) {
		const LinkedCluster& lc = clusters_[i];
		if (lc.fast && lc.bone) {
			// The bone as the player posed it, between the load-time mesh and bind matrices.
			transforms_[i] = lc.fast->preTrans * lc.bone->fbxTransform * lc.fast->postTrans;
			continue;
		}
		const fbx::Cluster* c = lc.cluster;
		const fbx::AMatrix refInit = c->transform * GetGeometry(meshNode);
		const fbx::AMatrix linkCurrent = GetGlobalPosition(c->link, time, pose);
		if (c->linkMode == fbx::LinkMode::Additive && c->associateModel) {
			const fbx::AMatrix assocInit = c->transformAssociateModel * GetGeometry(c->associateModel);
			const fbx::AMatrix assocCurrent = GetGlobalPosition(c->associateModel, time, pose);
			const fbx::AMatrix linkInit = c->transformLink * GetGeometry(c->link);
			transforms_[i] =
			        refInit.inverse() * assocInit * assocCurrent.inverse() * linkCurrent * linkInit.inverse() * refInit;
			continue;
		}
		if (!haveGlobal) {
			globalInverse = (GetGlobalPosition(meshNode, time, pose) * GetGeometry(meshNode)).inverse();
			haveGlobal = true;
		}
		transforms_[i] = globalInverse * linkCurrent * c->transformLink.inverse() * refInit;
	}
}

void ofxFBXSkinning::update(ofMesh* target, fbx::Time time, const fbx::AnimLayer* layer, const fbx::Pose* pose) {
	if (!mesh_ || !target) return;
	const size_t pointCount = mesh_->controlPoints.size();
	if (pointCount < 3 || (!hasShapes_ && mesh_->skins.empty())) return;

	std::copy(mesh_->controlPoints.begin(), mesh_->controlPoints.end(), points_.begin());

	// Shape offsets go on the control points, so the skin carries them.
	if (hasShapes_ && layer) {
		for (const fbx::BlendShape* shape : mesh_->blendShapes)
			for (const fbx::BlendShapeChannel* channel : shape->channels) {
				const fbx::AnimCurve* curve = layer->curve(channel->id, "DeformPercent");
				if (!curve) continue;
				ofxFBXAddBlendShapeChannel(*channel, curve->evaluate(time), points_.data(), pointCount);
			}
	}

	// Clusters without a link take no part, yet a skin of only such clusters still runs its
	// method (and says so), leaving the points where they are.
	if (clusterCount_ > 0) {
		computeClusterTransforms(time, pose);
		const bool needDual =
		        skinningType_ == fbx::SkinningType::DualQuaternion || skinningType_ == fbx::SkinningType::Blend;
		if (needDual)
			for (size_t i = 0; i < clusters_.size(); ++i)
				dualQuaternions_[i] =
				        fbx::DualQuaternion::fromRotationTranslation(transforms_[i].getQ(), transforms_[i].getT());
		switch (skinningType_) {
			case fbx::SkinningType::DualQuaternion:
				ofConsoleLine() << "ofxFBXMesh :: computeSkinDeformation :: eDualQuaternion ";
				ofxFBXDualQuaternionSkin(linkMode_, table_, dualQuaternions_.data(), points_.data(), points_.data());
				break;
			case fbx::SkinningType::Blend:
				ofConsoleLine() << "ofxFBXMesh :: computeSkinDeformation :: eBlend ";
				ofxFBXLinearSkin(linkMode_, table_, transforms_.data(), points_.data(), linear_.data());
				ofxFBXDualQuaternionSkin(linkMode_, table_, dualQuaternions_.data(), points_.data(), dual_.data());
				ofxFBXBlendSkin(blendIndices_, blendWeights_, linear_.data(), dual_.data(), points_.data(), pointCount);
				break;
			default:
				ofxFBXLinearSkin(linkMode_, table_, transforms_.data(), points_.data(), points_.data());
				break;
		}
	}

	std::vector<ofVec3f>& vertices = target->getVertices();
	if (controlPointLayout_) {
		const size_t n = std::min(vertices.size(), pointCount);
		for (size_t i = 0; i < n; ++i) {
			const fbx::Vector4& p = points_[i];
			vertices[i].set(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
		}
	} else {
		const size_t n = std::min(vertices.size(), corners_.size());
		for (size_t v = 0; v < n; ++v) {
			const int cp = corners_[v];
			if (cp < 0 || static_cast<size_t>(cp) >= pointCount) continue;
			const fbx::Vector4& p = points_[static_cast<size_t>(cp)];
			vertices[v].set(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
		}
	}
}
