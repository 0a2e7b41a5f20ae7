#include "ofxFBXMesh.h"

#include "ofConsoleLine.h"

#include <iostream>

#include "ofGLFrameProfile.h"
#include "ofGLUtils.h"
#include "ofLog.h"
#include "ofxFBXMeshMaterial.h"
#include "ofxFBXScene.h"

namespace {

ofVec3f toVec3(const fbx::Vector4& v) {
	return ofVec3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

ofVec2f toVec2(const fbx::Vector4& v) { return ofVec2f(static_cast<float>(v.x), static_cast<float>(v.y)); }

// What the built mesh is made of, before it goes into the ofMesh.
struct MeshArrays {
	std::vector<ofVec3f> vertices;
	std::vector<ofVec3f> normals;
	std::vector<ofVec2f> texCoords;
	std::vector<ofIndexType> indices;
};

// The polygons' material indices when the materials are given per polygon, else null.
const std::vector<int>* materialPerPolygon(const fbx::Mesh& m) {
	if (m.materials.empty()) return nullptr;
	const fbx::LayerElement& element = m.materials[0];
	const bool perPolygon = element.mapping == fbx::MappingMode::ByPolygon && !element.index.empty() &&
	                        element.index.size() == static_cast<size_t>(m.polygonCount());
	return perPolygon ? &element.index : nullptr;
}

// One index range per material when the materials are given per polygon, else one for all. The
// ranges' triangle counts start at 0 and count the triangles as they are placed.
std::vector<ofxFBXSubMesh> planSubMeshes(const std::vector<int>* materialOf) {
	std::vector<ofxFBXSubMesh> subMeshes;
	if (materialOf) {
		for (int index : *materialOf) {
			const size_t record = index < 0 ? 0 : static_cast<size_t>(index);
			if (subMeshes.size() < record + 1) subMeshes.resize(record + 1);
			subMeshes[record].triangleCount++;
		}
		int offset = 0;
		for (ofxFBXSubMesh& record : subMeshes) {
			record.indexOffset = offset;
			offset += 3 * record.triangleCount;
			record.triangleCount = 0;
		}
	}
	if (subMeshes.empty()) subMeshes.resize(1);
	return subMeshes;
}

// Where polygon p's three corner indices go: the next free slot of its material's range, which
// is counted as taken.
size_t placeTriangle(std::vector<ofxFBXSubMesh>& subMeshes, const std::vector<int>* materialOf, int p) {
	ofxFBXSubMesh* record = &subMeshes[0];
	if (materialOf) {
		const int index = (*materialOf)[static_cast<size_t>(p)];
		record = &subMeshes[index < 0 ? 0 : static_cast<size_t>(index)];
	}
	const size_t base = static_cast<size_t>(record->indexOffset) + 3 * static_cast<size_t>(record->triangleCount);
	record->triangleCount++;
	record->indexCount += 3;
	return base;
}

// Values of a per-control-point layer element, one per control point.
template <class T, class Convert>
std::vector<T> perControlPoint(const fbx::LayerElement& element, size_t controlPoints, Convert convert) {
	std::vector<T> values(controlPoints);
	for (size_t i = 0; i < controlPoints; ++i) {
		const int slot = element.slot(static_cast<int>(i), -1, -1);
		if (slot >= 0) values[i] = convert(element.direct[static_cast<size_t>(slot)]);
	}
	return values;
}

// One vertex per control point, shared by the triangles that use it.
MeshArrays controlPointArrays(const fbx::Mesh& m, std::vector<ofxFBXSubMesh>& subMeshes,
                              const std::vector<int>* materialOf, bool hasNormals, bool hasUVs) {
	const std::string& nodeName = m.node(0)->name;
	const int polygonCount = m.polygonCount();
	MeshArrays a;
	a.indices.assign(static_cast<size_t>(polygonCount) * 3, 0);
	a.vertices.reserve(m.controlPoints.size());
	for (const fbx::Vector4& p : m.controlPoints) a.vertices.push_back(toVec3(p));
	// Each polygon's corners go to its material's range, so every material draws its own.
	for (int p = 0; p < polygonCount; ++p) {
		const size_t base = placeTriangle(subMeshes, materialOf, p);
		for (int k = 0; k < 3; ++k) {
			const int corner = m.polygonVertex(p, k);
			a.indices[base + static_cast<size_t>(k)] = corner < 0 ? 0 : static_cast<ofIndexType>(corner);
		}
	}
	if (hasNormals) {
		ofConsoleLine() << "ofxFBXMesh :: we have normals for " << nodeName;
		ofConsoleLine() << "ofxFBXMesh :: normals by control point for " << nodeName;
		a.normals = perControlPoint<ofVec3f>(m.normals[0], m.controlPoints.size(), toVec3);
	}
	if (hasUVs) {
		ofConsoleLine() << "ofxFBXMesh :: we have tex coords for " << nodeName;
		ofConsoleLine() << "ofxFBXMesh :: tex coords by control point " << nodeName;
		a.texCoords = perControlPoint<ofVec2f>(m.uvs[0], m.controlPoints.size(), toVec2);
	}
	return a;
}

// Three unshared vertices per triangle, each with its corner's own normal and coordinates.
MeshArrays polygonVertexArrays(const fbx::Mesh& m, std::vector<ofxFBXSubMesh>& subMeshes,
                               const std::vector<int>* materialOf, bool hasNormals, bool hasUVs) {
	const int polygonCount = m.polygonCount();
	const size_t corners = static_cast<size_t>(polygonCount) * 3;
	const std::vector<std::string> uvSets = m.uvSetNames();
	// Coordinates need both a UV element and a named set to look them up in.
	const bool writeUVs = hasUVs && !uvSets.empty();
	MeshArrays a;
	a.indices.assign(corners, 0);
	a.vertices.resize(corners);
	if (hasNormals) a.normals.resize(corners);
	if (writeUVs) a.texCoords.resize(corners);
	size_t v = 0;
	fbx::Vector4 value;
	for (int p = 0; p < polygonCount; ++p) {
		const size_t base = placeTriangle(subMeshes, materialOf, p);
		for (int k = 0; k < 3; ++k, ++v) {
			a.indices[base + static_cast<size_t>(k)] = static_cast<ofIndexType>(v);
			const int corner = m.polygonVertex(p, k);
			if (corner < 0) continue; // a missing corner stays at the origin
			a.vertices[v] = toVec3(m.controlPoints[static_cast<size_t>(corner)]);
			if (hasNormals && m.polygonVertexNormal(p, k, value)) a.normals[v] = toVec3(value);
			if (writeUVs && m.polygonVertexUV(p, k, uvSets.front(), value)) a.texCoords[v] = toVec2(value);
		}
	}
	return a;
}

} // namespace

void ofxFBXMesh::setup(fbx::Node* node, const ofxFBXScene* owner) {
	scene = owner;
	ofxFBXNode::setup(node);
	setFBXMesh(node ? node->mesh : nullptr);
}

void ofxFBXMesh::setFBXMesh(fbx::Mesh* m) {
	fbxMesh = m;
	mesh.clear();
	subMeshes.clear();
	if (!m || !m->node(0)) {
		ofLogError("ofxFBXMesh", " error setFBXMesh, lMesh->GetNode failed");
		return;
	}
	const std::vector<int>* materialOf = materialPerPolygon(*m);
	subMeshes = planSubMeshes(materialOf);

	const bool hasNormals = !m->normals.empty() && m->normals[0].mapping != fbx::MappingMode::None;
	const bool hasUVs = !m->uvs.empty() && m->uvs[0].mapping != fbx::MappingMode::None;
	const bool normalsByControlPoint = !hasNormals || m->normals[0].mapping == fbx::MappingMode::ByControlPoint;
	const bool uvsByControlPoint = !hasUVs || m->uvs[0].mapping == fbx::MappingMode::ByControlPoint;
	bAllByControlPoint = normalsByControlPoint && uvsByControlPoint;

	const MeshArrays arrays = bAllByControlPoint ? controlPointArrays(*m, subMeshes, materialOf, hasNormals, hasUVs)
	                                             : polygonVertexArrays(*m, subMeshes, materialOf, hasNormals, hasUVs);
	buildMesh(arrays.vertices, arrays.normals, arrays.texCoords, arrays.indices);
	skinning.setup(m, bAllByControlPoint);
	bSkinningBound = false;
}

void ofxFBXMesh::buildMesh(const std::vector<ofVec3f>& vertices, const std::vector<ofVec3f>& normals,
                           const std::vector<ofVec2f>& texCoords, const std::vector<ofIndexType>& indices) {
	mesh.setMode(OF_PRIMITIVE_TRIANGLES);
	mesh.addVertices(vertices);
	if (!normals.empty()) mesh.addNormals(normals);
	if (!texCoords.empty()) mesh.addTexCoords(texCoords);
	mesh.addIndices(indices);
	if (!mesh.getVertices().empty()) (scene ? scene->gl : ofxFBXGL()).setMesh(vbo, mesh);
	baseMesh = mesh;
}

void ofxFBXMesh::configureMesh(ofMesh& target) const { target = mesh; }

void ofxFBXMesh::updateMesh(ofMesh* target, fbx::Time& time, const fbx::AnimLayer* layer, const fbx::Pose* pose) {
	if (!bSkinningBound && scene) {
		skinning.bind(scene->clusters, scene->bones);
		bSkinningBound = true;
	}
	skinning.update(target, time, layer, pose);
}

void ofxFBXMesh::draw(ofMesh* target) {
	// Left on for whatever is drawn next, whether or not this mesh draws.
	glEnable(GL_NORMALIZE);
	if (!target || !vbo.getIsAllocated() || subMeshes.empty()) return;
	// The index buffer addresses the built mesh's vertices: a copy of another size would have GL
	// read past the uploaded arrays.
	const ofMesh& copy = *target;
	const int vertexCount = static_cast<int>(mesh.getNumVertices());
	if (static_cast<int>(copy.getNumVertices()) != vertexCount) return;

	// Every player shares this buffer, so each draw uploads the copy's own attributes whatever
	// its change flags say: another player may have uploaded its own since.
	vbo.updateVertexData(copy.getVertices().data(), vertexCount);
	if (copy.getNumNormals() == copy.getNumVertices() && vbo.getNormalId())
		vbo.updateNormalData(copy.getNormals().data(), vertexCount);
	if (copy.getNumTexCoords() == copy.getNumVertices() && vbo.getTexCoordId())
		vbo.updateTexCoordData(copy.getTexCoords().data(), vertexCount);
	if (copy.getNumColors() == copy.getNumVertices() && vbo.getColorId())
		vbo.updateColorData(copy.getColors().data(), vertexCount);

	glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
	vbo.bind();
	const fbx::Node* node = fbxMesh ? fbxMesh->node(0) : nullptr;
	const bool textured = copy.usingTextures() && copy.hasTexCoords();
	for (size_t i = 0; i < subMeshes.size(); ++i) {
		const ofxFBXSubMesh& record = subMeshes[i];
		// An empty range still begins and ends its material: what its end leaves (no texture
		// bound) is what the ranges after it start from. Drawing no index is no error.
		ofxFBXMeshMaterial* material = scene ? scene->getMaterialOf(node, static_cast<int>(i)) : nullptr;
		bool texturesWereOn = false;
		if (material) {
			texturesWereOn = material->areTexturesEnabled();
			if (!textured) material->disableTextures();
			material->begin();
		}
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo.getIndexId());
		ofGLCountDraw();
		glDrawElements(GL_TRIANGLES, record.indexCount, GL_UNSIGNED_INT,
		               reinterpret_cast<const void*>(static_cast<uintptr_t>(record.indexOffset) * sizeof(ofIndexType)));
		if (material) {
			material->end();
			if (texturesWereOn)
				material->enableTextures();
			else
				material->disableTextures();
		}
	}
	vbo.unbind();
}
