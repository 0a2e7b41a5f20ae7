/*
 * Holds up to five GL buffers for one piece of geometry, each kept in a shared_ptr to an ofGLName,
 * so a buffer that is absent reads as null and its id as 0. The set calls take a pointer, an
 * element count and a GL usage hint; the update calls take only the pointer and the count. The
 * private static upload and update helpers take a buffer name and its byte capacity by reference,
 * which pairs each attribute's shared_ptr with its byte field. The bUsing flags record which
 * optional attributes and whether indices are switched on, and ofVboMesh reads the index flag to
 * choose between indexed and plain drawing.
 */
#pragma once

#include <memory>

#include "ofGLName.h"
#include "ofMesh.h"

// Vertex buffer objects for vertices, colours, normals, texture coordinates and indices.
// An attribute is enabled when its buffer is first set; enabling one that has no buffer does nothing.
// Copies share the GL buffers.
class ofVbo {
public:
	ofVbo() = default;

	void setMesh(const ofMesh& mesh, int usage);
	void setVertexData(const ofVec3f* verts, int total, int usage);
	// numCoords is the number of components per vertex, and vertSize holds it, 3 unless set here;
	// a stride of 0 means tightly packed, as in GL.
	void setVertexData(const float* verts, int numCoords, int total, int usage, int stride = 0);
	void setColorData(const ofFloatColor* colors, int total, int usage);
	void setNormalData(const ofVec3f* normals, int total, int usage);
	void setTexCoordData(const ofVec2f* texCoords, int total, int usage);
	void setIndexData(const ofIndexType* indices, int total, int usage);

	// Re-uploads the arrays whose change flags are set (and consumes them); indices stay.
	void updateMesh(const ofMesh& mesh);
	void updateVertexData(const ofVec3f* verts, int total);
	void updateColorData(const ofFloatColor* colors, int total);
	void updateNormalData(const ofVec3f* normals, int total);
	void updateTexCoordData(const ofVec2f* texCoords, int total);
	void updateIndexData(const ofIndexType* indices, int total);

	// The null check means these calls only ever turn a flag on when a buffer exists behind it.
	void enableColors() {
		if (colorBuffer) bUsingColors = true;
	}
	void enableNormals() {
		if (normalBuffer) bUsingNormals = true;
	}
	void enableTexCoords() {
		if (texCoordBuffer) bUsingTexCoords = true;
	}
	void enableIndices() {
		if (indexBuffer) bUsingIndices = true;
	}
	void disableColors() { bUsingColors = false; }
	void disableNormals() { bUsingNormals = false; }
	void disableTexCoords() { bUsingTexCoords = false; }
	void disableIndices() { bUsingIndices = false; }
	// Vertices have no enable flag: having a vertex buffer is what counts, so this and
	// getIsAllocated always give the same answer.
	bool getUsingVerts() const { return vertBuffer != nullptr; }
	bool getUsingColors() const { return bUsingColors; }
	bool getUsingNormals() const { return bUsingNormals; }
	bool getUsingTexCoords() const { return bUsingTexCoords; }
	bool getUsingIndices() const { return bUsingIndices; }
	bool getIsAllocated() const { return vertBuffer != nullptr; }

	// A result of 0 stands for no buffer, since GL never hands out 0 as a buffer name;
	// ofVboMesh::syncAttribute relies on this to choose between set and update.
	GLuint getVertId() const { return vertBuffer ? vertBuffer->get() : 0; }
	GLuint getColorId() const { return colorBuffer ? colorBuffer->get() : 0; }
	GLuint getNormalId() const { return normalBuffer ? normalBuffer->get() : 0; }
	GLuint getTexCoordId() const { return texCoordBuffer ? texCoordBuffer->get() : 0; }
	GLuint getIndexId() const { return indexBuffer ? indexBuffer->get() : 0; }
	int getNumVertices() const { return numVertices; }
	int getNumIndices() const { return numIndices; }

	void bind();
	void unbind();
	void draw(int drawMode, int first, int total);
	void drawElements(int drawMode, int amt);

	void clear();
	void clearVertices();
	void clearColors();
	void clearNormals();
	void clearTexCoords();
	void clearIndices();

private:
	static void upload(std::shared_ptr<ofGLName>& name, GLsizeiptr& capacity, GLenum target, const void* data,
	                   GLsizeiptr bytes, int usage);
	static void update(std::shared_ptr<ofGLName>& name, GLsizeiptr& capacity, GLenum target, const void* data,
	                   GLsizeiptr bytes, int usage);

	std::shared_ptr<ofGLName> vertBuffer, colorBuffer, normalBuffer, texCoordBuffer, indexBuffer;
	// Byte sizes of each buffer, passed by reference as the capacity argument of upload and
	// update.
	GLsizeiptr vertBytes = 0, colorBytes = 0, normalBytes = 0, texCoordBytes = 0, indexBytes = 0;
	// GL usage hints, one per buffer, each defaulting to GL_STATIC_DRAW.
	int vertUsage = GL_STATIC_DRAW, colorUsage = GL_STATIC_DRAW, normalUsage = GL_STATIC_DRAW,
	    texCoordUsage = GL_STATIC_DRAW, indexUsage = GL_STATIC_DRAW;
	// Components per vertex; 3 matches ofVec3f.
	int vertSize = 3;
	int vertStride = 0;
	int numVertices = 0;
	int numColors = 0;
	int numNormals = 0;
	int numTexCoords = 0;
	int numIndices = 0;
	ofIndexType maxIndex = 0;
	bool bUsingColors = false;
	bool bUsingNormals = false;
	bool bUsingTexCoords = false;
	bool bUsingIndices = false;
};
