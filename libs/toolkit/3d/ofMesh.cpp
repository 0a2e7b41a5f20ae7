/*
 * Holds a mesh as parallel arrays of vertices, colours, normals and texture coordinates plus an
 * index list, with a changed flag per array and a cached face list. Every mutator, the non-const
 * array getters included, raises its array's flag and marks the face cache dirty; each
 * have...Changed() query reads and resets one flag, so a change is reported once. getUniqueFaces
 * rebuilds the cache lazily, draw hands the arrays to GL client-side arrays, and the static plane,
 * sphere and box builders produce meshes with a normal and texture coordinate per vertex.
 */
#include "ofMesh.h"

#include <cmath>

#include "ofGLFrameProfile.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofLog.h"

ofMesh::ofMesh() = default;

// Only the vertex flag is raised here.
ofMesh::ofMesh(ofPrimitiveMode m, const std::vector<ofVec3f>& verts) : vertices(verts), mode(m) {
	bVertsChanged = true;
}

// Raised after bulk changes that touch every array.
void ofMesh::changedAll() {
	bVertsChanged = bColorsChanged = bNormalsChanged = bTexCoordsChanged = bIndicesChanged = true;
	bFacesDirty = true;
}

void ofMesh::clear() {
	vertices.clear();
	colors.clear();
	normals.clear();
	texCoords.clear();
	indices.clear();
	changedAll();
}

void ofMesh::clearVertices() {
	vertices.clear();
	bVertsChanged = true;
	bFacesDirty = true;
}
void ofMesh::clearNormals() {
	normals.clear();
	bNormalsChanged = true;
	bFacesDirty = true;
}
void ofMesh::clearColors() {
	colors.clear();
	bColorsChanged = true;
	bFacesDirty = true;
}
void ofMesh::clearTexCoords() {
	texCoords.clear();
	bTexCoordsChanged = true;
	bFacesDirty = true;
}
void ofMesh::clearIndices() {
	indices.clear();
	bIndicesChanged = true;
	bFacesDirty = true;
}

void ofMesh::addVertex(const ofVec3f& v) {
	vertices.push_back(v);
	bVertsChanged = true;
	bFacesDirty = true;
}
void ofMesh::addVertices(const std::vector<ofVec3f>& v) { addVertices(v.data(), static_cast<int>(v.size())); }
// An amt of 0 inserts nothing but still raises the flags.
void ofMesh::addVertices(const ofVec3f* v, int amt) {
	vertices.insert(vertices.end(), v, v + amt);
	bVertsChanged = true;
	bFacesDirty = true;
}
void ofMesh::addNormal(const ofVec3f& n) {
	normals.push_back(n);
	bNormalsChanged = true;
	bFacesDirty = true;
}
void ofMesh::addNormals(const std::vector<ofVec3f>& n) {
	normals.insert(normals.end(), n.begin(), n.end());
	bNormalsChanged = true;
	bFacesDirty = true;
}
void ofMesh::addColor(const ofFloatColor& c) {
	colors.push_back(c);
	bColorsChanged = true;
	bFacesDirty = true;
}
void ofMesh::addColors(const std::vector<ofFloatColor>& c) {
	colors.insert(colors.end(), c.begin(), c.end());
	bColorsChanged = true;
	bFacesDirty = true;
}
void ofMesh::addTexCoord(const ofVec2f& t) {
	texCoords.push_back(t);
	bTexCoordsChanged = true;
	bFacesDirty = true;
}
void ofMesh::addTexCoords(const std::vector<ofVec2f>& t) {
	texCoords.insert(texCoords.end(), t.begin(), t.end());
	bTexCoordsChanged = true;
	bFacesDirty = true;
}
void ofMesh::addIndex(ofIndexType i) {
	indices.push_back(i);
	bIndicesChanged = true;
	bFacesDirty = true;
}
void ofMesh::addIndices(const std::vector<ofIndexType>& i) { addIndices(i.data(), static_cast<int>(i.size())); }
void ofMesh::addIndices(const ofIndexType* i, int amt) {
	indices.insert(indices.end(), i, i + amt);
	bIndicesChanged = true;
	bFacesDirty = true;
}
// Indices are not checked against the vertex count here; draw and getUniqueFaces do that later.
void ofMesh::addTriangle(ofIndexType a, ofIndexType b, ofIndexType c) {
	addIndex(a);
	addIndex(b);
	addIndex(c);
}

