#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/AMatrix.h"
#include "fbx/PropertyTable.h"
#include "fbx/Time.h"
#include "fbx/Vector4.h"

namespace fbx {

class AnimCurveNode;
class AnimStack;
class Material;
class Mesh;
class Scene;

enum class AttributeType { Unknown, Null, Skeleton, Mesh, Nurbs, Patch, NurbsSurface, Camera, Light, Marker };
enum class SkeletonType { Root = 0, Limb = 1, LimbNode = 2, Effector = 3 };
// How a node takes its parent's scale: RrSs applies it after the node's own rotation,
// RSrs is the plain product of the matrices, Rrs ignores the parent's own (local) scale.
enum class InheritType { RrSs = 0, RSrs = 1, Rrs = 2 };

// The static (unanimated) transform properties of a node, defaults where the file has none.
struct NodeTransform {
	Vector4 translation, rotation, scaling{1, 1, 1};
	Vector4 rotationOffset, rotationPivot, scalingOffset, scalingPivot;
	Vector4 preRotation, postRotation;
	Vector4 geometricTranslation, geometricRotation, geometricScaling{1, 1, 1};
	RotationOrder rotationOrder = RotationOrder::XYZ;
	bool rotationActive = false; // pre- and post-rotation count only while set
	InheritType inheritType = InheritType::RrSs;
};

// A node of the scene tree (a "Model"), with its attribute, mesh and materials. The scene's
// root node has no parent and id 0.
class Node {
public:
	int64_t id = 0;
	std::string name; // full name, namespace included
	Node* parent = nullptr;
	std::vector<Node*> children; // in connection order
	AttributeType attributeType = AttributeType::Unknown;
	SkeletonType skeletonType = SkeletonType::LimbNode;
	std::string attributeName; // the node attribute object's name, if any
	Mesh* mesh = nullptr;
	std::vector<Material*> materials; // in connection order: material index i is materials[i]
	PropertyTable properties;
	NodeTransform transform;
	const Scene* scene = nullptr;

	// The curve nodes animating this node's Lcl properties, one entry per stack layer that has
	// any, in layer order (filled when the scene is built, so evaluation needs no lookups).
	struct AnimBinding {
		const AnimStack* stack = nullptr;
		const AnimCurveNode* translation = nullptr;
		const AnimCurveNode* rotation = nullptr;
		const AnimCurveNode* scaling = nullptr;
	};
	std::vector<AnimBinding> animBindings;

	std::string nameOnly() const; // the name without its namespace ("ns:name" -> "name")
	bool isSceneRoot() const { return parent == nullptr; }
	bool isSkeleton() const { return attributeType == AttributeType::Skeleton; }
	// A skeleton node whose parent is not a skeleton node (an armature written as a null
	// node above it does not count).
	bool isSkeletonRoot() const;
	Material* material(size_t i) const { return i < materials.size() ? materials[i] : nullptr; }

	// Lcl Translation / Rotation / Scaling at a time in the scene's current animation stack;
	// the infinite time gives the static values.
	Vector4 localTranslation(Time t) const;
	Vector4 localRotation(Time t) const;
	Vector4 localScaling(Time t) const;

	// The node's transform relative to its parent / to the scene at a time (pivots, offsets,
	// pre- and post-rotation, rotation order and inherit type applied; the geometric transform
	// not included).
	AMatrix evaluateLocalTransform(Time t = Time::infinite()) const;
	AMatrix evaluateGlobalTransform(Time t = Time::infinite()) const;
	// Geometric translation, rotation and scaling: applied to the node's own geometry only.
	AMatrix geometricTransform() const;

	void readTransform(); // fills `transform` from `properties`
};

} // namespace fbx
