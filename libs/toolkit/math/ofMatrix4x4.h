/*
 * Holds a 4x4 float transform and builds, combines, inverts and takes apart the matrices used for
 * 3D placement and projection. All state is the four ofVec4f rows in _mat. getPtr exposes them as
 * 16 floats, and set, operator() and setTranslation write into them directly. The static new*
 * functions and getInverseOf each call one make* method on a default identity matrix and return
 * the result by value. Incremental edits come in two families that append or prepend a step to the
 * current transform. Vector products follow the column convention as members and the row
 * convention as free operators.
 */
#pragma once

#include "ofConstants.h"
#include "ofQuaternion.h"
#include "ofVec3f.h"
#include "ofVec4f.h"

// 4x4 matrix for row vectors: a point transforms as p * M and A * B means
// "apply A, then B". Rows are stored contiguously with the translation in
// elements 12..14, which is the array glLoadMatrixf expects.
class ofMatrix4x4 {
public:
	// set(const float*) writes 16 floats starting at _mat[0], so the four rows have to sit back to
	// back with nothing between them.
	ofVec4f _mat[4];

	// Starts as identity. Every static new* builder and getInverseOf default-constructs one of
	// these before calling its make* method.
	ofMatrix4x4() { makeIdentityMatrix(); }
	// Reads 16 floats in row order, so ptr must point to at least 16 of them.
	ofMatrix4x4(const float* const ptr) { set(ptr); }
	ofMatrix4x4(const ofQuaternion& quat) { makeRotationMatrix(quat); }
	ofMatrix4x4(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13, float a20,
	            float a21, float a22, float a23, float a30, float a31, float a32, float a33) {
		set(a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33);
	}

	// No bounds check: row and col must each be 0..3. Row 3, columns 0..2 hold the translation.
	float& operator()(int row, int col) { return _mat[row][col]; }
	float operator()(int row, int col) const { return _mat[row][col]; }

	// Drops the fourth element. For i = 3 this yields the translation.
	ofVec3f getRowAsVec3f(int i) const { return ofVec3f(_mat[i][0], _mat[i][1], _mat[i][2]); }
	ofVec4f getRowAsVec4f(int i) const { return _mat[i]; }

	friend std::ostream& operator<<(std::ostream& os, const ofMatrix4x4& M);
	friend std::istream& operator>>(std::istream& is, ofMatrix4x4& M);

	// Valid means only that isNaN finds nothing; no other property is checked here.
	bool isValid() const { return !isNaN(); }
	bool isNaN() const;

	void set(const ofMatrix4x4& rhs) { *this = rhs; }
	// A plain element copy in row order. For example, ptr[12], ptr[13] and ptr[14] become the
	// translation read by getTranslation.
	void set(float const* const ptr) {
		float* local = getPtr();
		for (int i = 0; i < 16; ++i) local[i] = ptr[i];
	}
	// Arguments are in row order: aRC lands in row R, column C, so a30..a32 set the translation.
	void set(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13, float a20,
	         float a21, float a22, float a23, float a30, float a31, float a32, float a33) {
		_mat[0].set(a00, a01, a02, a03);
		_mat[1].set(a10, a11, a12, a13);
		_mat[2].set(a20, a21, a22, a23);
		_mat[3].set(a30, a31, a32, a33);
	}

	// Points at element (0,0). The other 15 follow row by row, the layout both set(const float*)
	// and the GL upload rely on.
	float* getPtr() { return _mat[0].getPtr(); }
	const float* getPtr() const { return _mat[0].getPtr(); }

	bool isIdentity() const;

	void makeIdentityMatrix();
	void makeScaleMatrix(const ofVec3f&);
	void makeScaleMatrix(float, float, float);
	void makeTranslationMatrix(const ofVec3f&);
	void makeTranslationMatrix(float, float, float);
	void makeRotationMatrix(const ofVec3f& from, const ofVec3f& to);
	void makeRotationMatrix(float angle, const ofVec3f& axis);
	void makeRotationMatrix(float angle, float x, float y, float z);
	void makeRotationMatrix(const ofQuaternion&);
	void makeRotationMatrix(float angle1, const ofVec3f& axis1, float angle2, const ofVec3f& axis2, float angle3,
	                        const ofVec3f& axis3);

	// The bool reports whether rhs could be inverted.
	bool makeInvertOf(const ofMatrix4x4& rhs);
	void makeOrthoNormalOf(const ofMatrix4x4& rhs);
	// Stores the product of the two arguments in this matrix. operator* calls it on a fresh
	// result, so the operands there are never overwritten mid-product.
	void makeFromMultiplicationOf(const ofMatrix4x4&, const ofMatrix4x4&);

	ofMatrix4x4 getInverse() const;