namespace {
// An out-of-range index is logged, as "removeVertex(): index 5 out of bounds", and the vector left
// as is; callers raise their flags either way.
template <typename T>
void eraseAt(std::vector<T>& v, ofIndexType i, const char* what) {
	if (i >= v.size()) {
		ofLogError("ofMesh") << "remove" << what << "(): index " << i << " out of bounds";
		return;
	}
	// Later elements shift down by one; entries in indices are not adjusted, so after removeVertex
	// they may point one element further on.
	v.erase(v.begin() + i);
}
// Same bounds rule as eraseAt; the log line starts with "set".
template <typename T>
void setAt(std::vector<T>& v, ofIndexType i, const T& value, const char* what) {
	if (i >= v.size()) {
		ofLogError("ofMesh") << "set" << what << "(): index " << i << " out of bounds";
		return;
	}
	v[i] = value;
}
} // namespace

void ofMesh::removeVertex(ofIndexType i) {
	eraseAt(vertices, i, "Vertex");
	bVertsChanged = true;
	bFacesDirty = true;
}
void ofMesh::removeNormal(ofIndexType i) {
	eraseAt(normals, i, "Normal");
	bNormalsChanged = true;
	bFacesDirty = true;
}
void ofMesh::removeColor(ofIndexType i) {
	eraseAt(colors, i, "Color");
	bColorsChanged = true;
	bFacesDirty = true;
}
void ofMesh::removeTexCoord(ofIndexType i) {
	eraseAt(texCoords, i, "TexCoord");
	bTexCoordsChanged = true;
	bFacesDirty = true;
}
void ofMesh::removeIndex(ofIndexType i) {
	eraseAt(indices, i, "Index");
	bIndicesChanged = true;
	bFacesDirty = true;
}

void ofMesh::setVertex(ofIndexType i, const ofVec3f& v) {
	setAt(vertices, i, v, "Vertex");
	bVertsChanged = true;
	bFacesDirty = true;
}
void ofMesh::setNormal(ofIndexType i, const ofVec3f& n) {
	setAt(normals, i, n, "Normal");
	bNormalsChanged = true;
	bFacesDirty = true;
}
void ofMesh::setColor(ofIndexType i, const ofFloatColor& c) {
	setAt(colors, i, c, "Color");
	bColorsChanged = true;
	bFacesDirty = true;
}
void ofMesh::setTexCoord(ofIndexType i, const ofVec2f& t) {
	setAt(texCoords, i, t, "TexCoord");
	bTexCoordsChanged = true;
	bFacesDirty = true;
}
void ofMesh::setIndex(ofIndexType i, ofIndexType v) {
	setAt(indices, i, v, "Index");
	bIndicesChanged = true;
	bFacesDirty = true;
}

// Handing out a writable reference counts as a change, even if the caller only reads through it.
std::vector<ofVec3f>& ofMesh::getVertices() {
	bVertsChanged = true;
	bFacesDirty = true;
	return vertices;
}
std::vector<ofVec3f>& ofMesh::getNormals() {
	bNormalsChanged = true;
	bFacesDirty = true;
	return normals;
}
std::vector<ofFloatColor>& ofMesh::getColors() {
	bColorsChanged = true;
	bFacesDirty = true;
	return colors;
}
std::vector<ofVec2f>& ofMesh::getTexCoords() {
	bTexCoordsChanged = true;
	bFacesDirty = true;
	return texCoords;
}
std::vector<ofIndexType>& ofMesh::getIndices() {
	bIndicesChanged = true;
	bFacesDirty = true;
	return indices;
}

namespace {
// Returns the flag and resets it, so each change is reported to one have...Changed() call only.
bool consume(bool& flag) {
	bool was = flag;
	flag = false;
	return was;
}
} // namespace

