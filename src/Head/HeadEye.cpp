/*
 * Keeps one eye seated in its socket until popOut. popOut builds a chain of Bullet spheres tied by
 * point joints along the pop direction. Each frame setBasePos re-pivots the joints from the socket
 * outward. update fires and decays laser bursts with recoil, adds a small downward force to every
 * sphere and rebuilds a tapering tube along the chain. draw renders the model inside the last
 * sphere's transform.
 */
#include "HeadEye.h"

#include <cmath>

#include "of3dGraphics.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofNode.h"
#include "ofUtils.h"
#include "ofx3dGeometry.h"
#include "ofxBulletConversions.h"

namespace {
const int kChainLength = 6;
const int kTubeResolution = 8;
const int kTubePoints = 120;
const int kPathSegments = 20;

// Guards against a look-at that yields NaN or infinite parts.
bool isFinite(const ofQuaternion& q) {
	return std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}
} // namespace

HeadEye::~HeadEye() {
	joints.clear();
	spheres.clear();
}

void HeadEye::setup(std::shared_ptr<ofxBulletWorldRigid> aWorld) {
	world = std::move(aWorld);
	linkLen = 6.0f;
	tubeMesh.disableColors();
	tubeMesh.disableTextures();
	tubeMesh.setMode(OF_PRIMITIVE_TRIANGLE_STRIP);
}

ofQuaternion HeadEye::orientationAlong(ofVec3f direction) {
	if (direction.length() <= 0) return ofQuaternion();
	ofNode node;
	node.lookAt(-direction);
	ofQuaternion q = node.getGlobalOrientation();
	// A cross product with y near zero means the direction lies along y, where the first look-at
	// is degenerate.
	if (isFinite(q) && ofVec3f(0, 1, 0).getCrossed(direction).length() > 1e-6f * direction.length()) return q;
	// Along the up vector the look-at has no side axis: take z as up instead.
	node.resetTransform();
	node.lookAt(-direction, ofVec3f(0, 0, 1));
	q = node.getGlobalOrientation();
	return isFinite(q) ? q : ofQuaternion();
}

void HeadEye::popOut(ofVec3f direction) {
	if (bPopped) return;
	// The scene always hands the eye a world; without one there is nothing to build the chain in.
	if (!world || !world->world) return;
	ofVec3f p = manager.getPosition();
	ofVec3f d = direction.length() > 0 ? direction.getNormalized() : ofVec3f(0, 0, 0);
	float scale = manager.getScale().x;
	ofQuaternion q = orientationAlong(direction);
	btQuaternion rotation(q.x(), q.y(), q.z(), q.w());
	// With linkLen 6 the links sit 6, 12, 18, 24 and 30 along d. The last, heavier and larger eye
	// sits 15 further, at 45.
	for (int i = 0; i < kChainLength; ++i) {
		bool last = i == kChainLength - 1;
		float step = last ? 2.5f * linkLen : linkLen;
		float mass = last ? 0.15f : 0.01f;
		float radius = (last ? 10.0f : 4.0f) * scale;
		p += d * step;
		btTransform transform(rotation, ofxBulletToBt(p));
		auto sphere = std::make_shared<ofxBulletSphere>();
		sphere->create(world->world, transform, mass, radius);
		sphere->setDamping(0.75f, 0.9f);
		sphere->add();
		if (!sphere->bAdded) break; // a full world: the chain ends with the links that fit
		// The first joint pins to the socket, each later one to the link before.
		ofVec3f pivot = i == 0 ? manager.getPosition() : spheres.back()->getPosition();
		spheres.push_back(sphere);
		auto joint = std::make_shared<ofxBulletJoint>();
		joint->create(world->world, sphere.get(), pivot);
		joint->add();
		joints.push_back(joint);
	}
	// From here the model is drawn in the eye sphere's frame, so its own transform is reset and
	// tilted to face along the sphere.
	manager.resetTransform();
	manager.tilt(-90);
	bPopped = true;
}

