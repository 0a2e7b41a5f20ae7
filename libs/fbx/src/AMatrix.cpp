/*
 * Implements a 4 x 4 matrix stored row by row, with translation in row 3 and points used as row
 * vectors (v * M). Factory functions build identity, translation, scale and rotation matrices, the
 * rotation coming from Euler degrees or a quaternion. operator* composes matrices so that a * b
 * applies b first. getS, getQ and getR take the upper 3 x 3 apart again into scale, rotation
 * quaternion and XYZ Euler degrees; getQ divides each row by its scale first. inverse uses
 * Gauss-Jordan elimination and returns identity when no pivot can be found.
 */
#include "fbx/AMatrix.h"

#include <cmath>

namespace fbx {

namespace {

// Degrees to radians; quaternionToEulerXYZ divides by it to hand back degrees.
constexpr double kDegToRad = M_PI / 180.0;

} // namespace

AMatrix::AMatrix() {
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) m_[r][c] = r == c ? 1.0 : 0.0;
}

AMatrix AMatrix::fromRows(const double rows[16]) {
	AMatrix m;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) m.m_[r][c] = rows[r * 4 + c];
	return m;
}

AMatrix AMatrix::translation(const Vector4& t) {
	AMatrix m;
	m.setT(t);
	return m;
}

AMatrix AMatrix::scaling(const Vector4& s) {
	AMatrix m;
	m.m_[0][0] = s.x;
	m.m_[1][1] = s.y;
	m.m_[2][2] = s.z;
	return m;
}

AMatrix AMatrix::rotation(const Vector4& e, RotationOrder order) {
	// Row storage: the product "first a, then b" is the 3 x 3 array product a * b.
	double axes[3][3][3];
	// One elementary rotation per axis, from that axis's angle in degrees. For X (axis 0), rows a
	// = 1 and b = 2 receive cos and sin, so the point (0, 1, 0) maps to (0, c, s).
	for (int axis = 0; axis < 3; ++axis) {
		const double c = std::cos(e[axis] * kDegToRad), s = std::sin(e[axis] * kDegToRad);
		double(&m)[3][3] = axes[axis];
		for (int r = 0; r < 3; ++r)
			for (int k = 0; k < 3; ++k) m[r][k] = r == k ? 1.0 : 0.0;
		const int a = (axis + 1) % 3, b = (axis + 2) % 3;
		m[a][a] = c;
		m[a][b] = s;
		m[b][a] = -s;
		m[b][b] = c;
	}
	// Indices of the axes applied first, second and third. XYZ and any order not named in the
	// switch keep 0, 1, 2.
	int first = 0, second = 1, third = 2; // XYZ: X first
	switch (order) {
		case RotationOrder::XZY:
			first = 0, second = 2, third = 1;
			break;
		case RotationOrder::YZX:
			first = 1, second = 2, third = 0;
			break;
		case RotationOrder::YXZ:
			first = 1, second = 0, third = 2;
			break;
		case RotationOrder::ZXY:
			first = 2, second = 0, third = 1;
			break;
		case RotationOrder::ZYX:
			first = 2, second = 1, third = 0;
			break;
		default:
			break;
	}
	// ab is first * second. Multiplying by third below gives first * second * third, which in row
	// storage applies first, then second, then third.
	double ab[3][3];
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			ab[r][c] = axes[first][r][0] * axes[second][0][c] + axes[first][r][1] * axes[second][1][c] +
			           axes[first][r][2] * axes[second][2][c];
	AMatrix out;
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			out.m_[r][c] = ab[r][0] * axes[third][0][c] + ab[r][1] * axes[third][1][c] + ab[r][2] * axes[third][2][c];
	return out;
}

