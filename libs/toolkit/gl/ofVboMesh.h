/*
 * Extends ofMesh with a private ofVbo and a usage hint. The enable and disable calls pass straight
 * through to the vbo, and draw(ofPolyRenderMode) syncs the vbo from the mesh data before drawing
 * it.
 */
#pragma once

#include "ofMesh.h"
#include "ofVbo.h"

// A mesh that uploads itself to a vbo when drawn, re-uploading only what changed.
class ofVboMesh : public ofMesh {
public:
	ofVboMesh() = default;
	// Copies the mesh; the vbo starts empty, so the first draw uploads everything.
	ofVboMesh(const ofMesh& mesh) : ofMesh(mesh) {}

	// Read only when a buffer is created, so after the first draw it affects only attributes that
	// are uploaded fresh.
	void setUsage(int usage) { this->usage = usage; }

	void enableColors() { vbo.enableColors(); }
	void enableTextures() { vbo.enableTexCoords(); }
	void enableNormals() { vbo.enableNormals(); }
	void enableIndices() { vbo.enableIndices(); }
	void disableColors() { vbo.disableColors(); }
	void disableTextures() { vbo.disableTexCoords(); }
	void disableNormals() { vbo.disableNormals(); }
	void disableIndices() { vbo.disableIndices(); }
	bool usingColors() const { return vbo.getUsingColors(); }
	bool usingTextures() const { return vbo.getUsingTexCoords(); }
	bool usingNormals() const { return vbo.getUsingNormals(); }
	bool usingIndices() const { return vbo.getUsingIndices(); }

	using ofMesh::draw;
	// The using declaration above keeps ofMesh's other draw overloads visible, which declaring
	// this one would otherwise hide.
	void draw(ofPolyRenderMode renderType) override;
	ofVbo& getVbo() { return vbo; }

private:
	void updateVbo();
	template <typename T>
	void syncAttribute(const std::vector<T>& data, GLuint bufferId, void (ofVbo::*set)(const T*, int, int),
	                   void (ofVbo::*update)(const T*, int), void (ofVbo::*clear)());

	ofVbo vbo;
	int usage = GL_STATIC_DRAW;
};