void HeadEye::setBasePos(ofVec3f socket) {
	if (bPopped && !joints.empty()) {
		size_t last = joints.size() - 1;
		// With a single joint, last is 0 and this loop is skipped, leaving only the socket pivot
		// below.
		for (size_t k = last; k >= 1; --k) {
			float length = k == last ? 2.5f * linkLen : linkLen;
			joints[k]->updatePivotPos(spheres[k - 1]->getPosition(), length);
		}
		joints[0]->updatePivotPos(socket, linkLen);
	} else if (!bPopped) {
		manager.setPosition(socket);
	}
	basePos = socket;
}

void HeadEye::laser() {
	if (!hasChain()) return;
	lastLaserTime = ofGetElapsedTimef();
	laserDuration = 0.15f;
}

void HeadEye::update(float dt) {
	manager.update();
	// Fades 10 per second, so a full burst falls from 1 to 0 in 0.1 s.
	laserAmt -= dt * 60.0f * 0.16666667f;

	float strength = 0;
	float now = ofGetElapsedTimef();
	// A burst lasts 0.15 s after laser(); the start value of lastLaserTime keeps the first frames
	// quiet.
	if (laserDuration > now - lastLaserTime && hasChain()) {
		ofxBulletSphere& eye = *spheres.back();
		// Radians to degrees for makeRotate.
		float degrees = eye.getRotationAngle() * 57.29577951308232f;
		ofQuaternion q;
		q.makeRotate(degrees, eye.getRotationAxis());
		laserDir = q * ofVec3f(0, 0, 1);
		if (laserDir.length() > 0) laserDir.normalize();
		laserAmt = 1;
		strength = 1;
	} else {
		strength = laserAmt;
		if (laserAmt < 0) {
			laserAmt = 0;
			strength = 0;
		}
	}
	// Recoil pushes the eye against its beam.
	if (strength > 0 && hasChain()) spheres.back()->applyCentralForce(laserDir * (-400.0f * strength));

	path.clear();
	if (hasChain()) {
		path.addVertex(basePos);
		// The base and the last sphere are each passed twice so the curve starts and ends on them.
		path.curveTo(basePos, kPathSegments);
		for (size_t i = 0; i < spheres.size(); ++i) {
			spheres[i]->applyCentralForce(ofVec3f(0, -3, 0));
			path.curveTo(spheres[i]->getPosition(), kPathSegments);
		}
		path.curveTo(spheres.back()->getPosition(), kPathSegments);
	}

	if (path.size() > 0) {
		tubeMesh.clear();
		path = path.getResampledByCount(kTubePoints);
		size_t s = path.size();
		tubeRadii.resize(s);
		for (size_t i = 0; i < s; ++i) {
			// Radius runs from 11 at the socket down to 11 × 0.15³, about 0.037, at the eye.
			float m = ofMap(static_cast<float>(i), 0, static_cast<float>(s) - 1, 1, 0.15f, true);
			tubeRadii[i] = 11.0f * powf(m, 3.0f);
		}
		tubeMesh = ofx3dGeometry::tube(path.getVertices(), kTubeResolution, tubeRadii, ofVec3f(0, 0, 1), true);
	}
}

void HeadEye::lateUpdate(float) { manager.lateUpdate(); }

void HeadEye::draw() {
	ofSetColor(255, 255, 255);
	if (!bPopped || !hasChain()) {
		manager.draw();
		return;
	}
	ofxBulletSphere& eye = *spheres.back();
	eye.transformGL();
	manager.draw();
	eye.restoreTramsformGL();
	ofSetColor(240, 20, 60);
	ofDrawSphere(basePos, 10);
	tubeMesh.draw();
}

void HeadEye::drawLasers() {
	if (!bPopped || !hasChain() || laserAmt <= 0) return;
	ofSetColor(38, 163, 95);
	ofSetLineWidth(laserAmt * 8 + 1);
	ofVec3f from = spheres.back()->getPosition();
	ofLine(from, from + laserDir * 1000);
	ofSetLineWidth(1);
}