bool ofMesh::haveVertsChanged() { return consume(bVertsChanged); }
bool ofMesh::haveNormalsChanged() { return consume(bNormalsChanged); }
bool ofMesh::haveColorsChanged() { return consume(bColorsChanged); }
bool ofMesh::haveTexCoordsChanged() { return consume(bTexCoordsChanged); }
bool ofMesh::haveIndicesChanged() { return consume(bIndicesChanged); }

ofVec3f ofMesh::getCentroid() const {
	if (vertices.empty()) {
		ofLogWarning("ofMesh") << "getCentroid(): mesh has no vertices, returning 0,0,0";
		return ofVec3f();
	}
	ofVec3f sum;
	for (const ofVec3f& v : vertices) sum += v;
	// Plain average over the vertex array; indices are ignored, so unused or repeated vertices
	// weigh as listed.
	return sum / static_cast<float>(vertices.size());
}

void ofMesh::append(const ofMesh& mesh) {
	// Appended indices are shifted by the old vertex count: with 4 vertices present, an appended
	// index 2 becomes 6.
	ofIndexType offset = static_cast<ofIndexType>(vertices.size());
	vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
	colors.insert(colors.end(), mesh.colors.begin(), mesh.colors.end());
	normals.insert(normals.end(), mesh.normals.begin(), mesh.normals.end());
	texCoords.insert(texCoords.end(), mesh.texCoords.begin(), mesh.texCoords.end());
	for (ofIndexType i : mesh.indices) indices.push_back(i + offset);
	changedAll();
}

void ofMesh::setupIndicesAuto() {
	// Replaces any index list with 0..n-1, one per vertex.
	indices.resize(vertices.size());
	for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<ofIndexType>(i);
	bIndicesChanged = true;
	bFacesDirty = true;
}

const std::vector<ofMeshFace>& ofMesh::getUniqueFaces() const {
	// faces is a cache filled on demand from this const method; any mutator marks it dirty.
	if (!bFacesDirty) {
		return faces;
	}
	faces.clear();
	// The flag is cleared before the mode check, so a non-triangle mesh warns once and then
	// returns the empty cache until it changes again.
	bFacesDirty = false;
	if (mode != OF_PRIMITIVE_TRIANGLES) {
		ofLogWarning("ofMesh") << "getUniqueFaces(): only works with triangle meshes";
		return faces;
	}
	// Faces referencing elements that do not exist are left out rather than read past the arrays.
	for (size_t i = 0; i + 2 < indices.size(); i += 3) {
		// The loop test i + 2 < size cannot wrap, and indices short of a full triangle are
		// dropped: 7 indices give faces from indices 0..5.
		ofMeshFace face;
		bool valid = true;
		for (int k = 0; k < 3; ++k) {
			ofIndexType idx = indices[i + k];
			if (idx >= vertices.size()) {
				valid = false;
				break;
			}
			face.setVertex(k, vertices[idx]);
			// A corner whose index lies past a shorter attribute array keeps that attribute unset,
			// while the face still reports the attribute whenever its array is non-empty.
			if (!normals.empty() && idx < normals.size()) face.setNormal(k, normals[idx]);
			if (!colors.empty() && idx < colors.size()) face.setColor(k, colors[idx]);
			if (!texCoords.empty() && idx < texCoords.size()) face.setTexCoord(k, texCoords[idx]);
		}
		if (!valid) {
			ofLogWarning("ofMesh") << "getUniqueFaces(): index out of range, face skipped";
			continue;
		}
		face.setHasNormals(!normals.empty());
		face.setHasColors(!colors.empty());
		face.setHasTexcoords(!texCoords.empty());
		faces.push_back(face);
	}
	return faces;
}

