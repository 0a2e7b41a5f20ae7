/*
 * Checks that our FBX reader and Assimp agree on one file, logs one line per check and counts the
 * disagreements. run loads both readers and sizes the model from skinned rest positions. It then
 * pairs the two node trees by name and place, because every later check looks nodes up through
 * that pairing. checkMeshes records material pairs that checkMaterials relies on, so the checks
 * must run in that order. Positions and translations are measured against the model size, so one
 * tolerance serves models of any scale.
 */
#include "FbxComparison.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace {

using fbx::AMatrix;
using fbx::Vector4;

Vector4 toVec(const aiVector3D& v) { return {v.x, v.y, v.z, 1.0}; }

// Treats the point as a column vector of the row-major aiMatrix4x4, with the fourth column as
// translation and the bottom row ignored.
Vector4 apply(const aiMatrix4x4& m, const Vector4& p) {
	return {m.a1 * p.x + m.a2 * p.y + m.a3 * p.z + m.a4, m.b1 * p.x + m.b2 * p.y + m.b3 * p.z + m.b4,
	        m.c1 * p.x + m.c2 * p.y + m.c3 * p.z + m.c4, 1.0};
}

double distance(const Vector4& a, const Vector4& b) { return (a - b).length3(); }

std::string str(const Vector4& v) {
	std::ostringstream s;
	s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
	return s.str();
}

// World position of control point i of a mesh node at a time, skinned linearly.
Vector4 skinned(const fbx::Node& node, int i, fbx::Time t) {
	const fbx::Mesh& m = *node.mesh;
	const Vector4 p = m.controlPoints[static_cast<size_t>(i)];
	const AMatrix geometry = node.geometricTransform();
	Vector4 sum;
	double weight = 0;
	for (const fbx::Skin* s : m.skins)
		for (const fbx::Cluster* c : s->clusters) {
			if (!c->link) continue;
			for (size_t k = 0; k < c->indices.size(); ++k) {
				if (c->indices[k] != i || c->weights[k] == 0.0) continue;
				// Each cluster combines the bone's world matrix at t with the inverse of its bind
				// matrix, the cluster transform and the node's geometric offset, the usual
				// linear-blend skinning chain.
				const AMatrix x =
				        c->link->evaluateGlobalTransform(t) * c->transformLink.inverse() * c->transform * geometry;
				sum += x.multT(p) * c->weights[k];
				weight += c->weights[k];
			}
		}
	// A point that no cluster weights follows its node rigidly.
	if (weight == 0.0) return (node.evaluateGlobalTransform(t) * geometry).multT(p);
	// Dividing by the summed weight normalises partial weights; two bones at 0.3 each contribute
	// equally, as if each weighed 0.5.
	Vector4 out = sum / weight;
	out.w = 1.0;
	return out;
}

// Where a node sits: its names from the top, with the child index where a name is empty.
std::string pathOf(const fbx::Node* n) {
	// The scene root gives the empty string, so a top-level node named Hips becomes /Hips, and an
	// unnamed third child below it becomes /Hips/#2.
	if (!n || n->isSceneRoot()) return "";
	const auto& siblings = n->parent->children;
	const size_t index = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), n) - siblings.begin());
	return pathOf(n->parent) + "/" + (n->name.empty() ? "#" + std::to_string(index) : n->name);
}

std::string pathOf(const aiNode* n) {
	// Assimp's root has no parent and adds nothing, matching the scene root on our side.
	if (!n || !n->mParent) return "";
	const aiNode* parent = n->mParent;
	unsigned index = 0;
	while (index < parent->mNumChildren && parent->mChildren[index] != n) ++index;
	const std::string name = n->mName.C_Str();
	return pathOf(parent) + "/" + (name.empty() ? "#" + std::to_string(index) : name);
}

// Whether Assimp's name for a node is ours, or ours made unique (Assimp appends a number to a
// name it has seen before, and names unnamed nodes itself).
bool sameName(const std::string& ours, const std::string& theirs, bool oursIsUnique) {
	// A unique non-empty name must match exactly; an empty or repeated name need only be a prefix
	// of Assimp's, so an empty name matches anything and arm matches arm001.
	if (ours == theirs) return true;
	if (oursIsUnique && !ours.empty()) return false;
	return theirs.compare(0, ours.size(), ours) == 0;
}

} // namespace

