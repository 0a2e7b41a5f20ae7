/*
 * Wraps one Assimp import. load indexes every node by name and the first animation's channels by
 * node name, and the queries read those maps. global composes local matrices up the parent chain.
 * local replaces a node's stored transform with keys sampled at the given time when that node has
 * a channel, so the queries need a successful load first.
 */
#include "AssimpView.h"

#include <assimp/config.h>

#include <functional>

std::string baseName(const std::string& path) {
	const size_t slash = path.find_last_of("/\\");
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// Linear scan for the last key at or before t, capped at count-1; with key times 0, 10, 20 and t =
// 15 it returns 1.
template <class Key>
size_t segment(const Key* keys, unsigned count, double t) {
	size_t i = 0;
	while (i + 1 < count && keys[i + 1].mTime <= t) ++i;
	return i;
}

// Before the first key, or at or past the last, the end value is held; between keys it blends by
// s, e.g. t = 15 between times 10 and 20 gives s = 0.5.
aiVector3D lerpKeys(const aiVectorKey* keys, unsigned count, double t) {
	if (count == 0) return {};
	if (t <= keys[0].mTime) return keys[0].mValue;
	const size_t i = segment(keys, count, t);
	if (i + 1 >= count) return keys[count - 1].mValue;
	const double s = (t - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime);
	return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * static_cast<ai_real>(s);
}

aiQuaternion slerpKeys(const aiQuatKey* keys, unsigned count, double t) {
	if (count == 0) return {};
	if (t <= keys[0].mTime) return keys[0].mValue;
	const size_t i = segment(keys, count, t);
	if (i + 1 >= count) return keys[count - 1].mValue;
	const double s = (t - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime);
	aiQuaternion out;
	aiQuaternion::Interpolate(out, keys[i].mValue, keys[i + 1].mValue, static_cast<ai_real>(s));
	return out.Normalize();
}

} // namespace

bool AssimpView::load(const std::string& path) {
	// With pivot preservation off, Assimp evaluates pivots and offsets into the node transforms
	// where it can, instead of keeping them as extra nodes.
	importer_.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
	scene_ = importer_.ReadFile(path, 0);
	if (!scene_ || !scene_->mRootNode) {
		error_ = importer_.GetErrorString();
		return false;
	}
	std::function<void(const aiNode*)> walk = [&](const aiNode* n) {
		// emplace keeps the first node of a repeated name, so later nodes with that name cannot be
		// found by name.
		nodes_.emplace(n->mName.C_Str(), n);
		for (unsigned i = 0; i < n->mNumChildren; ++i) walk(n->mChildren[i]);
	};
	walk(scene_->mRootNode);
	if (scene_->mNumAnimations > 0) {
		const aiAnimation* a = scene_->mAnimations[0];
		// A file that gives no tick rate keeps the 25 ticks per second default.
		if (a->mTicksPerSecond > 0) ticksPerSecond_ = a->mTicksPerSecond;
		for (unsigned i = 0; i < a->mNumChannels; ++i)
			channels_.emplace(a->mChannels[i]->mNodeName.C_Str(), a->mChannels[i]);
	}
	return true;
}

const aiNode* AssimpView::node(const std::string& name) const {
	auto it = nodes_.find(name);
	return it == nodes_.end() ? nullptr : it->second;
}

bool AssimpView::isHelper(const aiNode* n) {
	return std::string(n->mName.C_Str()).find("$AssimpFbx$") != std::string::npos;
}

std::vector<const aiNode*> AssimpView::realChildren(const aiNode* n) const {
	std::vector<const aiNode*> out;
	for (unsigned i = 0; i < n->mNumChildren; ++i) {
		const aiNode* c = n->mChildren[i];
		if (isHelper(c)) {
			const std::vector<const aiNode*> below = realChildren(c);
			out.insert(out.end(), below.begin(), below.end());
		} else {
			out.push_back(c);
		}
	}
	return out;
}

aiMatrix4x4 AssimpView::local(const aiNode* n, double seconds) const {
	auto it = channels_.find(n->mName.C_Str());
	if (it == channels_.end()) return n->mTransformation;
	const aiNodeAnim* c = it->second;
	const double t = seconds * ticksPerSecond_;
	// Missing scaling keys mean a scale of one; with no keys, rotation falls back to the identity
	// quaternion and position to zero.
	const aiVector3D s = c->mNumScalingKeys ? lerpKeys(c->mScalingKeys, c->mNumScalingKeys, t) : aiVector3D(1, 1, 1);
	return aiMatrix4x4(s, slerpKeys(c->mRotationKeys, c->mNumRotationKeys, t),
	                   lerpKeys(c->mPositionKeys, c->mNumPositionKeys, t));
}

aiMatrix4x4 AssimpView::global(const aiNode* n, double seconds) const {
	aiMatrix4x4 m;
	// Parents multiply on the left, giving root times each ancestor down to the node's own local
	// matrix.
	for (const aiNode* p = n; p; p = p->mParent) m = local(p, seconds) * m;
	return m;
}

bool AssimpView::firstKeySeconds(const std::string& nodeName, double& seconds) const {
	auto it = channels_.find(nodeName);
	if (it == channels_.end()) return false;
	const aiNodeAnim* c = it->second;
	if (c->mNumRotationKeys)
		seconds = c->mRotationKeys[0].mTime / ticksPerSecond_;
	else if (c->mNumPositionKeys)
		seconds = c->mPositionKeys[0].mTime / ticksPerSecond_;
	else
		return false;
	return true;
}

std::string AssimpView::textureName(const aiMaterial* m) const {
	aiString path;
	if (m->GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS) return "";
	std::string p = path.C_Str();
	// A path of the form *N names the N-th embedded texture; that texture's stored file name is
	// used when N is in range.
	if (!p.empty() && p[0] == '*') {
		const unsigned i = static_cast<unsigned>(std::atoi(p.c_str() + 1));
		if (i < scene_->mNumTextures) p = scene_->mTextures[i]->mFilename.C_Str();
	}
	return baseName(p);
}
