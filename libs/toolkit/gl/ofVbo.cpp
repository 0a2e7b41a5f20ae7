/*
 * Keeps mesh attributes in separate GL buffers and draws them as fixed-function client arrays.
 * Each set*Data() call goes through upload(), which creates the buffer on first use and sizes it
 * exactly, while update*Data() goes through update(), which writes in place, grows only when the
 * data no longer fits and needs a prior set call. Counts and maxIndex recorded here let bind(),
 * draw() and drawElements() skip attribute arrays shorter than the vertices and refuse ranges or
 * indices past them.
 */
#include "ofVbo.h"

#include <algorithm>

#include "ofGLFrameProfile.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofLog.h"

// glBufferData replaces the whole store, and capacity records its new byte size for update(); the
// target is left unbound afterwards.
void ofVbo::upload(std::shared_ptr<ofGLName>& name, GLsizeiptr& capacity, GLenum target, const void* data,
                   GLsizeiptr bytes, int usage) {
	if (!name) {
		name = ofGLName::make(ofGLName::Buffer);
	}
	glBindBuffer(target, name->get());
	glBufferData(target, bytes, data, usage);
	glBindBuffer(target, 0);
	capacity = bytes;
}

// Sub-data update; grows the buffer when the data no longer fits.
void ofVbo::update(std::shared_ptr<ofGLName>& name, GLsizeiptr& capacity, GLenum target, const void* data,
                   GLsizeiptr bytes, int usage) {
	// Without a prior upload there is no buffer and the data is dropped.
	if (!name) {
		return;
	}
	// E.g. a 1200-byte buffer takes 800 bytes in place, keeping its last 400 bytes as they were,
	// while 1500 bytes reallocate it to 1500.
	if (bytes > capacity) {
		upload(name, capacity, target, data, bytes, usage);
		return;
	}
	glBindBuffer(target, name->get());
	glBufferSubData(target, 0, bytes, data);
	glBindBuffer(target, 0);
}

void ofVbo::setMesh(const ofMesh& mesh, int usage) {
	if (mesh.getVertices().empty()) {
		ofLogWarning("ofVbo") << "setMesh(): ignoring mesh with no vertices";
		return;
	}
	setVertexData(mesh.getVertices().data(), static_cast<int>(mesh.getNumVertices()), usage);
	// An attribute the mesh lacks calls its disable method instead of keeping the previous mesh's
	// setting.
	if (mesh.hasColors()) {
		setColorData(mesh.getColors().data(), static_cast<int>(mesh.getNumColors()), usage);
	} else {
		disableColors();
	}
	if (mesh.hasNormals()) {
		setNormalData(mesh.getNormals().data(), static_cast<int>(mesh.getNumNormals()), usage);
	} else {
		disableNormals();
	}
	if (mesh.hasTexCoords()) {
		setTexCoordData(mesh.getTexCoords().data(), static_cast<int>(mesh.getNumTexCoords()), usage);
	} else {
		disableTexCoords();
	}
	if (mesh.hasIndices()) {
		setIndexData(mesh.getIndices().data(), static_cast<int>(mesh.getNumIndices()), usage);
	} else {
		disableIndices();
	}
}

void ofVbo::setVertexData(const ofVec3f* verts, int total, int usage) {
	// Reads the vectors as three floats each, starting at the first x, with a stride of
	// sizeof(ofVec3f).
	setVertexData(&verts[0].x, 3, total, usage, sizeof(ofVec3f));
}

void ofVbo::setVertexData(const float* verts, int numCoords, int total, int usage, int stride) {
	if (!verts || total <= 0) return;
	vertSize = numCoords;
	vertStride = stride;
	vertUsage = usage;
	numVertices = total;
	// Stride 0 means tightly packed, e.g. 3 coords for 100 vertices is 1200 bytes; a stride of 16
	// makes it 1600.
	GLsizeiptr bytes = static_cast<GLsizeiptr>(stride ? stride : numCoords * sizeof(float)) * total;
	upload(vertBuffer, vertBytes, GL_ARRAY_BUFFER, verts, bytes, usage);
}

