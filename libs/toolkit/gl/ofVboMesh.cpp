/*
 * Keeps an ofVbo in step with the ofMesh data it inherits, and does so lazily at draw time. The
 * first draw with no vertex buffer uploads the whole mesh. Later draws test each array's change
 * flag and pass only the changed arrays to syncAttribute, which clears, sets or updates that
 * buffer. draw then picks point, indexed or plain drawing under a temporary polygon mode.
 */
#include "ofVboMesh.h"

// An emptied array clears its buffer; a missing buffer is created; otherwise the data is updated.
template <typename T>
void ofVboMesh::syncAttribute(const std::vector<T>& data, GLuint bufferId, void (ofVbo::*set)(const T*, int, int),
                              void (ofVbo::*update)(const T*, int), void (ofVbo::*clear)()) {
	// Member pointers let one routine serve all five arrays. The caller reads bufferId before the
	// call, so 0 means the attribute has never been uploaded.
	if (data.empty()) {
		(vbo.*clear)();
	} else if (!bufferId) {
		(vbo.*set)(data.data(), static_cast<int>(data.size()), usage);
	} else {
		(vbo.*update)(data.data(), static_cast<int>(data.size()));
	}
}

void ofVboMesh::updateVbo() {
	if (!vbo.getIsAllocated()) {
		vbo.setMesh(*this, usage);
		// After the full upload, the change-flag queries are made only to reset the flags, so the
		// data just sent is not sent again on the next draw.
		haveVertsChanged();
		haveColorsChanged();
		haveNormalsChanged();
		haveTexCoordsChanged();
		haveIndicesChanged();
		return;
	}
	if (haveVertsChanged()) {
		syncAttribute(vertices, vbo.getVertId(), &ofVbo::setVertexData, &ofVbo::updateVertexData,
		              &ofVbo::clearVertices);
	}
	if (haveColorsChanged()) {
		syncAttribute(colors, vbo.getColorId(), &ofVbo::setColorData, &ofVbo::updateColorData, &ofVbo::clearColors);
	}
	if (haveNormalsChanged()) {
		syncAttribute(normals, vbo.getNormalId(), &ofVbo::setNormalData, &ofVbo::updateNormalData,
		              &ofVbo::clearNormals);
	}
	if (haveTexCoordsChanged()) {
		syncAttribute(texCoords, vbo.getTexCoordId(), &ofVbo::setTexCoordData, &ofVbo::updateTexCoordData,
		              &ofVbo::clearTexCoords);
	}
	if (haveIndicesChanged()) {
		syncAttribute(indices, vbo.getIndexId(), &ofVbo::setIndexData, &ofVbo::updateIndexData, &ofVbo::clearIndices);
	}
}

void ofVboMesh::draw(ofPolyRenderMode renderType) {
	// An empty mesh returns before any GL work; the second check covers an upload that left no
	// vertex buffer.
	if (getNumVertices() == 0) {
		return;
	}
	updateVbo();
	if (!vbo.getIsAllocated()) {
		return;
	}
	// Saving GL_POLYGON_BIT lets glPopAttrib restore the caller's polygon mode after the wireframe
	// or point mode set here.
	glPushAttrib(GL_POLYGON_BIT);
	glPolygonMode(GL_FRONT_AND_BACK, ofGetGLPolyMode(renderType));
	GLenum mode = ofGetGLPrimitiveMode(getMode());
	// Points mode draws every vertex once and ignores indices, even when indexing is enabled.
	if (renderType == OF_MESH_POINTS) {
		vbo.draw(GL_POINTS, 0, vbo.getNumVertices());
	} else if (vbo.getUsingIndices()) {
		vbo.drawElements(mode, vbo.getNumIndices());
	} else {
		vbo.draw(mode, 0, vbo.getNumVertices());
	}
	glPopAttrib();
}
