// Feeds arbitrary bytes (binary and ASCII FBX seeds) to the FBX reader and walks whatever it
// accepts, so that out-of-range reads anywhere in the document model show up.
#include <cstddef>
#include <cstdint>

#include "fbx/Scene.h"

namespace {

void walk(fbx::Scene& scene) {
	const fbx::Time times[] = {fbx::Time(INT64_MIN), fbx::Time(0), fbx::Time::fromSeconds(0.37), fbx::Time::infinite()};
	for (const fbx::Node* n : scene.nodes()) {
		for (fbx::Time t : times) (void)n->evaluateGlobalTransform(t);
		(void)n->geometricTransform();
		(void)n->isSkeletonRoot();
	}
	for (fbx::Mesh* m : scene.meshes()) {
		fbx::Vector4 v;
		const std::string set = m->uvs.empty() ? std::string() : m->uvs[0].name;
		for (int p = 0; p < m->polygonCount() && p < 4096; ++p) {
			(void)m->polygonMaterial(p);
			for (int k = 0; k < m->polygonSize(p) && k < 16; ++k) {
				(void)m->polygonVertex(p, k);
				(void)m->polygonVertexNormal(p, k, v);
				(void)m->polygonVertexUV(p, k, set, v);
			}
		}
		for (size_t i = 0; i < m->controlPoints.size() && i < 4096; ++i)
			(void)m->controlPointNormal(static_cast<int>(i), v);
		for (const fbx::BlendShape* b : m->blendShapes)
			for (const fbx::BlendShapeChannel* c : b->channels)
				for (const fbx::Shape* s : c->targets) (void)s->controlPoints(*m);
		if (m->polygonVertices.size() < 100000) m->triangulate();
	}
	for (const fbx::AnimCurve* c : scene.animCurves())
		for (fbx::Time t : times) (void)c->evaluate(t);
	for (const fbx::Material* mat : scene.materials()) {
		fbx::Vector4 c;
		(void)mat->getColor("DiffuseColor", c);
		(void)mat->fileTextures("DiffuseColor");
	}
	scene.convertAxisSystem({2, 1, 1, -1, 0, 1});
	scene.convertUnit(100.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	// The production limits: run under a memory cap (fuzz.flags), they must hold it.
	fbx::Scene scene;
	if (scene.loadFromMemory(data, size)) walk(scene);
	return 0;
}