void ofVbo::setColorData(const ofFloatColor* colors, int total, int usage) {
	if (!colors || total <= 0) return;
	colorUsage = usage;
	numColors = total;
	upload(colorBuffer, colorBytes, GL_ARRAY_BUFFER, colors, sizeof(ofFloatColor) * total, usage);
	bUsingColors = true;
}

void ofVbo::setNormalData(const ofVec3f* normals, int total, int usage) {
	if (!normals || total <= 0) return;
	normalUsage = usage;
	numNormals = total;
	upload(normalBuffer, normalBytes, GL_ARRAY_BUFFER, normals, sizeof(ofVec3f) * total, usage);
	bUsingNormals = true;
}

void ofVbo::setTexCoordData(const ofVec2f* texCoords, int total, int usage) {
	if (!texCoords || total <= 0) return;
	texCoordUsage = usage;
	numTexCoords = total;
	upload(texCoordBuffer, texCoordBytes, GL_ARRAY_BUFFER, texCoords, sizeof(ofVec2f) * total, usage);
	bUsingTexCoords = true;
}

void ofVbo::setIndexData(const ofIndexType* indices, int total, int usage) {
	if (!indices || total <= 0) return;
	indexUsage = usage;
	numIndices = total;
	// The largest index is kept so drawElements() can refuse indices past the vertex buffer.
	maxIndex = *std::max_element(indices, indices + total);
	upload(indexBuffer, indexBytes, GL_ELEMENT_ARRAY_BUFFER, indices, sizeof(ofIndexType) * total, usage);
	bUsingIndices = true;
}

void ofVbo::updateMesh(const ofMesh& mesh) {
	// The change flags are consumed; the data is read through the const mesh so it is not marked again.
	ofMesh& flags = const_cast<ofMesh&>(mesh);
	// Indices are not handled here; they change only through the index-data methods.
	if (flags.haveVertsChanged()) updateVertexData(mesh.getVertices().data(), static_cast<int>(mesh.getNumVertices()));
	if (flags.haveColorsChanged()) updateColorData(mesh.getColors().data(), static_cast<int>(mesh.getNumColors()));
	if (flags.haveNormalsChanged()) updateNormalData(mesh.getNormals().data(), static_cast<int>(mesh.getNumNormals()));
	if (flags.haveTexCoordsChanged())
		updateTexCoordData(mesh.getTexCoords().data(), static_cast<int>(mesh.getNumTexCoords()));
}

void ofVbo::updateVertexData(const ofVec3f* verts, int total) {
	if (!verts || total <= 0) return;
	// The layout is reset to three-float ofVec3f, whatever setVertexData() last chose.
	vertSize = 3;
	vertStride = sizeof(ofVec3f);
	numVertices = total;
	update(vertBuffer, vertBytes, GL_ARRAY_BUFFER, verts, sizeof(ofVec3f) * total, vertUsage);
}

void ofVbo::updateColorData(const ofFloatColor* colors, int total) {
	if (!colors || total <= 0) return;
	numColors = total;
	update(colorBuffer, colorBytes, GL_ARRAY_BUFFER, colors, sizeof(ofFloatColor) * total, colorUsage);
}

void ofVbo::updateNormalData(const ofVec3f* normals, int total) {
	if (!normals || total <= 0) return;
	numNormals = total;
	update(normalBuffer, normalBytes, GL_ARRAY_BUFFER, normals, sizeof(ofVec3f) * total, normalUsage);
}

void ofVbo::updateTexCoordData(const ofVec2f* texCoords, int total) {
	if (!texCoords || total <= 0) return;
	numTexCoords = total;
	update(texCoordBuffer, texCoordBytes, GL_ARRAY_BUFFER, texCoords, sizeof(ofVec2f) * total, texCoordUsage);
}

void ofVbo::updateIndexData(const ofIndexType* indices, int total) {
	if (!indices || total <= 0) return;
	numIndices = total;
	maxIndex = *std::max_element(indices, indices + total);
	update(indexBuffer, indexBytes, GL_ELEMENT_ARRAY_BUFFER, indices, sizeof(ofIndexType) * total, indexUsage);
}

