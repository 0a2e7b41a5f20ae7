/*
 * Keeps five parallel arrays (vertices, colours, normals, texture coordinates and indices) plus a
 * primitive mode, and tracks edits through per-array change flags that the non-const array getters
 * set and the have...Changed calls read back. A list of faces is cached in mutable members, so the
 * const getUniqueFaces can fill it on demand under the guard of bFacesDirty. The enable and
 * disable calls only flip booleans that the using... accessors report. Nothing in these
 * declarations ties the array lengths to one another.
 */
#pragma once

#include <vector>

#include "ofColor.h"
#include "ofConstants.h"
#include "ofMeshFace.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

// Vertices with optional colours, normals, texture coordinates and indices,
// drawn with client-side arrays.
class ofMesh {
public:
	ofMesh();
	ofMesh(ofPrimitiveMode mode, const std::vector<ofVec3f>& verts);
	virtual ~ofMesh() = default;

	// Only stores the mode; no change flag and no face-cache flag is touched here.
	void setMode(ofPrimitiveMode m) { mode = m; }
	ofPrimitiveMode getMode() const { return mode; }

	void clear();
	void clearVertices();
	void clearNormals();
	void clearColors();
	void clearTexCoords();
	void clearIndices();

	void addVertex(const ofVec3f& v);
	void addVertices(const std::vector<ofVec3f>& verts);
	void addVertices(const ofVec3f* verts, int amt);
	void addNormal(const ofVec3f& n);
	void addNormals(const std::vector<ofVec3f>& norms);
	void addColor(const ofFloatColor& c);
	void addColors(const std::vector<ofFloatColor>& cols);
	void addTexCoord(const ofVec2f& t);
	void addTexCoords(const std::vector<ofVec2f>& tcs);
	void addIndex(ofIndexType i);
	void addIndices(const std::vector<ofIndexType>& inds);
	void addIndices(const ofIndexType* inds, int amt);
	void addTriangle(ofIndexType a, ofIndexType b, ofIndexType c);

	void removeVertex(ofIndexType index);
	void removeNormal(ofIndexType index);
	void removeColor(ofIndexType index);
	void removeTexCoord(ofIndexType index);
	void removeIndex(ofIndexType index);

	void setVertex(ofIndexType index, const ofVec3f& v);
	void setNormal(ofIndexType index, const ofVec3f& n);
	void setColor(ofIndexType index, const ofFloatColor& c);
	void setTexCoord(ofIndexType index, const ofVec2f& t);
	void setIndex(ofIndexType index, ofIndexType value);

	// Plain vector indexing with no bounds check: i must be below the matching getNum... count.
	ofVec3f getVertex(ofIndexType i) const { return vertices[i]; }
	ofVec3f getNormal(ofIndexType i) const { return normals[i]; }
	ofFloatColor getColor(ofIndexType i) const { return colors[i]; }
	ofVec2f getTexCoord(ofIndexType i) const { return texCoords[i]; }
	ofIndexType getIndex(ofIndexType i) const { return indices[i]; }

	// Each count is independent, so a mesh can hold, say, 8 vertices and 0 normals.
	size_t getNumVertices() const { return vertices.size(); }
	size_t getNumNormals() const { return normals.size(); }
	size_t getNumColors() const { return colors.size(); }
	size_t getNumTexCoords() const { return texCoords.size(); }
	size_t getNumIndices() const { return indices.size(); }
	bool hasVertices() const { return !vertices.empty(); }
	bool hasNormals() const { return !normals.empty(); }
	bool hasColors() const { return !colors.empty(); }
	bool hasTexCoords() const { return !texCoords.empty(); }
	bool hasIndices() const { return !indices.empty(); }

