/*
 * Tests ofNode. The local matrix is built from scale, then orientation, then position, and a
 * parent's transform is applied after the child's. It checks the camera-style turns and moves
 * about the node's own axes, lookAt and orbit, Euler round trips, which change hooks each
 * operation fires, and setTransformMatrix and reparenting with keepGlobal. CountingNode counts
 * calls to the three protected change hooks so the hook test can compare them with expected
 * numbers.
 */
#include "CoreTestSupport.h"
#include "ofNode.h"

namespace {

// Counts the change hooks.
class CountingNode : public ofNode {
public:
	int positions = 0, orientations = 0, scales = 0;
	// Called before each action so that only hooks from the action under test are counted.
	void reset() { positions = orientations = scales = 0; }

protected:
	void onPositionChanged() override { ++positions; }
	void onOrientationChanged() override { ++orientations; }
	void onScaleChanged() override { ++scales; }
};

} // namespace

TEST(Node, DefaultsAreIdentity) {
	ofNode n;
	EXPECT_TRUE(n.getLocalTransformMatrix().isIdentity());
	EXPECT_EQ(n.getScale(), ofVec3f(1, 1, 1));
	EXPECT_EQ(n.getParent(), nullptr);
	// A default node looks down -Z, with up along Y and side along X.
	EXPECT_TRUE(VecNear(n.getLookAtDir(), -Z));
	EXPECT_TRUE(VecNear(n.getUpDir(), Y));
	EXPECT_TRUE(VecNear(n.getSideDir(), X));
}

TEST(Node, LocalMatrixScalesThenRotatesThenTranslates) {
	ofNode n;
	n.setScale(2);
	n.setOrientation(ofQuaternion(90, Z));
	n.setPosition(10, 0, 0);
	// X is scaled to (2,0,0), turned to (0,2,0), then moved to (10,2,0).
	EXPECT_TRUE(VecNear(X * n.getLocalTransformMatrix(), ofVec3f(10, 2, 0)));
	EXPECT_TRUE(VecNear(n.getLocalTransformMatrix().getTranslation(), ofVec3f(10, 0, 0)));
	// Axes are the rows divided by the scale.
	EXPECT_TRUE(VecNear(n.getXAxis(), Y));
	EXPECT_TRUE(VecNear(n.getYAxis(), -X));
	// Moving only rewrites the translation.
	n.move(1, 2, 3);
	// move adds (1,2,3) to (10,0,0), and the turn and scale stay as they are.
	EXPECT_TRUE(VecNear(ofVec3f(0, 0, 0) * n.getLocalTransformMatrix(), ofVec3f(11, 2, 3)));
}

TEST(Node, ParentTransformIsAppliedAfterTheChild) {
	ofNode parent, child;
	parent.setPosition(100, 0, 0);
	parent.setOrientation(ofQuaternion(90, Z));
	child.setParent(parent);
	child.setPosition(10, 0, 0);
	// The child's (10,0,0) is turned by the parent to (0,10,0), then moved by the parent to
	// (100,10,0).
	EXPECT_TRUE(VecNear(child.getGlobalPosition(), ofVec3f(100, 10, 0)));
	EXPECT_TRUE(QuatSameRotation(child.getGlobalOrientation(), ofQuaternion(90, Z)));
	EXPECT_TRUE(MatNear(child.getGlobalTransformMatrix(),
	                    child.getLocalTransformMatrix() * parent.getGlobalTransformMatrix()));
	// Axes stay in parent space.
	EXPECT_TRUE(VecNear(child.getXAxis(), X));

	parent.setScale(2, 3, 4);
	child.setScale(0.5f);
	// Global scale is the component-wise product, (2,3,4) * 0.5.
	EXPECT_TRUE(VecNear(child.getGlobalScale(), ofVec3f(1, 1.5f, 2)));

	child.setGlobalPosition(ofVec3f(100, 0, 5));
	// setGlobalPosition converts into the parent's frame, so the global position reads back as
	// given.
	EXPECT_TRUE(VecNear(child.getGlobalPosition(), ofVec3f(100, 0, 5)));

	child.setGlobalOrientation(ofQuaternion(90, X));
	EXPECT_TRUE(QuatSameRotation(child.getGlobalOrientation(), ofQuaternion(90, X)));
}

TEST(Node, TiltPanRollTurnAboutTheNodesOwnAxes) {
	struct Case {
		const char* name;
		void (ofNode::*turn)(float);
		ofVec3f look, up;
	} cases[] = {
	        {"tilt", &ofNode::tilt, Y, Z},   // looks up
	        {"pan", &ofNode::pan, -X, Y},    // turns left
	        {"roll", &ofNode::roll, -Z, -X}, // up leans left
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ofNode n;
		(n.*c.turn)(90);
		EXPECT_TRUE(VecNear(n.getLookAtDir(), c.look));
		EXPECT_TRUE(VecNear(n.getUpDir(), c.up));
	}
	// Own axes: after panning left, tilting up turns about the new side axis.
	ofNode n;
	// Panning turns the side axis from X to -Z, so the tilt turns the look direction from -X up to
	// Y.
	n.pan(90);
	n.tilt(90);
	EXPECT_TRUE(VecNear(n.getLookAtDir(), Y));
	EXPECT_TRUE(VecNear(n.getSideDir(), -Z));
}