// Each check adds one log line, and only failures are counted; run's result depends on that count.
void FbxComparison::report(const std::string& check, bool ok, const std::string& detail) {
	if (!ok) ++failures_;
	log_ << "fbx_compare: " << baseName(path_) << ": " << check << ": " << (ok ? "agree" : "DIFFER");
	if (!detail.empty()) log_ << " (" << detail << ")";
	log_ << "\n";
}

FbxComparison::Result FbxComparison::run() {
	// A file Assimp cannot read is not compared, but the log still says whether our reader loads
	// it or rejects it.
	if (!theirs_.load(path_)) {
		log_ << "fbx_compare: " << baseName(path_) << ": not compared, Assimp cannot read it: " << theirs_.error()
		     << "\n";
		if (ours_.load(path_))
			log_ << "fbx_compare: " << baseName(path_) << ": ours reads it (" << ours_.nodes().size() << " nodes, "
			     << ours_.meshes().size() << " meshes)\n";
		else
			log_ << "fbx_compare: " << baseName(path_) << ": ours refuses it cleanly: " << ours_.error() << "\n";
		return Result::NotCompared;
	}
	if (!ours_.load(path_)) {
		report("load", false, ours_.error());
		return Result::Differ;
	}
	// Model size from the rest positions of every mesh, for the tolerances.
	Vector4 lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
	for (const fbx::Mesh* m : ours_.meshes())
		for (const fbx::Node* n : m->nodes)
			for (size_t i = 0; i < m->controlPoints.size(); ++i) {
				// The same infinite time is the pose the later checks use when there are no keys,
				// so the size and those checks share one pose.
				const Vector4 p = skinned(*n, static_cast<int>(i), fbx::Time::infinite());
				for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
			}
	// The bounds stay inverted when no mesh has points, which leaves size_ unchanged; a real size
	// is floored at 1e-3 so the divisions by it stay finite.
	if (hi.x >= lo.x) size_ = std::max(1e-3, (hi - lo).length3());
	pairChildren(ours_.rootNode(), theirs_.scene()->mRootNode);
	checkHierarchy();
	checkBones();
	checkMeshes();
	checkMaterials();
	return failures_ == 0 ? Result::Agree : Result::Differ;
}

// Pairs each level in two passes. First, a non-empty name that is used once among our siblings and
// once among Assimp's real children pairs directly. Then the rest pair in order with the free
// Assimp children. For our A, B, C against Assimp's B, X, Y, B pairs by name, A takes X and C
// takes Y.
void FbxComparison::pairChildren(const fbx::Node* ours, const aiNode* theirs) {
	const std::vector<fbx::Node*>& mine = ours->children;
	const std::vector<const aiNode*> their = theirs_.realChildren(theirs);
	std::vector<const aiNode*> partner(mine.size(), nullptr);
	std::vector<bool> taken(their.size(), false);
	auto countMine = [&](const std::string& name) {
		return std::count_if(mine.begin(), mine.end(), [&](const fbx::Node* n) { return n->name == name; });
	};
	for (size_t i = 0; i < mine.size(); ++i) {
		if (mine[i]->name.empty() || countMine(mine[i]->name) != 1) continue;
		size_t found = their.size(), matches = 0;
		for (size_t j = 0; j < their.size(); ++j)
			if (mine[i]->name == their[j]->mName.C_Str()) found = j, ++matches;
		if (matches == 1) partner[i] = their[found], taken[found] = true;
	}
	size_t next = 0;
	for (size_t i = 0; i < mine.size(); ++i) {
		if (partner[i]) continue;
		while (next < their.size() && taken[next]) ++next;
		// When Assimp runs out of children, our remaining ones stay unpaired and are listed below.
		if (next == their.size()) break;
		partner[i] = their[next];
		taken[next] = true;
	}
	for (size_t i = 0; i < mine.size(); ++i) {
		if (!partner[i]) {
			unpaired_.push_back(pathOf(mine[i]) + " here");
			continue;
		}
		pairs_[mine[i]] = partner[i];
		// Recursion goes only through paired nodes, so nothing below an unpaired node is paired or
		// listed.
		pairChildren(mine[i], partner[i]);
	}
	for (size_t j = 0; j < their.size(); ++j)
		if (!taken[j]) unpaired_.push_back(pathOf(their[j]) + " in Assimp");
}