AMatrix AMatrix::rotation(const Quaternion& qIn) {
	// Normalising first lets a quaternion of any non-zero length give a pure rotation; for example
	// (0, 0, 0, 2) yields identity.
	const Quaternion q = qIn.normalized();
	AMatrix m;
	const double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
	const double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
	const double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
	m.m_[0][0] = 1 - 2 * (yy + zz);
	m.m_[0][1] = 2 * (xy + wz);
	m.m_[0][2] = 2 * (xz - wy);
	m.m_[1][0] = 2 * (xy - wz);
	m.m_[1][1] = 1 - 2 * (xx + zz);
	m.m_[1][2] = 2 * (yz + wx);
	m.m_[2][0] = 2 * (xz + wy);
	m.m_[2][1] = 2 * (yz - wx);
	m.m_[2][2] = 1 - 2 * (xx + yy);
	return m;
}

// Scales first, then rotates with rotation's default order, then translates, because operator*
// applies its right operand first.
AMatrix AMatrix::trs(const Vector4& t, const Vector4& e, const Vector4& s) {
	return translation(t) * rotation(e) * scaling(s);
}

Vector4 AMatrix::getRow(int row) const { return {m_[row][0], m_[row][1], m_[row][2], m_[row][3]}; }

void AMatrix::setRow(int row, const Vector4& v) {
	m_[row][0] = v.x;
	m_[row][1] = v.y;
	m_[row][2] = v.z;
	m_[row][3] = v.w;
}

// w is set to 1 so the result reads as a point.
Vector4 AMatrix::getT() const { return {m_[3][0], m_[3][1], m_[3][2], 1.0}; }

void AMatrix::setT(const Vector4& t) {
	m_[3][0] = t.x;
	m_[3][1] = t.y;
	m_[3][2] = t.z;
}

// Each scale is the length of a basis row. A negative 3 x 3 determinant (a mirror) is put on x
// alone: rows (-2,0,0), (0,3,0), (0,0,4) give (-2, 3, 4).
Vector4 AMatrix::getS() const {
	Vector4 s(getRow(0).length3(), getRow(1).length3(), getRow(2).length3(), 0.0);
	if (determinant3() < 0) s.x = -s.x;
	return s;
}

Quaternion AMatrix::getQ() const {
	const Vector4 s = getS();
	double r[3][3];
	for (int i = 0; i < 3; ++i) {
		// A zero scale divides by 1 instead, so that row stays zero rather than becoming NaN.
		const double len = s[i] == 0.0 ? 1.0 : s[i];
		for (int j = 0; j < 3; ++j) r[i][j] = m_[i][j] / len;
	}
	// r is the transpose of the column-convention rotation matrix R: R[j][i] = r[i][j].
	const double trace = r[0][0] + r[1][1] + r[2][2];
	Quaternion q;
	// The four branches take the largest of the trace and the diagonal entries, keeping the
	// square-root argument away from zero. A 180-degree turn about X has trace -1 and takes the
	// r[0][0] branch.
	if (trace > 0) {
		const double k = 0.5 / std::sqrt(trace + 1.0);
		q = {(r[1][2] - r[2][1]) * k, (r[2][0] - r[0][2]) * k, (r[0][1] - r[1][0]) * k, 0.25 / k};
	} else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
		const double k = 2.0 * std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]);
		q = {0.25 * k, (r[1][0] + r[0][1]) / k, (r[2][0] + r[0][2]) / k, (r[1][2] - r[2][1]) / k};
	} else if (r[1][1] > r[2][2]) {
		const double k = 2.0 * std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]);
		q = {(r[1][0] + r[0][1]) / k, 0.25 * k, (r[2][1] + r[1][2]) / k, (r[2][0] - r[0][2]) / k};
	} else {
		const double k = 2.0 * std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]);
		q = {(r[2][0] + r[0][2]) / k, (r[2][1] + r[1][2]) / k, 0.25 * k, (r[0][1] - r[1][0]) / k};
	}
	return q.normalized();
}

Vector4 AMatrix::getR() const { return quaternionToEulerXYZ(getQ()); }