TEST(Node, TruckBoomDollyMoveAlongOwnAxes) {
	ofNode n;
	// The node looks down -Z, so a positive dolly moves it backwards to +Z; truck moves along side
	// and boom along up.
	n.dolly(10);
	EXPECT_TRUE(VecNear(n.getPosition(), ofVec3f(0, 0, 10))); // backwards
	n.truck(2);
	n.boom(3);
	EXPECT_TRUE(VecNear(n.getPosition(), ofVec3f(2, 3, 10)));
	n.pan(90);
	n.dolly(5);
	// After panning, the look direction is -X, so dolly 5 adds 5 to x: 2 + 5 = 7.
	EXPECT_TRUE(VecNear(n.getPosition(), ofVec3f(7, 3, 10)));
}

TEST(Node, LookAtPointsMinusZAtTheTarget) {
	struct Case {
		ofVec3f from, target, up;
		ofVec3f look, side;
	} cases[] = {
	        {{0, 0, 10}, {0, 0, 0}, Y, -Z, X},
	        {{10, 0, 0}, {0, 0, 0}, Y, -X, -Z},
	        {{0, 0, -10}, {0, 0, 0}, Y, Z, -X},
	        {{5, 5, 5}, {5, 5, 0}, X, -Z, -Y},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "from " << c.from << " at " << c.target);
		ofNode n;
		n.setPosition(c.from);
		n.lookAt(c.target, c.up);
		EXPECT_TRUE(VecNear(n.getLookAtDir(), c.look));
		EXPECT_TRUE(VecNear(n.getSideDir(), c.side));
		EXPECT_TRUE(VecNear(n.getPosition(), c.from));
	}
	// Looking at its own position changes nothing.
	ofNode n;
	n.setOrientation(ofQuaternion(30, X));
	n.lookAt(ofVec3f(0, 0, 0));
	EXPECT_TRUE(QuatSameRotation(n.getOrientationQuat(), ofQuaternion(30, X)));

	ofNode target;
	target.setPosition(0, 10, 0);
	ofNode viewer;
	// This overload aims at the other node's position; the up vector is Z because the node looks
	// along Y.
	viewer.lookAt(target, Z);
	EXPECT_TRUE(VecNear(viewer.getLookAtDir(), Y));
}

TEST(Node, OrbitPlacesTheNodeAroundTheCentreAndFacesIt) {
	ofNode n;
	// Longitude 90, latitude 0 and radius 10 about the origin give (10,0,0), facing back at the
	// centre.
	n.orbit(90, 0, 10);
	EXPECT_TRUE(VecNear(n.getPosition(), ofVec3f(10, 0, 0)));
	EXPECT_TRUE(VecNear(n.getLookAtDir(), -X));

	n.orbit(0, 30, 10, ofVec3f(1, 2, 3));
	// Latitude 30 lowers y by 10 * sin 30 = 5, and z becomes 10 * cos 30 in front of the centre.
	EXPECT_TRUE(VecNear(n.getPosition(), ofVec3f(1, 2 - 5, 3 + 10 * std::cos(float(30 * DEG_TO_RAD))), 1e-3f));
	EXPECT_TRUE(VecNear(n.getLookAtDir(), (ofVec3f(1, 2, 3) - n.getPosition()).getNormalized()));

	// Latitude is clamped to +-89 degrees.
	ofNode a, b;
	// 120 is clamped to 89, so both nodes end up in the same place.
	a.orbit(20, 120, 5);
	b.orbit(20, 89, 5);
	EXPECT_TRUE(VecNear(a.getPosition(), b.getPosition()));
}

TEST(Node, EulerOrientationRoundTrips) {
	const ofVec3f eulers[] = {{10, 20, 30}, {-45, 100, 15}, {0, -170, 0}, {80, 0, -20}};
	for (const ofVec3f& e : eulers) {
		SCOPED_TRACE(::testing::Message() << e);
		ofNode n;
		n.setOrientation(e);
		// Pitch, heading and roll come back as x, y and z to within 0.01 degree.
		EXPECT_TRUE(VecNear(n.getOrientationEuler(), e, 1e-2f));
		EXPECT_NEAR(n.getPitch(), e.x, 1e-2f);
		EXPECT_NEAR(n.getHeading(), e.y, 1e-2f);
		EXPECT_NEAR(n.getRoll(), e.z, 1e-2f);
	}
	// Applied to vectors X first, then Z, then Y.
	ofNode n;
	n.setOrientation(ofVec3f(90, 0, 90));
	// Z turns 90 about X to -Y, then 90 about Z to X; the 0 about Y leaves it.
	EXPECT_TRUE(VecNear(n.getZAxis(), X));
}

