/*
 * Draws spheres and boxes by scaling shared unit meshes rather than building geometry on each
 * call. The meshes live in one function-local static Primitives, built on first use, and the
 * sphere is rebuilt only when its resolution changes. Each draw pushes a matrix that combines a
 * scale by the requested size with a translation to the position, draws the mesh and pops the
 * matrix. The fill state decides whether a box uses the solid mesh or a 12-edge line mesh.
 */
#include "of3dGraphics.h"

#include "ofGraphics.h"
#include "ofMesh.h"

namespace {

struct Primitives {
	int sphereRes = 20;
	// Radius 1, so the radius argument can be used directly as the scale.
	ofMesh sphere = ofMesh::sphere(1, 20);
	ofMesh box = ofMesh::box(1, 1, 1, 2, 2, 2);
	ofMesh boxEdges;
	Primitives() {
		boxEdges.setMode(OF_PRIMITIVE_LINES);
		// Corner i takes bit 0 for x, bit 1 for y and bit 2 for z, each at plus or minus 0.5, so
		// the cube is 1 unit wide and a scale of w, h, d gives exactly those sizes.
		for (int i = 0; i < 8; ++i) {
			boxEdges.addVertex(ofVec3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
		}
		// Corners differing in exactly one coordinate bit share an edge.
		for (int a = 0; a < 8; ++a) {
			// Each corner adds an edge along every axis whose bit it lacks, so every edge is added
			// once, from its lower corner: 8 corners times 3 axes over 2 gives 12 edges and 24
			// indices. Corner 0 links to 1, 2 and 4; corner 3, with x and y high, links only to 7.
			for (int bit = 1; bit < 8; bit <<= 1) {
				if (!(a & bit)) {
					boxEdges.addIndex(a);
					boxEdges.addIndex(a | bit);
				}
			}
		}
	}
};

Primitives& primitives() {
	static Primitives p;
	return p;
}

// The fill state picks between solid triangles and wireframe polygon mode for the mesh.
void drawScaled(ofMesh& mesh, const ofPoint& p, float sx, float sy, float sz) {
	ofMatrix4x4 m = ofMatrix4x4::newScaleMatrix(sx, sy, sz) * ofMatrix4x4::newTranslationMatrix(p);
	ofPushMatrix();
	ofMultMatrix(m);
	mesh.draw(ofGetFill() == OF_FILLED ? OF_MESH_FILL : OF_MESH_WIREFRAME);
	ofPopMatrix();
}

} // namespace

void ofSetSphereResolution(int res) {
	Primitives& p = primitives();
	// Values below 2 and the current value are ignored, so repeated calls do not rebuild the mesh.
	if (res < 2 || res == p.sphereRes) return;
	p.sphereRes = res;
	p.sphere = ofMesh::sphere(1, res);
}

int ofGetSphereResolution() { return primitives().sphereRes; }

void ofDrawSphere(float x, float y, float z, float radius) {
	drawScaled(primitives().sphere, ofPoint(x, y, z), radius, radius, radius);
}

void ofDrawSphere(float x, float y, float radius) { ofDrawSphere(x, y, 0, radius); }
void ofDrawSphere(const ofPoint& p, float radius) { ofDrawSphere(p.x, p.y, p.z, radius); }
void ofDrawSphere(float radius) { ofDrawSphere(0, 0, 0, radius); }

void ofDrawBox(float x, float y, float z, float w, float h, float d) {
	Primitives& p = primitives();
	if (ofGetFill() == OF_FILLED) {
		drawScaled(p.box, ofPoint(x, y, z), w, h, d);
	} else {
		// Outlines draw the 12 box edges as lines.
		drawScaled(p.boxEdges, ofPoint(x, y, z), w, h, d);
	}
}

void ofDrawBox(float x, float y, float z, float size) { ofDrawBox(x, y, z, size, size, size); }
void ofDrawBox(const ofPoint& p, float w, float h, float d) { ofDrawBox(p.x, p.y, p.z, w, h, d); }
void ofDrawBox(const ofPoint& p, float size) { ofDrawBox(p.x, p.y, p.z, size, size, size); }
void ofDrawBox(float size) { ofDrawBox(0, 0, 0, size, size, size); }
void ofDrawBox(float w, float h, float d) { ofDrawBox(0, 0, 0, w, h, d); }

void ofDrawAxis(float size) {
	// Pushing the style restores colour and line width afterwards. The x axis is red, y green and
	// z blue, each drawn from the origin out to size.
	ofPushStyle();
	ofSetLineWidth(3);
	ofSetColor(255, 0, 0);
	ofLine(0, 0, 0, size, 0, 0);
	ofSetColor(0, 255, 0);
	ofLine(0, 0, 0, 0, size, 0);
	ofSetColor(0, 0, 255);
	ofLine(0, 0, 0, 0, 0, size);
	ofPopStyle();
}

void ofSphere(float x, float y, float z, float radius) { ofDrawSphere(x, y, z, radius); }
void ofSphere(float x, float y, float radius) { ofDrawSphere(x, y, radius); }
void ofSphere(const ofPoint& p, float radius) { ofDrawSphere(p, radius); }
void ofSphere(float radius) { ofDrawSphere(radius); }
void ofBox(float x, float y, float z, float size) { ofDrawBox(x, y, z, size); }
void ofBox(float x, float y, float size) { ofDrawBox(x, y, 0, size); }
void ofBox(const ofPoint& p, float size) { ofDrawBox(p, size); }
void ofBox(float size) { ofDrawBox(size); }