const aiNode* FbxComparison::paired(const fbx::Node* n) const {
	const auto it = pairs_.find(n);
	return it == pairs_.end() ? nullptr : it->second;
}

void FbxComparison::checkHierarchy() {
	std::string detail;
	if (!unpaired_.empty()) {
		detail = std::to_string(unpaired_.size()) + " without a partner in the other tree: ";
		for (size_t i = 0; i < unpaired_.size(); ++i) detail += (i ? ", " : "") + unpaired_[i];
	}
	report("node tree (" + std::to_string(ours_.nodes().size()) + " nodes, paired by place)", unpaired_.empty(),
	       detail);
	std::map<std::string, int> uses;
	// Uses are counted over the whole tree, not among siblings, to decide whether sameName treats
	// a name as unique.
	for (const fbx::Node* n : ours_.nodes()) ++uses[n->name];
	int bad = 0, renamed = 0;
	std::string first;
	for (const auto& [n, a] : pairs_) {
		const std::string theirs = a->mName.C_Str();
		if (!sameName(n->name, theirs, uses[n->name] == 1)) {
			// Only the first mismatch goes into the detail; later ones are only counted.
			if (bad++ == 0) first = pathOf(n) + " is \"" + theirs + "\" in Assimp";
		} else if (n->name != theirs) {
			++renamed;
		}
	}
	if (renamed)
		log_ << "fbx_compare: " << baseName(path_) << ": " << renamed
		     << " empty or repeated node name(s) made unique by Assimp\n";
	report("node names", bad == 0, first);
}

// Collects every key time of the current stack's curves and picks up to six, spread evenly over
// the sorted distinct times at index i*(n-1)/5; with 11 keys it takes 0, 2, 4, 6, 8, 10.
// Neighbouring equal seconds are dropped, so few keys give fewer samples, and no stack or no key
// gives none.
std::vector<double> FbxComparison::sampleTimes() const {
	std::set<int64_t> keys;
	const fbx::AnimStack* stack = ours_.currentAnimStack();
	if (stack)
		for (const fbx::AnimLayer* l : stack->layers)
			for (const fbx::AnimCurveNode* n : l->curveNodes)
				for (const auto& ch : n->channels)
					if (ch.curve)
						for (const fbx::AnimKey& k : ch.curve->keys) keys.insert(k.time.ticks);
	std::vector<int64_t> all(keys.begin(), keys.end());
	std::vector<double> out;
	const size_t want = 6;
	for (size_t i = 0; i < want && !all.empty(); ++i) {
		const size_t j = all.size() == 1 ? 0 : i * (all.size() - 1) / (want - 1);
		const double s = fbx::Time(all[j]).seconds();
		if (out.empty() || out.back() != s) out.push_back(s);
	}
	return out;
}