// Builds an unindexed mesh of three vertices per face, then indices 0..n-1: two faces give 6
// vertices and indices 0 to 5. Which attribute arrays exist is decided by the first face alone.
void ofMesh::setFromTriangles(const std::vector<ofMeshFace>& tris, bool bUseFaceNormal) {
	if (tris.empty()) {
		ofLogWarning("ofMesh") << "setFromTriangles(): ignoring empty tris vector";
		return;
	}
	const ofMeshFace& first = tris.front();
	vertices.resize(tris.size() * 3);
	// Face normals need the normal array even when the faces carry none.
	bool withNormals = first.hasNormals() || bUseFaceNormal;
	if (withNormals)
		normals.resize(vertices.size());
	else
		normals.clear();
	if (first.hasColors())
		colors.resize(vertices.size());
	else
		colors.clear();
	if (first.hasTexcoords())
		texCoords.resize(vertices.size());
	else
		texCoords.clear();
	size_t v = 0;
	for (const ofMeshFace& f : tris) {
		for (int k = 0; k < 3; ++k, ++v) {
			vertices[v] = f.getVertex(k);
			// With bUseFaceNormal the face normal is repeated on all three corners.
			if (withNormals) normals[v] = bUseFaceNormal ? f.getFaceNormal() : f.getNormal(k);
			if (first.hasColors()) colors[v] = f.getColor(k);
			if (first.hasTexcoords()) texCoords[v] = f.getTexCoord(k);
		}
	}
	setupIndicesAuto();
	changedAll();
}

