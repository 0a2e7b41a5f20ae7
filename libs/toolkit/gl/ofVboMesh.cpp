#include "ofVboMesh.h"

void ofVboMesh::updateVbo() {
	if (!vbo.getIsAllocated()) {
		vbo.setMesh(*this, usage);
		haveVertsChanged();
		haveColorsChanged();
		haveNormalsChanged();
		haveTexCoordsChanged();
		haveIndicesChanged();
		return;
	}
	const std::vector<ofVec3f>& v = vertices;
	if (haveVertsChanged()) {
		if (v.empty()) {
			vbo.clearVertices();
		} else if (static_cast<int>(v.size()) > vbo.getNumVertices()) {
			vbo.setVertexData(v.data(), static_cast<int>(v.size()), usage);
		} else {
			vbo.updateVertexData(v.data(), static_cast<int>(v.size()));
		}
	}
	if (haveColorsChanged()) {
		if (colors.empty()) {
			vbo.clearColors();
		} else if (!vbo.getColorId()) {
			vbo.setColorData(colors.data(), static_cast<int>(colors.size()), usage);
		} else {
			vbo.updateColorData(colors.data(), static_cast<int>(colors.size()));
		}
	}
	if (haveNormalsChanged()) {
		if (normals.empty()) {
			vbo.clearNormals();
		} else if (!vbo.getNormalId()) {
			vbo.setNormalData(normals.data(), static_cast<int>(normals.size()), usage);
		} else {
			vbo.updateNormalData(normals.data(), static_cast<int>(normals.size()));
		}
	}
	if (haveTexCoordsChanged()) {
		if (texCoords.empty()) {
			vbo.clearTexCoords();
		} else if (!vbo.getTexCoordId()) {
			vbo.setTexCoordData(texCoords.data(), static_cast<int>(texCoords.size()), usage);
		} else {
			vbo.updateTexCoordData(texCoords.data(), static_cast<int>(texCoords.size()));
		}
	}
	if (haveIndicesChanged()) {
		if (indices.empty()) {
			vbo.clearIndices();
		} else if (!vbo.getIndexId()) {
			vbo.setIndexData(indices.data(), static_cast<int>(indices.size()), usage);
		} else {
			vbo.updateIndexData(indices.data(), static_cast<int>(indices.size()));
		}
	}
}

void ofVboMesh::draw(ofPolyRenderMode renderType) {
	if (getNumVertices() == 0) {
		return;
	}
	updateVbo();
	if (!vbo.getIsAllocated()) {
		return;
	}
	glPushAttrib(GL_POLYGON_BIT);
	glPolygonMode(GL_FRONT_AND_BACK, ofGetGLPolyMode(renderType));
	GLenum mode = ofGetGLPrimitiveMode(getMode());
	if (renderType == OF_MESH_POINTS) {
		vbo.draw(GL_POINTS, 0, vbo.getNumVertices());
	} else if (vbo.getUsingIndices()) {
		vbo.drawElements(mode, vbo.getNumIndices());
	} else {
		vbo.draw(mode, 0, vbo.getNumVertices());
	}
	glPopAttrib();
}