AMatrix AMatrix::operator*(const AMatrix& b) const {
	// Apply b first: in row storage that is b's rows times this.
	AMatrix out;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) {
			double sum = 0;
			for (int k = 0; k < 4; ++k) sum += b.m_[r][k] * m_[k][c];
			out.m_[r][c] = sum;
		}
	return out;
}

AMatrix AMatrix::inverse() const {
	// The matrix is augmented with identity on the right. Row operations turn the left half into
	// identity and leave the inverse in the right half.
	double a[4][8];
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? m_[r][c] : (c - 4 == r ? 1.0 : 0.0);
	for (int col = 0; col < 4; ++col) {
		// Partial pivoting: the row with the largest magnitude in this column is swapped up, which
		// limits rounding error.
		int pivot = col;
		for (int r = col + 1; r < 4; ++r)
			if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
		// A column with no usable pivot means the matrix is singular. Identity is returned in that
		// case.
		if (std::fabs(a[pivot][col]) < 1e-300) return AMatrix();
		if (pivot != col)
			for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
		const double inv = 1.0 / a[col][col];
		for (int c = 0; c < 8; ++c) a[col][c] *= inv;
		for (int r = 0; r < 4; ++r) {
			if (r == col || a[r][col] == 0.0) continue;
			const double f = a[r][col];
			for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
		}
	}
	AMatrix out;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) out.m_[r][c] = a[r][c + 4];
	return out;
}

AMatrix AMatrix::transpose() const {
	AMatrix out;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) out.m_[r][c] = m_[c][r];
	return out;
}

// Transforms a point: rows 0 to 2 plus the translation row, with w forced to 1.
Vector4 AMatrix::multT(const Vector4& p) const {
	Vector4 out;
	for (int c = 0; c < 3; ++c) out[c] = p.x * m_[0][c] + p.y * m_[1][c] + p.z * m_[2][c] + m_[3][c];
	out.w = 1.0;
	return out;
}

// Transforms a direction: translation is ignored and w passes through unchanged.
Vector4 AMatrix::multR(const Vector4& d) const {
	Vector4 out;
	for (int c = 0; c < 3; ++c) out[c] = d.x * m_[0][c] + d.y * m_[1][c] + d.z * m_[2][c];
	out.w = d.w;
	return out;
}

double AMatrix::determinant3() const {
	return m_[0][0] * (m_[1][1] * m_[2][2] - m_[1][2] * m_[2][1]) -
	       m_[0][1] * (m_[1][0] * m_[2][2] - m_[1][2] * m_[2][0]) +
	       m_[0][2] * (m_[1][0] * m_[2][1] - m_[1][1] * m_[2][0]);
}

// Exact equality is isNear with zero tolerance, so any difference in any entry counts.
bool AMatrix::operator==(const AMatrix& o) const { return isNear(o, 0.0); }

bool AMatrix::isNear(const AMatrix& o, double tolerance) const {
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			if (std::fabs(m_[r][c] - o.m_[r][c]) > tolerance) return false;
	return true;
}

// Goes through the rotation matrix. The result is in degrees and applies X, then Y, then Z.
Vector4 quaternionToEulerXYZ(const Quaternion& qIn) {
	const AMatrix m = AMatrix::rotation(qIn);
	// Column-convention R = Rz * Ry * Rx; R[i][j] = m.at(j, i).
	const double sy = -m.at(0, 2);
	Vector4 e;
	// Near gimbal lock (|sy| close to 1), x and z cannot be told apart. z is set to 0 and the
	// remaining turn goes into x.
	if (std::fabs(sy) < 0.9999999) {
		e.y = std::asin(sy);
		e.x = std::atan2(m.at(1, 2), m.at(2, 2));
		e.z = std::atan2(m.at(0, 1), m.at(0, 0));
	} else {
		e.y = sy > 0 ? M_PI / 2 : -M_PI / 2;
		e.x = std::atan2(-m.at(2, 1), m.at(1, 1));
		e.z = 0.0;
	}
	return {e.x / kDegToRad, e.y / kDegToRad, e.z / kDegToRad, 0.0};
}

} // namespace fbx
