/*
 * Computes, once per skin cluster at load, the pre and post matrices that skinning wraps around a
 * posed bone's global matrix. Additive clusters with an associate model take a separate path.
 */
#include "ofxFBXCluster.h"

#include "ofxFBXSkinning.h"

void ofxFBXCluster::setup(const fbx::AMatrix& globalPosition, const fbx::Mesh* mesh, const fbx::Cluster* c) {
	cluster = c;
	fbxMesh = mesh;
	// Without a cluster or a linked bone, the matrices keep whatever values they already had.
	if (!c || !c->link) return;
	const fbx::Node* meshNode = mesh ? mesh->node() : nullptr;
	linkGlobalAtLoad = GetGlobalPosition(c->link, fbx::Time::infinite());
	referenceGlobalInit = c->transform * GetGeometry(meshNode);
	if (c->linkMode == fbx::LinkMode::Additive && c->associateModel) {
		associateGlobalInit = c->transformAssociateModel * GetGeometry(c->associateModel);
		const fbx::AMatrix assocAtLoad = GetGlobalPosition(c->associateModel, fbx::Time::infinite());
		const fbx::AMatrix linkInit = c->transformLink * GetGeometry(c->link);
		preTrans = referenceGlobalInit.inverse() * associateGlobalInit * assocAtLoad.inverse();
		postTrans = linkInit.inverse() * referenceGlobalInit;
		return;
	}
	preTrans = globalPosition.inverse();
	postTrans = c->transformLink.inverse() * referenceGlobalInit;
}