	void makeOrthoMatrix(double left, double right, double bottom, double top, double zNear, double zFar);
	void makeOrtho2DMatrix(double left, double right, double bottom, double top);
	void makeFrustumMatrix(double left, double right, double bottom, double top, double zNear, double zFar);
	void makePerspectiveMatrix(double fovy, double aspectRatio, double zNear, double zFar);
	// Inverse orientation with the eye as translation; element (3,3) ends up 0.
	void makeLookAtMatrix(const ofVec3f& eye, const ofVec3f& center, const ofVec3f& up);
	// A camera view matrix like gluLookAt (looks down -z).
	void makeLookAtViewMatrix(const ofVec3f& eye, const ofVec3f& center, const ofVec3f& up);

	bool getOrtho(double& left, double& right, double& bottom, double& top, double& zNear, double& zFar) const;
	bool getFrustum(double& left, double& right, double& bottom, double& top, double& zNear, double& zFar) const;
	bool getPerspective(double& fovy, double& aspectRatio, double& zNear, double& zFar) const;
	void getLookAt(ofVec3f& eye, ofVec3f& center, ofVec3f& up, float lookDistance = 1.0f) const;

	void decompose(ofVec3f& translation, ofQuaternion& rotation, ofVec3f& scale, ofQuaternion& so) const;

	// Each builder below follows the same steps: default-construct (identity), apply one make*
	// call, return by value.
	static ofMatrix4x4 newIdentityMatrix() { return ofMatrix4x4(); }
	static ofMatrix4x4 newScaleMatrix(const ofVec3f& sv) {
		ofMatrix4x4 m;
		m.makeScaleMatrix(sv);
		return m;
	}
	static ofMatrix4x4 newScaleMatrix(float sx, float sy, float sz) {
		ofMatrix4x4 m;
		m.makeScaleMatrix(sx, sy, sz);
		return m;
	}
	static ofMatrix4x4 newTranslationMatrix(const ofVec3f& dv) {
		ofMatrix4x4 m;
		m.makeTranslationMatrix(dv);
		return m;
	}
	static ofMatrix4x4 newTranslationMatrix(float x, float y, float z) {
		ofMatrix4x4 m;
		m.makeTranslationMatrix(x, y, z);
		return m;
	}
	static ofMatrix4x4 newRotationMatrix(const ofVec3f& from, const ofVec3f& to) {
		ofMatrix4x4 m;
		m.makeRotationMatrix(from, to);
		return m;
	}
	static ofMatrix4x4 newRotationMatrix(float angle, float x, float y, float z) {
		ofMatrix4x4 m;
		m.makeRotationMatrix(angle, x, y, z);
		return m;
	}
	static ofMatrix4x4 newRotationMatrix(float angle, const ofVec3f& axis) {
		ofMatrix4x4 m;
		m.makeRotationMatrix(angle, axis);
		return m;
	}
	static ofMatrix4x4 newRotationMatrix(float angle1, const ofVec3f& axis1, float angle2, const ofVec3f& axis2,
	                                     float angle3, const ofVec3f& axis3) {
		ofMatrix4x4 m;
		m.makeRotationMatrix(angle1, axis1, angle2, axis2, angle3, axis3);
		return m;
	}
	// Goes through the quaternion constructor, which itself calls makeRotationMatrix.
	static ofMatrix4x4 newRotationMatrix(const ofQuaternion& quat) { return ofMatrix4x4(quat); }
	static ofMatrix4x4 newOrthoMatrix(double left, double right, double bottom, double top, double zNear, double zFar) {
		ofMatrix4x4 m;
		m.makeOrthoMatrix(left, right, bottom, top, zNear, zFar);
		return m;
	}
	static ofMatrix4x4 newOrtho2DMatrix(double left, double right, double bottom, double top) {
		ofMatrix4x4 m;
		m.makeOrtho2DMatrix(left, right, bottom, top);
		return m;
	}
	static ofMatrix4x4 newFrustumMatrix(double left, double right, double bottom, double top, double zNear,
	                                    double zFar) {
		ofMatrix4x4 m;
		m.makeFrustumMatrix(left, right, bottom, top, zNear, zFar);
		return m;
	}
	static ofMatrix4x4 newPerspectiveMatrix(double fovy, double aspectRatio, double zNear, double zFar) {
		ofMatrix4x4 m;
		m.makePerspectiveMatrix(fovy, aspectRatio, zNear, zFar);
		return m;
	}
	static ofMatrix4x4 newLookAtMatrix(const ofVec3f& eye, const ofVec3f& center, const ofVec3f& up) {
		ofMatrix4x4 m;
		m.makeLookAtMatrix(eye, center, up);
		return m;
	}
	// The success flag from makeInvertOf is dropped here. Call makeInvertOf directly when the
	// caller needs to know whether the input was invertible.
	static ofMatrix4x4 getInverseOf(const ofMatrix4x4& matrix) {
		ofMatrix4x4 m;
		m.makeInvertOf(matrix);
		return m;
	}
	static ofMatrix4x4 getTransposedOf(const ofMatrix4x4& matrix);
	static ofMatrix4x4 getOrthoNormalOf(const ofMatrix4x4& matrix) {
		ofMatrix4x4 m;
		m.makeOrthoNormalOf(matrix);
		return m;
	}