void FbxComparison::checkBones() {
	// Every node whose transform Assimp models the same way: it ignores inherit types (so a
	// non-uniformly scaled parent under one other than RSrs differs), the rotation-active switch
	// and the inversion of the post-rotation.
	std::vector<const fbx::Node*> bones;
	// Counts the nodes left out because they or an ancestor use such options.
	int left = 0;
	for (const fbx::Node* n : ours_.nodes()) {
		bool same = true;
		for (const fbx::Node* m = n; m && !m->isSceneRoot(); m = m->parent) {
			const fbx::NodeTransform& x = m->transform;
			// The parent's scale is read from its world transform at the default time, so an
			// animated scale is judged at that one pose.
			const Vector4 ps = m->parent->evaluateGlobalTransform().getS();
			const bool uniform = std::abs(ps.x - ps.y) < 1e-9 && std::abs(ps.y - ps.z) < 1e-9;
			if (x.inheritType != fbx::InheritType::RSrs && !uniform) same = false;
			if (!x.rotationActive && (x.preRotation != Vector4() || x.postRotation != Vector4())) same = false;
			// Assimp 5.2 applies the post-rotation itself where the FBX transform has its inverse.
			if (x.rotationActive && x.postRotation != Vector4()) same = false;
		}
		if (same)
			bones.push_back(n);
		else
			++left;
	}
	if (left)
		log_ << "fbx_compare: " << baseName(path_) << ": " << left << " node(s) use transform options Assimp ignores\n";
	if (bones.empty()) return;
	const std::vector<double> times = sampleTimes();
	// Line up the two time bases on the first animated bone's first key.
	for (const fbx::Node* b : bones) {
		double theirs = 0;
		const fbx::AnimStack* stack = ours_.currentAnimStack();
		const aiNode* a = paired(b);
		if (!stack || !a || !theirs_.firstKeySeconds(a->mName.C_Str(), theirs)) continue;
		double ours = 1e300;
		for (const fbx::AnimLayer* l : stack->layers)
			for (const char* prop : {"Lcl Rotation", "Lcl Translation"})
				if (const fbx::AnimCurveNode* n = l->find(b->id, prop))
					for (const auto& ch : n->channels)
						if (ch.curve && !ch.curve->keys.empty())
							ours = std::min(ours, ch.curve->keys[0].time.seconds());
		// The first bone keyed on both sides fixes the offset; after that, s - timeOffset_ names
		// the same moment in Assimp's time base.
		if (ours < 1e300) {
			timeOffset_ = ours - theirs;
			break;
		}
	}
	double worst = 0;
	std::string where;
	// With no keys, one pass runs, at infinite time on our side and at zero seconds on Assimp's.
	const std::vector<double> at = times.empty() ? std::vector<double>{0.0} : times;
	for (double s : at) {
		const fbx::Time t = times.empty() ? fbx::Time::infinite() : fbx::Time::fromSeconds(s);
		for (const fbx::Node* b : bones) {
			const aiNode* a = paired(b);
			if (!a) continue; // reported by the tree check
			// Assimp folds a node's geometric transform into the node itself.
			const AMatrix m = b->evaluateGlobalTransform(t) * b->geometricTransform();
			const aiMatrix4x4 x = theirs_.global(a, s - timeOffset_);
			const ai_real* row[4] = {x[0], x[1], x[2], x[3]};
			for (int r = 0; r < 4; ++r)
				for (int c = 0; c < 4; ++c) {
					// Theirs is column-vector, ours row-vector: compare transposed; translation
					// scaled by the model size.
					const double d = std::abs(m.at(c, r) - row[r][c]) / (c == 3 ? size_ : 1.0);
					if (d > worst) {
						worst = d;
						where = pathOf(b) + " at " + std::to_string(s) + " s";
					}
				}
		}
	}
	// The 1e-4 tolerance applies to rotation and scale entries as they are, and to translations as
	// a fraction of the model size.
	report("node world matrices (" + std::to_string(bones.size()) + " nodes, " + std::to_string(at.size()) + " times)",
	       worst <= 1e-4, worst > 1e-4 ? "worst " + std::to_string(worst) + " on " + where : "");
}

