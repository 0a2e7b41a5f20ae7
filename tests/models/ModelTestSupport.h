#pragma once

// Loading the committed models and reading them in model space (Z up, front towards -Y), the space
// the model runtime hands to the scenes without any conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fbx/Scene.h"

namespace models {

inline std::string dataPath(const std::string& name) { return std::string(KELVORY_SOURCE_DIR) + "/data/" + name; }

inline std::unique_ptr<fbx::Scene> load(const std::string& name) {
	auto scene = std::make_unique<fbx::Scene>();
	if (!scene->load(dataPath(name))) ADD_FAILURE() << name << ": " << scene->error();
	return scene;
}

struct Box {
	fbx::Vector4 min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
	                 std::numeric_limits<double>::max()};
	fbx::Vector4 max{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
	                 -std::numeric_limits<double>::max()};
	void add(const fbx::Vector4& p) {
		for (int i = 0; i < 3; ++i) {
			min[i] = std::min(min[i], p[i]);
			max[i] = std::max(max[i], p[i]);
		}
	}
	fbx::Vector4 size() const { return max - min; }
	fbx::Vector4 centre() const { return (min + max) * 0.5; }
};

// The mesh's control points as the runtime places them: node global transform, then geometric.
inline std::vector<fbx::Vector4> modelPoints(const fbx::Mesh& mesh) {
	fbx::AMatrix m;
	if (const fbx::Node* n = mesh.node()) m = n->evaluateGlobalTransform() * n->geometricTransform();
	std::vector<fbx::Vector4> out;
	out.reserve(mesh.controlPoints.size());
	for (const fbx::Vector4& p : mesh.controlPoints) out.push_back(m.multT(p));
	return out;
}

inline Box bounds(const std::vector<fbx::Vector4>& points) {
	Box b;
	for (const fbx::Vector4& p : points) b.add(p);
	return b;
}

inline double distance(const fbx::Vector4& a, const fbx::Vector4& b) { return (a - b).length3(); }

// Skeleton roots in depth-first order from the scene root: skeleton i is the i-th of them.
inline std::vector<const fbx::Node*> skeletonRoots(const fbx::Scene& scene) {
	std::vector<const fbx::Node*> roots;
	std::function<void(const fbx::Node*)> walk = [&](const fbx::Node* n) {
		if (n->isSkeletonRoot()) roots.push_back(n);
		for (const fbx::Node* c : n->children) walk(c);
	};
	walk(scene.rootNode());
	return roots;
}

inline const fbx::Node* skeletonRootOf(const fbx::Node* n) {
	while (n && !n->isSkeletonRoot()) n = n->parent;
	return n;
}

// Where a node sits in the mesh's model space at time t.
inline fbx::AMatrix inMeshSpace(const fbx::Mesh& mesh, const fbx::Node& node, fbx::Time t) {
	fbx::AMatrix meshGlobal = mesh.node() ? mesh.node()->evaluateGlobalTransform(t) : fbx::AMatrix();
	return meshGlobal.inverse() * node.evaluateGlobalTransform(t);
}

inline ::testing::AssertionResult near(const fbx::Vector4& a, const fbx::Vector4& b, double tol) {
	if (distance(a, b) <= tol) return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is " << distance(a, b)
	                                     << " from (" << b.x << ", " << b.y << ", " << b.z << ")";
}

} // namespace models