	// Non-const access marks that array changed (for vbo updates).
	std::vector<ofVec3f>& getVertices();
	std::vector<ofVec3f>& getNormals();
	std::vector<ofFloatColor>& getColors();
	std::vector<ofVec2f>& getTexCoords();
	std::vector<ofIndexType>& getIndices();
	// The const overloads return the arrays without touching any change flag.
	const std::vector<ofVec3f>& getVertices() const { return vertices; }
	const std::vector<ofVec3f>& getNormals() const { return normals; }
	const std::vector<ofFloatColor>& getColors() const { return colors; }
	const std::vector<ofVec2f>& getTexCoords() const { return texCoords; }
	const std::vector<ofIndexType>& getIndices() const { return indices; }
	// These go through the non-const getters, so they mark the array as changed; the pointer stops
	// being valid once the vector grows and reallocates.
	ofVec3f* getVerticesPointer() { return getVertices().data(); }
	ofIndexType* getIndexPointer() { return getIndices().data(); }

	// Each returns whether that array changed since the last call, and clears the flag.
	bool haveVertsChanged();
	bool haveNormalsChanged();
	bool haveColorsChanged();
	bool haveTexCoordsChanged();
	bool haveIndicesChanged();

	ofVec3f getCentroid() const;
	void append(const ofMesh& mesh);
	void setupIndicesAuto();

	// One face per index triple, triangles mode only; no indices gives no faces.
	const std::vector<ofMeshFace>& getUniqueFaces() const;
	void setFromTriangles(const std::vector<ofMeshFace>& tris, bool bUseFaceNormal = false);

	// All four flags start true, so every optional array counts as in use until it is disabled.
	void enableColors() { useColors = true; }
	void enableTextures() { useTextures = true; }
	void enableNormals() { useNormals = true; }
	void enableIndices() { useIndices = true; }
	void disableColors() { useColors = false; }
	void disableTextures() { useTextures = false; }
	void disableNormals() { useNormals = false; }
	void disableIndices() { useIndices = false; }
	bool usingColors() const { return useColors; }
	bool usingTextures() const { return useTextures; }
	bool usingNormals() const { return useNormals; }
	bool usingIndices() const { return useIndices; }

	virtual void draw(ofPolyRenderMode renderType);
	// Each shortcut forwards to the virtual draw(ofPolyRenderMode). A subclass that declares only
	// that overload hides these names unless it brings them in with a using-declaration.
	void draw() { draw(OF_MESH_FILL); }
	void drawWireframe() { draw(OF_MESH_WIREFRAME); }
	void drawVertices() { draw(OF_MESH_POINTS); }
	void drawFaces() { draw(OF_MESH_FILL); }

	// Factories return a new mesh by value; plane defaults to a 2 by 2 grid drawn as a triangle
	// strip.
	static ofMesh plane(float width, float height, int columns = 2, int rows = 2,
	                    ofPrimitiveMode mode = OF_PRIMITIVE_TRIANGLE_STRIP);
	static ofMesh sphere(float radius, int res = 12, ofPrimitiveMode mode = OF_PRIMITIVE_TRIANGLE_STRIP);
	static ofMesh box(float width, float height, float depth, int resX = 2, int resY = 2, int resZ = 2);

protected:
	// Protected, so subclasses can write the arrays directly, but that bypasses the private change
	// flags that only the non-const getters set.
	std::vector<ofVec3f> vertices;
	std::vector<ofFloatColor> colors;
	std::vector<ofVec3f> normals;
	std::vector<ofVec2f> texCoords;
	std::vector<ofIndexType> indices;

private:
	void changedAll();

	// A new mesh draws as separate triangles unless setMode changes it.
	ofPrimitiveMode mode = OF_PRIMITIVE_TRIANGLES;
	// All change flags start false, so have...Changed reports nothing until an array is reached
	// through a non-const getter.
	bool bVertsChanged = false;
	bool bColorsChanged = false;
	bool bNormalsChanged = false;
	bool bTexCoordsChanged = false;
	bool bIndicesChanged = false;
	// Mutable so the const getUniqueFaces can rebuild the cache; it starts true so the first call
	// builds it.
	mutable bool bFacesDirty = true;
	// getUniqueFaces returns this cache by const reference, so a caller holding that reference
	// sees whatever a later rebuild writes.
	mutable std::vector<ofMeshFace> faces;
	bool useColors = true;
	bool useTextures = true;
	bool useNormals = true;
	bool useIndices = true;
};