void FbxComparison::checkMeshes() {
	const std::vector<double> times = sampleTimes();
	for (const fbx::Mesh* m : ours_.meshes()) {
		const fbx::Node* node = m->node();
		const aiNode* a = node ? paired(node) : nullptr;
		if (!a) continue;
		// Assimp splits a mesh by material (ascending) and gives every polygon corner a vertex.
		std::vector<std::pair<int, int>> corners;
		std::set<int> used;
		// A negative material index counts as material 0.
		for (int p = 0; p < m->polygonCount(); ++p) used.insert(std::max(0, m->polygonMaterial(p)));
		for (int mat : used)
			for (int p = 0; p < m->polygonCount(); ++p)
				if (std::max(0, m->polygonMaterial(p)) == mat)
					for (int k = 0; k < m->polygonSize(p); ++k) corners.emplace_back(p, k);
		std::vector<const aiMesh*> parts;
		// count totals Assimp's vertices over all parts and must equal our corner count for the
		// one-to-one walk below.
		size_t count = 0;
		for (unsigned i = 0; i < a->mNumMeshes; ++i) {
			parts.push_back(theirs_.scene()->mMeshes[a->mMeshes[i]]);
			count += parts.back()->mNumVertices;
		}
		// Part i holds the i-th material used, in ascending order.
		if (parts.size() == used.size()) {
			size_t i = 0;
			for (int mat : used) {
				// Material pairs are recorded only when the part and material counts agree;
				// otherwise checkMaterials falls back to names.
				const unsigned index = parts[i++]->mMaterialIndex;
				if (const fbx::Material* ours = node->material(static_cast<size_t>(mat));
				    ours && index < theirs_.scene()->mNumMaterials)
					materials_.emplace(ours, theirs_.scene()->mMaterials[index]);
			}
		}
		const std::string what = "mesh " + pathOf(node);
		// Without equal counts the corner-by-corner walk would misalign, so the mesh is reported
		// and skipped.
		if (count != corners.size()) {
			report(what + " corners", false,
			       std::to_string(corners.size()) + " here, " + std::to_string(count) + " in Assimp");
			continue;
		}
		// UVs come from our first UV set only and are compared with Assimp's channel 0.
		const std::string uvSet = m->uvs.empty() ? "" : m->uvs[0].name;
		double worstPos = 0, worstUv = 0, worstNormal = 0;
		const std::vector<double> at = times.empty() ? std::vector<double>{0.0} : times;
		for (double s : at) {
			const fbx::Time t = times.empty() ? fbx::Time::infinite() : fbx::Time::fromSeconds(s);
			// c runs over the corners across all parts in order, pairing a part's v-th vertex with
			// our corner at the same material-sorted position.
			size_t c = 0;
			for (const aiMesh* part : parts) {
				// Assimp's skinned world position of every vertex of this part.
				std::vector<Vector4> sum(part->mNumVertices);
				std::vector<double> w(part->mNumVertices, 0.0);
				for (unsigned b = 0; b < part->mNumBones; ++b) {
					const aiBone* bone = part->mBones[b];
					const aiNode* bn = theirs_.node(bone->mName.C_Str());
					// A bone with no node of that name adds nothing; a vertex left with zero
					// weight falls back to the node's own world matrix.
					if (!bn) continue;
					// Bone world times offset matrix carries the mesh-space vertex to its skinned
					// world position.
					const aiMatrix4x4 x = theirs_.global(bn, s - timeOffset_) * bone->mOffsetMatrix;
					for (unsigned k = 0; k < bone->mNumWeights; ++k) {
						const aiVertexWeight& vw = bone->mWeights[k];
						if (vw.mVertexId >= part->mNumVertices) continue;
						sum[vw.mVertexId] += apply(x, toVec(part->mVertices[vw.mVertexId])) * vw.mWeight;
						w[vw.mVertexId] += vw.mWeight;
					}
				}
				const aiMatrix4x4 nodeWorld = theirs_.global(a, s - timeOffset_);
				for (unsigned v = 0; v < part->mNumVertices; ++v, ++c) {
					const auto [p, k] = corners[c];
					const Vector4 theirs = w[v] > 0 ? sum[v] / w[v] : apply(nodeWorld, toVec(part->mVertices[v]));
					worstPos = std::max(worstPos, distance(skinned(*node, m->polygonVertex(p, k), t), theirs) / size_);
					// UVs and normals do not change with time, so they are compared only at the
					// first sample.
					if (s != at.front()) continue;
					Vector4 ours;
					if (part->HasTextureCoords(0) && m->polygonVertexUV(p, k, uvSet, ours)) {
						const aiVector3D& uv = part->mTextureCoords[0][v];
						worstUv = std::max({worstUv, std::abs(ours.x - uv.x), std::abs(ours.y - uv.y)});
					} else if (part->HasTextureCoords(0) != m->polygonVertexUV(p, k, uvSet, ours)) {
						// A corner that has a UV on one side only is a full mismatch, marked by
						// the 1e9 value.
						worstUv = 1e9;
					}
					if (part->HasNormals() && m->polygonVertexNormal(p, k, ours))
						worstNormal = std::max(worstNormal, distance(ours, toVec(part->mNormals[v])));
					else if (part->HasNormals() != m->polygonVertexNormal(p, k, ours))
						worstNormal = 1e9;
				}
			}
		}
		// Positions are scored as a fraction of the model size, UVs and normals in absolute units.
		report(what + " skinned positions (" + std::to_string(at.size()) + " times)", worstPos <= 1e-4,
		       "worst " + std::to_string(worstPos) + " of the model size");
		report(what + " UVs", worstUv <= 1e-5, "worst " + std::to_string(worstUv));
		report(what + " normals", worstNormal <= 1e-5, "worst " + std::to_string(worstNormal));
	}
}

