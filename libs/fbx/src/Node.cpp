/*
 * Gives scene-graph nodes their name helpers, the static transform read from their property table,
 * and local translation, rotation and scaling with animation applied. Full local, global and
 * geometric matrices are handed to TransformEvaluator.
 */
#include "fbx/Node.h"

#include "fbx/Scene.h"
#include "fbx/TransformEvaluator.h"

namespace fbx {

std::string Node::nameOnly() const {
	// Drops everything up to the last colon, so "ns:Hips" gives "Hips". A name without a colon
	// comes back whole.
	const size_t colon = name.rfind(':');
	return colon == std::string::npos ? name : name.substr(colon + 1);
}

// A skeleton node starts a chain when its parent is missing or is not a skeleton.
bool Node::isSkeletonRoot() const { return isSkeleton() && (!parent || !parent->isSkeleton()); }

namespace {

// Later layers of the current stack override earlier ones; the infinite time gives the static value.
Vector4 animated(const Node& n, Time t, const Vector4& value, const AnimCurveNode* Node::AnimBinding::*which) {
	// which selects the translation, rotation or scaling slot of each binding. A binding without
	// that slot is skipped, and the value from the previous binding is passed in as the default.
	if (t.isInfinite() || !n.scene || n.animBindings.empty()) return value;
	const AnimStack* current = n.scene->currentAnimStack();
	Vector4 v = value;
	for (const Node::AnimBinding& b : n.animBindings)
		if (b.stack == current && b.*which) v = (b.*which)->evaluateVector(t, v);
	return v;
}

} // namespace

Vector4 Node::localTranslation(Time t) const {
	return animated(*this, t, transform.translation, &AnimBinding::translation);
}

Vector4 Node::localRotation(Time t) const { return animated(*this, t, transform.rotation, &AnimBinding::rotation); }

Vector4 Node::localScaling(Time t) const { return animated(*this, t, transform.scaling, &AnimBinding::scaling); }

AMatrix Node::evaluateLocalTransform(Time t) const { return TransformEvaluator::local(*this, t); }

AMatrix Node::evaluateGlobalTransform(Time t) const { return TransformEvaluator::global(*this, t); }

AMatrix Node::geometricTransform() const { return TransformEvaluator::geometric(*this); }

void Node::readTransform() {
	NodeTransform& x = transform;
	const PropertyTable& p = properties;
	// Each property falls back to the value already in transform, so missing entries keep their
	// defaults.
	x.translation = p.vectorOr("Lcl Translation", x.translation);
	x.rotation = p.vectorOr("Lcl Rotation", x.rotation);
	x.scaling = p.vectorOr("Lcl Scaling", x.scaling);
	x.rotationOffset = p.vectorOr("RotationOffset", x.rotationOffset);
	x.rotationPivot = p.vectorOr("RotationPivot", x.rotationPivot);
	x.scalingOffset = p.vectorOr("ScalingOffset", x.scalingOffset);
	x.scalingPivot = p.vectorOr("ScalingPivot", x.scalingPivot);
	x.preRotation = p.vectorOr("PreRotation", x.preRotation);
	x.postRotation = p.vectorOr("PostRotation", x.postRotation);
	x.geometricTranslation = p.vectorOr("GeometricTranslation", x.geometricTranslation);
	x.geometricRotation = p.vectorOr("GeometricRotation", x.geometricRotation);
	x.geometricScaling = p.vectorOr("GeometricScaling", x.geometricScaling);
	const int64_t order = p.intOr("RotationOrder", 0);
	// Values outside the enum ranges, 0 to 6 and 0 to 2, fall back to XYZ and RrSs.
	x.rotationOrder = order >= 0 && order <= 6 ? static_cast<RotationOrder>(order) : RotationOrder::XYZ;
	x.rotationActive = p.intOr("RotationActive", 0) != 0;
	const int64_t inherit = p.intOr("InheritType", 0);
	x.inheritType = inherit >= 0 && inherit <= 2 ? static_cast<InheritType>(inherit) : InheritType::RrSs;
}

} // namespace fbx