void ofMesh::draw(ofPolyRenderMode renderType) {
	size_t n = vertices.size();
	if (n == 0) {
		return;
	}
	// Arrays shorter than the vertex array are not handed to GL: it would read past them.
	bool withColors = useColors && colors.size() >= n;
	bool withNormals = useNormals && normals.size() >= n;
	bool withTex = useTextures && texCoords.size() >= n;
	// One index at or past the vertex count aborts the draw before any GL state is changed.
	if (!indices.empty()) {
		for (ofIndexType i : indices) {
			if (i >= n) {
				ofLogError("ofMesh") << "draw(): index " << i << " out of range of " << n << " vertices";
				return;
			}
		}
	}
	// The polygon mode is saved here and restored by glPopAttrib at the end.
	glPushAttrib(GL_POLYGON_BIT);
	glPolygonMode(GL_FRONT_AND_BACK, ofGetGLPolyMode(renderType));
	glEnableClientState(GL_VERTEX_ARRAY);
	glVertexPointer(3, GL_FLOAT, sizeof(ofVec3f), vertices.data());
	if (withNormals) {
		glEnableClientState(GL_NORMAL_ARRAY);
		glNormalPointer(GL_FLOAT, sizeof(ofVec3f), normals.data());
	}
	if (withColors) {
		glEnableClientState(GL_COLOR_ARRAY);
		// Colours start at the r member of the first element and advance by sizeof(ofFloatColor),
		// four floats per vertex.
		glColorPointer(4, GL_FLOAT, sizeof(ofFloatColor), &colors[0].r);
	}
	if (withTex) {
		glEnableClientState(GL_TEXTURE_COORD_ARRAY);
		glTexCoordPointer(2, GL_FLOAT, sizeof(ofVec2f), texCoords.data());
	}
	GLenum glMode = ofGetGLPrimitiveMode(mode);
	if (!indices.empty()) {
		ofGLCountDraw();
		// Indices go to GL as GL_UNSIGNED_INT, so ofIndexType has to match that 32-bit unsigned
		// layout.
		glDrawElements(glMode, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
	} else {
		ofGLCountDraw();
		glDrawArrays(glMode, 0, static_cast<GLsizei>(n));
	}
	if (withNormals) glDisableClientState(GL_NORMAL_ARRAY);
	if (withTex) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	if (withColors) {
		glDisableClientState(GL_COLOR_ARRAY);
		// The GL colour is undefined after a colour array; put the style's colour back.
		ofSetColor(ofGetStyle().color);
	}
	glPopAttrib();
}

// Builds a columns x rows grid centred on the origin in the z = 0 plane, facing +z, with texture
// coordinates from 0 to 1; fewer than 2 columns or rows are raised to 2.
ofMesh ofMesh::plane(float width, float height, int columns, int rows, ofPrimitiveMode mode) {
	ofMesh mesh;
	if (mode != OF_PRIMITIVE_TRIANGLE_STRIP && mode != OF_PRIMITIVE_TRIANGLES) {
		ofLogWarning("ofMesh") << "plane(): primitive mode must be triangles or triangle strip, using triangles";
		mode = OF_PRIMITIVE_TRIANGLES;
	}
	columns = std::max(columns, 2);
	rows = std::max(rows, 2);
	mesh.setMode(mode);
	for (int iy = 0; iy < rows; ++iy) {
		for (int ix = 0; ix < columns; ++ix) {
			// columns 3 and width 10 give u of 0, 0.5 and 1 and x of -5, 0 and 5.
			float u = ix / float(columns - 1);
			float v = iy / float(rows - 1);
			mesh.addVertex(ofVec3f(u * width - width / 2, v * height - height / 2, 0));
			mesh.addTexCoord(ofVec2f(u, v));
			mesh.addNormal(ofVec3f(0, 0, 1));
		}
	}
	auto idx = [columns](int x, int y) { return static_cast<ofIndexType>(y * columns + x); };
	if (mode == OF_PRIMITIVE_TRIANGLES) {
		for (int y = 0; y < rows - 1; ++y) {
			for (int x = 0; x < columns - 1; ++x) {
				// Each cell gives two triangles sharing the diagonal from (x + 1, y) to (x, y +
				// 1).
				mesh.addTriangle(idx(x, y), idx(x + 1, y), idx(x, y + 1));
				mesh.addTriangle(idx(x + 1, y), idx(x + 1, y + 1), idx(x, y + 1));
			}
		}
	} else {
		// Serpentine strip: left to right on even rows, back on odd rows.
		for (int y = 0; y < rows - 1; ++y) {
			if (y % 2 == 0) {
				for (int x = 0; x < columns; ++x) {
					mesh.addIndex(idx(x, y));
					mesh.addIndex(idx(x, y + 1));
				}
			} else {
				// Odd rows run back from the right and close at (0, y + 1). A 3 x 3 grid gives 0,
				// 3, 1, 4, 2, 5 for row 0 and 8, 4, 7, 3, 6 for row 1.
				for (int x = columns - 1; x > 0; --x) {
					mesh.addIndex(idx(x, y + 1));
					mesh.addIndex(idx(x - 1, y));
				}
				mesh.addIndex(idx(0, y + 1));
			}
		}
	}
	return mesh;
}

// Builds res + 1 rings of 2 * res + 1 vertices; the last vertex of a ring repeats the first at phi
// = 2 PI, so the texture seam has its own vertices. res below 2 becomes 2, giving 3 rings of 5, 15
// vertices.
ofMesh ofMesh::sphere(float radius, int res, ofPrimitiveMode mode) {
	ofMesh mesh;
	if (mode != OF_PRIMITIVE_TRIANGLE_STRIP && mode != OF_PRIMITIVE_TRIANGLES) {
		ofLogWarning("ofMesh") << "sphere(): primitive mode must be triangles or triangle strip, using triangles";
		mode = OF_PRIMITIVE_TRIANGLES;
	}
	res = std::max(res, 2);
	mesh.setMode(mode);
	int segs = 2 * res + 1;
	for (int i = 0; i <= res; ++i) {
		double theta = PI - i * PI / res; // ring 0 is the bottom pole
		for (int j = 0; j < segs; ++j) {
			double phi = j * PI / res;
			// The unit normal has y = cos theta, so ring 0 (theta = PI) sits at y = -1; the vertex
			// is the normal scaled by radius.
			ofVec3f n(static_cast<float>(std::sin(theta) * std::sin(phi)), static_cast<float>(std::cos(theta)),
			          static_cast<float>(std::sin(theta) * std::cos(phi)));
			mesh.addNormal(n);
			mesh.addVertex(n * radius);
			mesh.addTexCoord(ofVec2f(j / float(2 * res), i / float(res)));
		}
	}
	auto idx = [segs](int ring, int seg) { return static_cast<ofIndexType>(ring * segs + seg); };
	if (mode == OF_PRIMITIVE_TRIANGLE_STRIP) {
		for (int y = 0; y < res; ++y) {
			for (int x = 0; x < segs; ++x) {
				mesh.addIndex(idx(y, x));
				mesh.addIndex(idx(y + 1, x));
			}
		}
	} else {
		for (int y = 0; y < res; ++y) {
			for (int x = 0; x < segs - 1; ++x) {
				// Triangles that collapse onto a pole are left out.
				if (y > 0) mesh.addTriangle(idx(y, x), idx(y, x + 1), idx(y + 1, x + 1));
				if (y + 1 < res) mesh.addTriangle(idx(y, x), idx(y + 1, x + 1), idx(y + 1, x));
			}
		}
	}
	return mesh;
}

namespace {
// One box face: a (resU+1) x (resV+1) grid from `corner` along u and v, counter-clockwise seen from outside.
void addBoxFace(ofMesh& mesh, const ofVec3f& corner, const ofVec3f& u, const ofVec3f& v, const ofVec3f& normal,
                int resU, int resV) {
	// This face's indices start after the vertices already in the mesh.
	ofIndexType base = static_cast<ofIndexType>(mesh.getNumVertices());
	for (int j = 0; j <= resV; ++j) {
		for (int i = 0; i <= resU; ++i) {
			// resU 2 places vertices at fu 0, 0.5 and 1 along u.
			float fu = i / float(resU);
			float fv = j / float(resV);
			mesh.addVertex(corner + u * fu + v * fv);
			mesh.addNormal(normal);
			mesh.addTexCoord(ofVec2f(fu, fv));
		}
	}
	auto idx = [&](int i, int j) { return static_cast<ofIndexType>(base + j * (resU + 1) + i); };
	for (int j = 0; j < resV; ++j) {
		for (int i = 0; i < resU; ++i) {
			// Both triangles share the diagonal from (i, j) to (i + 1, j + 1).
			mesh.addTriangle(idx(i, j), idx(i + 1, j), idx(i + 1, j + 1));
			mesh.addTriangle(idx(i, j), idx(i + 1, j + 1), idx(i, j + 1));
		}
	}
}
} // namespace

// Each of the six faces gets its own vertices, so corners are duplicated and every face keeps its
// own normal; resolutions below 1 become 1. With all resolutions 1 the box has 24 vertices and 12
// triangles.
ofMesh ofMesh::box(float w, float h, float d, int resX, int resY, int resZ) {
	ofMesh mesh;
	mesh.setMode(OF_PRIMITIVE_TRIANGLES);
	resX = std::max(resX, 1);
	resY = std::max(resY, 1);
	resZ = std::max(resZ, 1);
	float hw = w / 2, hh = h / 2, hd = d / 2;
	addBoxFace(mesh, ofVec3f(-hw, -hh, hd), ofVec3f(w, 0, 0), ofVec3f(0, h, 0), ofVec3f(0, 0, 1), resX, resY); // front
	// Side faces use resZ along the depth, and top and bottom use it along v.
	addBoxFace(mesh, ofVec3f(hw, -hh, hd), ofVec3f(0, 0, -d), ofVec3f(0, h, 0), ofVec3f(1, 0, 0), resZ, resY); // right
	addBoxFace(mesh, ofVec3f(-hw, -hh, -hd), ofVec3f(0, 0, d), ofVec3f(0, h, 0), ofVec3f(-1, 0, 0), resZ, resY); // left
	addBoxFace(mesh, ofVec3f(hw, -hh, -hd), ofVec3f(-w, 0, 0), ofVec3f(0, h, 0), ofVec3f(0, 0, -1), resX, resY); // back
	addBoxFace(mesh, ofVec3f(-hw, hh, hd), ofVec3f(w, 0, 0), ofVec3f(0, 0, -d), ofVec3f(0, 1, 0), resX, resZ);   // top
	addBoxFace(mesh, ofVec3f(-hw, -hh, -hd), ofVec3f(w, 0, 0), ofVec3f(0, 0, d), ofVec3f(0, -1, 0), resX,
	           resZ); // bottom
	return mesh;
}