void FbxComparison::checkMaterials() {
	std::set<const fbx::Material*> seen;
	for (const fbx::Node* n : ours_.nodes())
		for (const fbx::Material* mat : n->materials) {
			// Each material is checked once, even when several nodes use it, and is described by
			// the first node found.
			if (!seen.insert(mat).second) continue;
			// Paired through the meshes; a material no mesh uses pairs by a name found once on each side.
			const aiMaterial* theirs = nullptr;
			if (const auto it = materials_.find(mat); it != materials_.end()) {
				theirs = it->second;
			} else {
				int matches = 0;
				for (unsigned i = 0; i < theirs_.scene()->mNumMaterials; ++i) {
					aiString name;
					theirs_.scene()->mMaterials[i]->Get(AI_MATKEY_NAME, name);
					if (mat->name == name.C_Str()) theirs = theirs_.scene()->mMaterials[i], ++matches;
				}
				// A name found on zero or several Assimp materials pairs with none.
				if (matches != 1) theirs = nullptr;
			}
			const std::string what = "material " + mat->name + " of " + pathOf(n);
			if (!theirs) {
				report(what, false, "could not be paired with one of Assimp's");
				continue;
			}
			bool ok = true;
			std::string detail;
			for (const auto& [colour, factor, key] :
			     {std::tuple<const char*, const char*, const char*>{"DiffuseColor", "DiffuseFactor", "$clr.diffuse"},
			      {"AmbientColor", "AmbientFactor", "$clr.ambient"},
			      {"EmissiveColor", "EmissiveFactor", "$clr.emissive"},
			      {"SpecularColor", "SpecularFactor", "$clr.specular"}}) {
				aiColor3D c;
				Vector4 ours;
				// A colour missing on either side is skipped, not failed.
				if (theirs->Get(key, 0, 0, c) != AI_SUCCESS || !mat->properties.getVector(colour, ours)) continue;
				double f = 1.0;
				// A missing factor leaves f at 1, so the second test repeats the first.
				mat->getDouble(factor, f);
				const Vector4 t(c.r, c.g, c.b);
				// Assimp keeps the colour and its factor apart in some versions and multiplies in others.
				if (distance(ours, t) > 1e-5 && distance(ours * f, t) > 1e-5) {
					ok = false;
					detail +=
					        std::string(colour) + " " + str(ours) + " x " + std::to_string(f) + " vs " + str(t) + "; ";
				}
			}
			report(what + " colours", ok, detail);
			std::string ourTexture;
			const auto files = mat->fileTextures("DiffuseColor");
			const auto layered = mat->layeredTextures("DiffuseColor");
			// Our diffuse texture is the first file texture, else the first layer of the first
			// layered texture; its relative file name is used when set.
			const fbx::Texture* t = !files.empty()                                    ? files[0]
			                        : !layered.empty() && !layered[0]->layers.empty() ? layered[0]->layers[0]
			                                                                          : nullptr;
			if (t) ourTexture = baseName(t->relativeFileName.empty() ? t->fileName : t->relativeFileName);
			const std::string theirTexture = theirs_.textureName(theirs);
			if (files.empty() && t && theirTexture.empty()) {
				// Assimp 5.2 leaves layered textures out; there is nothing to compare with.
				log_ << "fbx_compare: " << baseName(path_) << ": " << what
				     << " diffuse texture: layered, not seen by Assimp\n";
				continue;
			}
			// Only base names are compared, so differing directories or separators do not count.
			report(what + " diffuse texture", ourTexture == theirTexture,
			       "\"" + ourTexture + "\" vs \"" + theirTexture + "\"");
		}
}
