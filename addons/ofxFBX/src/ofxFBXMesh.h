#pragma once

#include <vector>

#include "fbx/AnimLayer.h"
#include "fbx/Mesh.h"
#include "fbx/Node.h"
#include "fbx/Pose.h"
#include "fbx/Time.h"
#include "ofMesh.h"
#include "ofVbo.h"
#include "ofxFBXGL.h"
#include "ofxFBXNode.h"
#include "ofxFBXSkinning.h"
#include "ofxFBXSubMesh.h"

class ofxFBXScene;

// One triangulated FBX mesh as an ofMesh, one vertex buffer and one index range per material.
// Players copy the mesh (configureMesh), deform their copy (updateMesh) and draw it through the
// shared buffer (draw). Two layouts: one vertex per control point when normals and texture
// coordinates are both stored per control point, else three unshared vertices per triangle.
class ofxFBXMesh : public ofxFBXNode {
public:
	virtual ~ofxFBXMesh() = default;

	// `scene` gives the materials drawn and the GL seam; without one the mesh draws without
	// materials and uses the current GL context.
	void setup(fbx::Node* node, const ofxFBXScene* scene = nullptr);
	void setFBXMesh(fbx::Mesh* fbxMesh);

	// target becomes an exact copy of the built mesh, ready for updateMesh and draw.
	void configureMesh(ofMesh& target) const;
	// Deforms target (a configureMesh copy) by the mesh's skins and blend shapes.
	void updateMesh(ofMesh* target, fbx::Time& time, const fbx::AnimLayer* layer, const fbx::Pose* pose);
	// Uploads target's own vertex attributes into the shared buffer and draws every sub-mesh with
	// its material.
	void draw(ofMesh* target);
	using ofxFBXNode::draw;

	int getNumSubMeshes() const { return static_cast<int>(subMeshes.size()); }
	const std::vector<ofxFBXSubMesh>& getSubMeshes() const { return subMeshes; }
	ofMesh& getOFMesh() { return mesh; }
	const ofMesh& getOFMesh() const { return mesh; }
	const ofMesh& getBaseMesh() const { return baseMesh; }
	bool isAllByControlPoint() const { return bAllByControlPoint; }
	const ofxFBXScene* getScene() const { return scene; }
	ofVbo& getVbo() { return vbo; }

	fbx::Mesh* fbxMesh = nullptr; // owned by the scene's FBX document

protected:
	// Fills `mesh` and its buffer from the arrays; `baseMesh` keeps the undeformed copy.
	void buildMesh(const std::vector<ofVec3f>& vertices, const std::vector<ofVec3f>& normals,
	               const std::vector<ofVec2f>& texCoords, const std::vector<ofIndexType>& indices);

	std::vector<ofxFBXSubMesh> subMeshes;
	ofVbo vbo;
	ofMesh mesh;
	ofMesh baseMesh;
	bool bAllByControlPoint = true;
	const ofxFBXScene* scene = nullptr;
	// Skin and blend-shape deformation, bound to the scene's clusters and bones at first use.
	ofxFBXSkinning skinning;
	bool bSkinningBound = false;
};
