#include "fbx/TransformEvaluator.h"

#include <vector>

#include "fbx/Node.h"
#include "fbx/Scene.h"

namespace fbx {

namespace {

AMatrix linearPart(const AMatrix& m) {
	AMatrix out = m;
	out.setT({0, 0, 0});
	return out;
}

const AMatrix& sceneConversion(const Node& node) {
	static const AMatrix identity;
	return node.scene ? node.scene->conversion() : identity;
}

bool underRoot(const Node& node) { return node.parent && node.parent->isSceneRoot(); }

} // namespace

TransformEvaluator::Parts TransformEvaluator::localParts(const Node& node, Time t) {
	const NodeTransform& x = node.transform;
	Parts parts;
	parts.rotation = AMatrix::rotation(node.localRotation(t), x.rotationOrder);
	if (x.rotationActive) {
		if (x.preRotation != Vector4()) parts.rotation = AMatrix::rotation(x.preRotation) * parts.rotation;
		if (x.postRotation != Vector4()) parts.rotation = parts.rotation * AMatrix::rotation(x.postRotation).inverse();
	}
	const Vector4 s = node.localScaling(t);
	parts.scaling = AMatrix::scaling(s);
	// T * Roff * Rp * RR * Rp^-1 * Soff * Sp * S * Sp^-1 with the translations folded:
	// a point p goes to a + RR * (b + S * (p + c)), a = T + Roff + Rp, b = Soff + Sp - Rp, c = -Sp.
	const Vector4 a = node.localTranslation(t) + x.rotationOffset + x.rotationPivot;
	const Vector4 b = x.scalingOffset + x.scalingPivot - x.rotationPivot;
	const Vector4 c = x.scalingPivot * -1.0;
	const Vector4 sc(s.x * c.x, s.y * c.y, s.z * c.z);
	// RR * S applies S first: in row storage that scales the rows.
	parts.full = parts.rotation;
	for (int r = 0; r < 3; ++r) parts.full.setRow(r, parts.full.getRow(r) * s[r]);
	parts.full.setT(a + parts.rotation.multR(b + sc));
	return parts;
}

AMatrix TransformEvaluator::local(const Node& node, Time t) {
	if (node.isSceneRoot()) return AMatrix();
	const AMatrix l = localParts(node, t).full;
	// Nodes under the root carry the scene's axis and unit conversion.
	return underRoot(node) ? sceneConversion(node) * l : l;
}

AMatrix TransformEvaluator::combine(const AMatrix& parentGlobal, const Node& parent, const Node& node, const Parts& l,
                                    Time t) {
	switch (node.transform.inheritType) {
		case InheritType::RSrs:
			return parentGlobal * l.full;
		case InheritType::RrSs:
		case InheritType::Rrs: {
			const AMatrix parentRotation = AMatrix::rotation(parentGlobal.getQ());
			AMatrix parentScaling = parentRotation.inverse() * linearPart(parentGlobal);
			if (node.transform.inheritType == InheritType::Rrs)
				parentScaling = parentScaling * AMatrix::scaling(parent.localScaling(t)).inverse();
			AMatrix g = parentRotation * l.rotation * parentScaling * l.scaling;
			g.setT(parentGlobal.multT(l.full.getT()));
			return g;
		}
	}
	return parentGlobal * l.full;
}

AMatrix TransformEvaluator::global(const Node& node, Time t) {
	if (node.isSceneRoot()) return AMatrix();
	// Walk up without recursion; the scene refuses cyclic or absurdly deep trees.
	std::vector<const Node*> chain;
	for (const Node* n = &node; n && !n->isSceneRoot(); n = n->parent) chain.push_back(n);
	AMatrix g = sceneConversion(node);
	const Node* parent = nullptr;
	for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
		const Parts l = localParts(**it, t);
		g = parent ? combine(g, *parent, **it, l, t) : g * l.full;
		parent = *it;
	}
	return g;
}

AMatrix TransformEvaluator::geometric(const Node& node) {
	const NodeTransform& x = node.transform;
	return AMatrix::trs(x.geometricTranslation, x.geometricRotation, x.geometricScaling);
}

} // namespace fbx