TEST(Node, RotateAroundMovesButDoesNotTurn) {
	ofNode n;
	n.setPosition(10, 0, 0);
	n.rotateAround(90, Z, ofVec3f(5, 0, 0));
	// The offset (5,0,0) from the centre is turned to (0,5,0) and added back, giving (5,5,0).
	EXPECT_TRUE(VecNear(n.getPosition(), ofVec3f(5, 5, 0)));
	EXPECT_TRUE(n.getOrientationQuat().zeroRotation());
}

TEST(Node, HooksFireOnlyWhereExpected) {
	struct Case {
		const char* name;
		void (*act)(CountingNode&);
		int positions, orientations, scales;
	} cases[] = {
	        {"setPosition", [](CountingNode& n) { n.setPosition(1, 2, 3); }, 1, 0, 0},
	        {"move", [](CountingNode& n) { n.move(1, 0, 0); }, 1, 0, 0},
	        {"setOrientation", [](CountingNode& n) { n.setOrientation(ofQuaternion(10, X)); }, 0, 1, 0},
	        {"setScale", [](CountingNode& n) { n.setScale(2); }, 0, 0, 1},
	        {"rotate", [](CountingNode& n) { n.rotate(10, Y); }, 0, 0, 0},
	        {"tilt", [](CountingNode& n) { n.tilt(10); }, 0, 0, 0},
	        {"rotateAround", [](CountingNode& n) { n.rotateAround(10, Y, ofVec3f(1, 0, 0)); }, 2, 0, 0},
	        {"setTransformMatrix", [](CountingNode& n) { n.setTransformMatrix(ofMatrix4x4()); }, 1, 1, 1},
	        {"resetTransform", [](CountingNode& n) { n.resetTransform(); }, 1, 1, 0},
	        {"lookAt", [](CountingNode& n) { n.lookAt(ofVec3f(0, 0, -5)); }, 0, 1, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		CountingNode n;
		n.reset();
		c.act(n);
		EXPECT_EQ(n.positions, c.positions);
		EXPECT_EQ(n.orientations, c.orientations);
		EXPECT_EQ(n.scales, c.scales);
	}
}

TEST(Node, SetTransformMatrixDecomposesButLeavesTheAxesStale) {
	ofNode n;
	ofMatrix4x4 m = ofMatrix4x4::newScaleMatrix(2, 2, 2) * ofMatrix4x4::newRotationMatrix(90, Z) *
	                ofMatrix4x4::newTranslationMatrix(1, 2, 3);
	n.setTransformMatrix(m);
	EXPECT_TRUE(MatNear(n.getLocalTransformMatrix(), m));
	EXPECT_TRUE(VecNear(n.getPosition(), ofVec3f(1, 2, 3)));
	EXPECT_TRUE(VecNear(n.getScale(), ofVec3f(2, 2, 2), 1e-3f));
	EXPECT_TRUE(QuatSameRotation(n.getOrientationQuat(), ofQuaternion(90, Z), 1e-3f));
	EXPECT_TRUE(VecNear(n.getXAxis(), X)); // not refreshed until the next rebuild
	// Setting the same scale again rebuilds the matrix, and only then does the X axis read Y.
	n.setScale(n.getScale());
	EXPECT_TRUE(VecNear(n.getXAxis(), Y));
}

TEST(Node, ReparentingWithKeepGlobal) {
	ofNode identityParent, movedParent, child;
	child.setPosition(1, 2, 3);
	child.setOrientation(ofQuaternion(40, Y));
	ofMatrix4x4 global = child.getGlobalTransformMatrix();

	// Only an identity parent keeps the global transform: the old global becomes the new local.
	child.setParent(identityParent, true);
	EXPECT_TRUE(MatNear(child.getGlobalTransformMatrix(), global, 1e-3f));
	movedParent.setPosition(50, 0, 0);
	child.setParent(movedParent, true);
	// The parent is not identity, so the old global becomes the new local, and the global position
	// moves by the parent's offset: (1,2,3) + (50,0,0).
	EXPECT_TRUE(MatNear(child.getLocalTransformMatrix(), global, 1e-3f));
	EXPECT_TRUE(VecNear(child.getGlobalPosition(), ofVec3f(51, 2, 3), 1e-3f));

	// Clearing the parent with keepGlobal does keep it.
	ofMatrix4x4 before = child.getGlobalTransformMatrix();
	child.clearParent(true);
	EXPECT_EQ(child.getParent(), nullptr);
	EXPECT_TRUE(MatNear(child.getGlobalTransformMatrix(), before, 1e-3f));
}

TEST(Node, ResetTransformKeepsScale) {
	ofNode n;
	n.setPosition(1, 2, 3);
	n.setOrientation(ofQuaternion(45, X));
	n.setScale(3);
	// Position and orientation go back to zero, but the scale of 3 is kept.
	n.resetTransform();
	EXPECT_EQ(n.getPosition(), ofVec3f(0, 0, 0));
	EXPECT_TRUE(n.getOrientationQuat().zeroRotation());
	EXPECT_EQ(n.getScale(), ofVec3f(3, 3, 3));
}