	// Column-vector product M * v (the stored matrix, not its transpose).
	ofVec3f postMult(const ofVec3f& v) const;
	// Same column-vector product M * v, for all four components.
	ofVec4f postMult(const ofVec4f& v) const;
	// Row-vector product v * M, with the perspective divide for ofVec3f.
	ofVec3f preMult(const ofVec3f& v) const;
	// Row-vector product v * M for four components, returning all four results.
	ofVec4f preMult(const ofVec4f& v) const;
	// The member m * v is the column product postMult, while the free v * m below is the row
	// product preMult that points normally use; the two differ unless the matrix is symmetric.
	ofVec3f operator*(const ofVec3f& v) const { return postMult(v); }
	ofVec4f operator*(const ofVec4f& v) const { return postMult(v); }

	void postMult(const ofMatrix4x4&);
	void preMult(const ofMatrix4x4&);
	// Delegates to the in-place postMult. operator* below builds a new matrix instead and leaves
	// both operands untouched.
	void operator*=(const ofMatrix4x4& other) { postMult(other); }
	ofMatrix4x4 operator*(const ofMatrix4x4& m) const {
		ofMatrix4x4 r;
		r.makeFromMultiplicationOf(*this, m);
		return r;
	}

	static ofVec3f transform3x3(const ofVec3f& v, const ofMatrix4x4& m);
	static ofVec3f transform3x3(const ofMatrix4x4& m, const ofVec3f& v);

	void setRotate(const ofQuaternion& q);
	// Writes only row 3, columns 0..2. The upper 3x3 and column 3 keep their values.
	void setTranslation(float tx, float ty, float tz) {
		_mat[3][0] = tx;
		_mat[3][1] = ty;
		_mat[3][2] = tz;
	}
	void setTranslation(const ofVec3f& v) { setTranslation(v.x, v.y, v.z); }

	// Applied after the existing transform (post-multiplied).
	void rotateRad(float angle, float x, float y, float z) { rotate(float(angle * RAD_TO_DEG), x, y, z); }
	// Angle in degrees; rotateRad converts radians before calling it.
	void rotate(float angle, float x, float y, float z);
	void rotate(const ofQuaternion& q) { postMultRotate(q); }
	void translate(float tx, float ty, float tz) { postMultTranslate(ofVec3f(tx, ty, tz)); }
	void translate(const ofVec3f& v) { postMultTranslate(v); }
	void scale(float x, float y, float z) { postMultScale(ofVec3f(x, y, z)); }
	void scale(const ofVec3f& v) { postMultScale(v); }

	// Applied before the existing transform, like the GL matrix functions.
	void glRotateRad(float angle, float x, float y, float z) { glRotate(float(angle * RAD_TO_DEG), x, y, z); }
	// Also in degrees, as glRotateRad shows by converting radians first.
	void glRotate(float angle, float x, float y, float z);
	void glRotate(const ofQuaternion& q) { preMultRotate(q); }
	void glTranslate(float tx, float ty, float tz) { preMultTranslate(ofVec3f(tx, ty, tz)); }
	void glTranslate(const ofVec3f& v) { preMultTranslate(v); }
	void glScale(float x, float y, float z) { preMultScale(ofVec3f(x, y, z)); }
	void glScale(const ofVec3f& v) { preMultScale(v); }

	ofQuaternion getRotate() const;
	// Reads back exactly the three elements setTranslation writes.
	ofVec3f getTranslation() const { return ofVec3f(_mat[3][0], _mat[3][1], _mat[3][2]); }
	// Lengths of the columns of the upper 3x3.
	ofVec3f getScale() const;

	// The primitives the helpers above forward to. The pre* versions back the gl* helpers and the
	// post* versions back rotate, translate and scale.
	void preMultTranslate(const ofVec3f& v);
	void postMultTranslate(const ofVec3f& v);
	void preMultScale(const ofVec3f& v);
	void postMultScale(const ofVec3f& v);
	void preMultRotate(const ofQuaternion& q);
	void postMultRotate(const ofQuaternion& q);
	void postMultTranslate(float x, float y, float z) { postMultTranslate(ofVec3f(x, y, z)); }
	void postMultScale(float x, float y, float z) { postMultScale(ofVec3f(x, y, z)); }
	// The angle is in degrees and goes through the ofQuaternion angle-axis constructor. An axis
	// shorter than 1e-7 yields the identity quaternion.
	void postMultRotate(float angle, float x, float y, float z) {
		postMultRotate(ofQuaternion(angle, ofVec3f(x, y, z)));
	}
	void preMultTranslate(float x, float y, float z) { preMultTranslate(ofVec3f(x, y, z)); }
	void preMultScale(float x, float y, float z) { preMultScale(ofVec3f(x, y, z)); }
	void preMultRotate(float angle, float x, float y, float z) { preMultRotate(ofQuaternion(angle, ofVec3f(x, y, z))); }
};

// The row-vector transform: the one to use for points.
inline ofVec3f operator*(const ofVec3f& v, const ofMatrix4x4& m) { return m.preMult(v); }
// The four-component row-vector product, forwarded to preMult.
inline ofVec4f operator*(const ofVec4f& v, const ofMatrix4x4& m) { return m.preMult(v); }