void ofVbo::bind() {
	if (!vertBuffer) return;
	glEnableClientState(GL_VERTEX_ARRAY);
	glBindBuffer(GL_ARRAY_BUFFER, vertBuffer->get());
	// With a buffer bound, the null pointer means offset 0 in it; the pointer call captures that
	// buffer, so unbinding at the end keeps each array's source.
	glVertexPointer(vertSize, GL_FLOAT, vertStride, nullptr);
	// Attribute buffers shorter than the vertex buffer are left off: GL would read past them.
	if (bUsingColors && colorBuffer && numColors >= numVertices) {
		glEnableClientState(GL_COLOR_ARRAY);
		glBindBuffer(GL_ARRAY_BUFFER, colorBuffer->get());
		glColorPointer(4, GL_FLOAT, sizeof(ofFloatColor), nullptr);
	}
	if (bUsingNormals && normalBuffer && numNormals >= numVertices) {
		glEnableClientState(GL_NORMAL_ARRAY);
		glBindBuffer(GL_ARRAY_BUFFER, normalBuffer->get());
		glNormalPointer(GL_FLOAT, sizeof(ofVec3f), nullptr);
	}
	if (bUsingTexCoords && texCoordBuffer && numTexCoords >= numVertices) {
		glEnableClientState(GL_TEXTURE_COORD_ARRAY);
		glBindBuffer(GL_ARRAY_BUFFER, texCoordBuffer->get());
		glTexCoordPointer(2, GL_FLOAT, sizeof(ofVec2f), nullptr);
	}
	glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ofVbo::unbind() {
	// Drawing with a colour array can leave GL's current colour at an array value, so when one was
	// on, the style colour is set again.
	GLboolean colorsOn = glIsEnabled(GL_COLOR_ARRAY);
	glDisableClientState(GL_COLOR_ARRAY);
	glDisableClientState(GL_NORMAL_ARRAY);
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	glBindBuffer(GL_ARRAY_BUFFER, 0);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
	if (colorsOn) {
		ofSetColor(ofGetStyle().color);
	}
}

void ofVbo::draw(int drawMode, int first, int total) {
	if (!vertBuffer || total <= 0) return;
	// E.g. 100 vertices with first 90 and total 20 reach 110 and are refused.
	if (first < 0 || first + total > numVertices) {
		ofLogError("ofVbo") << "draw(): vertices " << first << ".." << first + total << " out of range of "
		                    << numVertices;
		return;
	}
	bind();
	ofGLCountDraw();
	glDrawArrays(drawMode, first, total);
	unbind();
}

void ofVbo::drawElements(int drawMode, int amt) {
	if (!vertBuffer || !bUsingIndices || !indexBuffer || amt <= 0) return;
	// Asking for more indices than stored draws all of them.
	if (amt > numIndices) amt = numIndices;
	// Indices past the vertex buffer would make GL read outside it.
	if (static_cast<int>(maxIndex) >= numVertices) {
		ofLogError("ofVbo") << "drawElements(): index " << maxIndex << " out of range of " << numVertices
		                    << " vertices";
		return;
	}
	bind();
	// bind() leaves the element buffer alone, so it is bound here and cleared again by unbind().
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->get());
	ofGLCountDraw();
	glDrawElements(drawMode, amt, GL_UNSIGNED_INT, nullptr);
	unbind();
}

void ofVbo::clear() {
	clearVertices();
	clearColors();
	clearNormals();
	clearTexCoords();
	clearIndices();
}

// Vertex size, stride and usage are kept; only the buffer and counts go.
void ofVbo::clearVertices() {
	vertBuffer.reset();
	vertBytes = 0;
	numVertices = 0;
}
void ofVbo::clearColors() {
	colorBuffer.reset();
	colorBytes = 0;
	numColors = 0;
	bUsingColors = false;
}
void ofVbo::clearNormals() {
	normalBuffer.reset();
	normalBytes = 0;
	numNormals = 0;
	bUsingNormals = false;
}
void ofVbo::clearTexCoords() {
	texCoordBuffer.reset();
	texCoordBytes = 0;
	numTexCoords = 0;
	bUsingTexCoords = false;
}
void ofVbo::clearIndices() {
	indexBuffer.reset();
	indexBytes = 0;
	numIndices = 0;
	// maxIndex returns to 0 with the count, so a later index set starts the range check fresh.
	maxIndex = 0;
	bUsingIndices = false;
}
