#pragma once

#include "fbx/Quaternion.h"
#include "fbx/Vector4.h"

namespace fbx {

// Euler rotation orders as the file numbers them; XYZ turns about X first, then Y, then Z.
enum class RotationOrder { XYZ = 0, XZY = 1, YZX = 2, YXZ = 3, ZXY = 4, ZYX = 5, SphericXYZ = 6 };

// Affine 4 x 4 matrix of doubles, stored by rows with the translation in row 3, so a point
// (as a row) is transformed by v * M (multT). The product a * b is the transform that applies b
// first and then a: global = parentGlobal * local.
class AMatrix {
public:
	AMatrix(); // identity
	static AMatrix fromRows(const double rows[16]);
	static AMatrix translation(const Vector4& t);
	static AMatrix scaling(const Vector4& s);
	// Euler angles in degrees, turned in the given order.
	static AMatrix rotation(const Vector4& eulerDegrees, RotationOrder order = RotationOrder::XYZ);
	static AMatrix rotation(const Quaternion& q);
	// T * R * S with R from XYZ Euler degrees.
	static AMatrix trs(const Vector4& t, const Vector4& eulerDegrees, const Vector4& s);

	double& at(int row, int col) { return m_[row][col]; }
	double at(int row, int col) const { return m_[row][col]; }
	Vector4 getRow(int row) const;
	void setRow(int row, const Vector4& v);

	Vector4 getT() const;
	Vector4 getS() const;    // lengths of the three axes (negative x when mirrored)
	Quaternion getQ() const; // rotation with the scale taken out
	Vector4 getR() const;    // XYZ Euler degrees of getQ()
	void setT(const Vector4& t);

	AMatrix operator*(const AMatrix& b) const;
	AMatrix inverse() const; // full 4 x 4 inverse; identity when singular
	AMatrix transpose() const;
	Vector4 multT(const Vector4& point) const; // point (w taken as 1), result w = 1
	Vector4 multR(const Vector4& dir) const;   // direction: rotation and scale only
	double determinant3() const;
	bool operator==(const AMatrix& o) const;
	bool isNear(const AMatrix& o, double tolerance) const;

private:
	double m_[4][4];
};

// Euler XYZ degrees of a rotation quaternion.
Vector4 quaternionToEulerXYZ(const Quaternion& q);

} // namespace fbx
