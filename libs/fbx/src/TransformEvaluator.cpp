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

}  // namespace

TransformEvaluator::Parts TransformEvaluator::localParts(const Node& node, Time t) {
    const NodeTransform& x = node.transform;
    const AMatrix T = AMatrix::translation(node.localTranslation(t));
    const AMatrix R = AMatrix::rotation(node.localRotation(t), x.rotationOrder);
    const AMatrix S = AMatrix::scaling(node.localScaling(t));
    AMatrix Rpre, RpostInv;
    if (x.rotationActive) {
        Rpre = AMatrix::rotation(x.preRotation);
        RpostInv = AMatrix::rotation(x.postRotation).inverse();
    }
    const AMatrix Roff = AMatrix::translation(x.rotationOffset);
    const AMatrix Rp = AMatrix::translation(x.rotationPivot);
    const AMatrix RpInv = AMatrix::translation(x.rotationPivot * -1.0);
    const AMatrix Soff = AMatrix::translation(x.scalingOffset);
    const AMatrix Sp = AMatrix::translation(x.scalingPivot);
    const AMatrix SpInv = AMatrix::translation(x.scalingPivot * -1.0);
    Parts parts;
    parts.rotation = Rpre * R * RpostInv;
    parts.scaling = S;
    parts.full = T * Roff * Rp * parts.rotation * RpInv * Soff * Sp * S * SpInv;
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
        case InheritType::RSrs: return parentGlobal * l.full;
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

}  // namespace fbx
