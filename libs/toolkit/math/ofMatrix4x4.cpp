/*
 * Implements ofMatrix4x4 in the row-vector convention: a point is a row vector times the matrix,
 * translation sits in row 3, and column 3 holds the projective terms. Builders fill the matrix for
 * scale, translation, quaternion rotation, orthographic and perspective projection and look-at,
 * and the getters invert those formulas. Composition goes through makeFromMultiplicationOf, where
 * preMult means other * this and postMult means this * other. Inversion uses a closed form for
 * affine matrices and Gauss-Jordan otherwise. decompose splits the upper 3x3 into rotation, scale
 * and scale orientation with the double-precision 3x3 helpers in the unnamed namespace.
 */
#include "ofMatrix4x4.h"

#include <limits>

namespace {

using Mat3 = double[3][3];

double det3(const Mat3& m) {
	// Cofactor expansion along row 0; diag(2, 3, 4) gives 24.
	return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
	       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Transpose of the inverse: the cofactor matrix divided by the determinant.
void inverseTranspose3(const Mat3& m, double det, Mat3& out) {
	out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
	out[0][1] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
	out[0][2] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
	out[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
	out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
	out[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
	out[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
	out[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
	out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
}

double norm1(const Mat3& m) {
	double best = 0;
	// Largest absolute column sum. Example: rows (1, 2, 0), (0, 3, 0), (0, 0, 1) give column sums
	// 1, 5, 1, so 5.
	for (int j = 0; j < 3; ++j) best = std::max(best, std::fabs(m[0][j]) + std::fabs(m[1][j]) + std::fabs(m[2][j]));
	return best;
}

double normInf(const Mat3& m) {
	double best = 0;
	// Largest absolute row sum; for the same example it is 3.
	for (int i = 0; i < 3; ++i) best = std::max(best, std::fabs(m[i][0]) + std::fabs(m[i][1]) + std::fabs(m[i][2]));
	return best;
}

// Orthonormal columns from whatever independent directions the matrix has,
// for the rank-deficient case where the polar iteration cannot run.
void orthonormalizeColumns(Mat3& q) {
	ofVec3f cols[3];
	// Works in float vectors, so the result loses precision beyond float.
	for (int j = 0; j < 3; ++j) cols[j].set(float(q[0][j]), float(q[1][j]), float(q[2][j]));
	const ofVec3f fallback[3] = {ofVec3f(1, 0, 0), ofVec3f(0, 1, 0), ofVec3f(0, 0, 1)};
	int k = 0;
	for (int j = 0; j < 3; ++j) {
		ofVec3f c = cols[j];
		// Removes the components along the earlier columns, which are already unit length.
		for (int i = 0; i < j; ++i) c -= cols[i] * c.dot(cols[i]);
		// A column that collapses, through dependence or being zero, is replaced by the next
		// unused world axis, projected the same way.
		while (c.length() < 1e-6f && k < 3) {
			c = fallback[k++];
			for (int i = 0; i < j; ++i) c -= cols[i] * c.dot(cols[i]);
		}
		cols[j] = c.getNormalized();
	}
	// The final sign flip makes the three columns right-handed, so in this branch the result
	// always has determinant +1.
	if (cols[0].getCrossed(cols[1]).dot(cols[2]) < 0) cols[2] = -cols[2];
	for (int j = 0; j < 3; ++j)
		for (int i = 0; i < 3; ++i) q[i][j] = cols[j][i];
}

// Polar decomposition A = Q S (column form) by the scaled Newton iteration of
// Shoemake and Duff. Q is orthogonal with det(Q) = sign(det(A)).
void polarRotation(const Mat3& a, Mat3& q) {
	// The iteration starts from Q = A.
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j) q[i][j] = a[i][j];
	for (int iter = 0; iter < 100; ++iter) {
		double det = det3(q);
		if (std::fabs(det) < 1e-12) {
			orthonormalizeColumns(q);
			return;
		}
		Mat3 it;
		inverseTranspose3(q, det, it);
		// The scaling factor speeds convergence. Example: A diag(4, 1, 1) gives gamma 0.5 and Q
		// diag(1.25, 1.25, 1.25); the next step has gamma 0.8 and reaches the identity.
		double gamma = std::sqrt(std::sqrt((norm1(it) * normInf(it)) / (norm1(q) * normInf(q))));
		double change = 0;
		for (int i = 0; i < 3; ++i) {
			for (int j = 0; j < 3; ++j) {
				// Averages gamma * Q with the scaled inverse transpose; this fixed point is the
				// orthogonal factor.
				double next = 0.5 * (gamma * q[i][j] + it[i][j] / gamma);
				change += std::fabs(next - q[i][j]);
				q[i][j] = next;
			}
		}
		// Stops when the entries move less than 1e-12 in total, or after 100 iterations.
		if (change < 1e-12) break;
	}
}

// Cyclic Jacobi: s = v * diag(d) * v^T for symmetric s; columns of v are the eigenvectors.
void symmetricEigen(const Mat3& s, double d[3], Mat3& v) {
	Mat3 a;
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j) {
			a[i][j] = s[i][j];
			v[i][j] = i == j ? 1 : 0;
		}
	for (int sweep = 0; sweep < 50; ++sweep) {
		// Converged once the upper off-diagonal entries sum below 1e-15; otherwise runs at most 50
		// sweeps.
		double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
		if (off < 1e-15) break;
		for (int p = 0; p < 2; ++p) {
			for (int r = p + 1; r < 3; ++r) {
				// Entries that are already zero need no rotation, and skipping them avoids
				// dividing by zero in theta.
				if (std::fabs(a[p][r]) < 1e-300) continue;
				double theta = (a[r][r] - a[p][p]) / (2.0 * a[p][r]);
				// Takes the smaller root of the rotation tangent, so the angle stays within a
				// quarter turn, which keeps the update stable.
				double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
				double c = 1.0 / std::sqrt(t * t + 1.0), sn = t * c;
				// Applies J^T A J as a column pass then a row pass, which zeroes a[p][r]; v
				// accumulates the same rotations.
				for (int k = 0; k < 3; ++k) {
					double akp = a[k][p], akr = a[k][r];
					a[k][p] = c * akp - sn * akr;
					a[k][r] = sn * akp + c * akr;
				}
				for (int k = 0; k < 3; ++k) {
					double apk = a[p][k], ark = a[r][k];
					a[p][k] = c * apk - sn * ark;
					a[r][k] = sn * apk + c * ark;
				}
				for (int k = 0; k < 3; ++k) {
					double vkp = v[k][p], vkr = v[k][r];
					v[k][p] = c * vkp - sn * vkr;
					v[k][r] = sn * vkp + c * vkr;
				}
			}
		}
	}
	// The eigenvalues come out unsorted, in the order Jacobi leaves them.
	for (int i = 0; i < 3; ++i) d[i] = a[i][i];
}

// Of the 24 equivalent eigenvector frames (axis permutations and sign flips),
// pick the rotation closest to identity, and reorder the scales to match.
void snuggle(Mat3& u, double k[3]) {
	// Negating one column turns an improper eigenvector frame into a rotation.
	if (det3(u) < 0)
		for (int i = 0; i < 3; ++i) u[i][2] = -u[i][2];
	// Six axis orders times eight sign patterns; the det3 test below keeps the 24 proper
	// rotations.
	static const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
	double bestTrace = -std::numeric_limits<double>::infinity();
	Mat3 best;
	double bestK[3] = {k[0], k[1], k[2]};
	for (const auto& perm : perms) {
		for (int signs = 0; signs < 8; ++signs) {
			Mat3 c;
			for (int j = 0; j < 3; ++j) {
				double sgn = (signs >> j) & 1 ? -1.0 : 1.0;
				for (int i = 0; i < 3; ++i) c[i][j] = sgn * u[i][perm[j]];
			}
			if (det3(c) < 0) continue;
			double trace = c[0][0] + c[1][1] + c[2][2];
			// The trace is 1 + 2cos(angle), so the largest trace is the smallest rotation.
			// Candidates within 1e-12 of the best keep the earlier one.
			if (trace > bestTrace + 1e-12) {
				bestTrace = trace;
				for (int i = 0; i < 3; ++i)
					for (int j = 0; j < 3; ++j) best[i][j] = c[i][j];
				// Only the permutation reorders the scales, because flipping an eigenvector's sign
				// keeps its eigenvalue.
				for (int j = 0; j < 3; ++j) bestK[j] = k[perm[j]];
			}
		}
	}
	for (int i = 0; i < 3; ++i) {
		k[i] = bestK[i];
		for (int j = 0; j < 3; ++j) u[i][j] = best[i][j];
	}
}

// Quaternion of a column-form rotation (stored transposed, as everything here).
ofQuaternion quatFromColumnRotation(const Mat3& r) {
	ofMatrix4x4 m;
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j) m(i, j) = float(r[j][i]);
	return m.getRotate();
}

} // namespace

std::ostream& operator<<(std::ostream& os, const ofMatrix4x4& M) {
	int w = 8;
	for (int row = 0; row < 4; ++row) {
		// Rows are comma-separated in width-8 fields, with no newline after the last row.
		os << std::setw(w) << M._mat[row].x << ", " << std::setw(w) << M._mat[row].y << ", " << std::setw(w)
		   << M._mat[row].z << ", " << std::setw(w) << M._mat[row].w;
		if (row < 3) os << std::endl;
	}
	return os;
}

std::istream& operator>>(std::istream& is, ofMatrix4x4& M) {
	for (int row = 0; row < 4; ++row) {
		for (int col = 0; col < 4; ++col) {
			is >> M._mat[row][col];
			// Skips the ", " that operator<< writes between values; the newline between rows is
			// whitespace and >> skips it.
			if (col < 3) is.ignore(2);
		}
	}
	return is;
}

bool ofMatrix4x4::isNaN() const {
	const float* p = getPtr();
	// Scans all 16 entries in storage order.
	for (int i = 0; i < 16; ++i)
		if (std::isnan(p[i])) return true;
	return false;
}

bool ofMatrix4x4::isIdentity() const {
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j)
			if (_mat[i][j] != (i == j ? 1.0f : 0.0f)) return false;
	return true;
}

void ofMatrix4x4::makeIdentityMatrix() { set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }

void ofMatrix4x4::makeScaleMatrix(const ofVec3f& v) { makeScaleMatrix(v.x, v.y, v.z); }

void ofMatrix4x4::makeScaleMatrix(float x, float y, float z) { set(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1); }

void ofMatrix4x4::makeTranslationMatrix(const ofVec3f& v) { makeTranslationMatrix(v.x, v.y, v.z); }

// Translation goes in row 3, so a row vector (x, y, z, 1) times this matrix picks it up.
void ofMatrix4x4::makeTranslationMatrix(float x, float y, float z) {
	set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

void ofMatrix4x4::makeRotationMatrix(const ofVec3f& from, const ofVec3f& to) {
	// setRotate writes only the upper 3x3, so starting from the identity leaves row 3 and column 3
	// clean.
	makeIdentityMatrix();
	ofQuaternion q;
	q.makeRotate(from, to);
	setRotate(q);
}

void ofMatrix4x4::makeRotationMatrix(float angle, const ofVec3f& axis) {
	makeIdentityMatrix();
	setRotate(ofQuaternion(angle, axis));
}

void ofMatrix4x4::makeRotationMatrix(float angle, float x, float y, float z) {
	makeRotationMatrix(angle, ofVec3f(x, y, z));
}

void ofMatrix4x4::makeRotationMatrix(const ofQuaternion& q) {
	makeIdentityMatrix();
	setRotate(q);
}

void ofMatrix4x4::makeRotationMatrix(float angle1, const ofVec3f& axis1, float angle2, const ofVec3f& axis2,
                                     float angle3, const ofVec3f& axis3) {
	makeIdentityMatrix();
	setRotate(ofQuaternion(angle1, axis1, angle2, axis2, angle3, axis3));
}

void ofMatrix4x4::setRotate(const ofQuaternion& q) {
	double length2 = q.length2();
	// A zero quaternion clears the 3x3 to all zeros rather than to the identity.
	if (std::fabs(length2) <= std::numeric_limits<double>::min()) {
		for (int i = 0; i < 3; ++i)
			for (int j = 0; j < 3; ++j) _mat[i][j] = 0;
		return;
	}
	// Dividing by the squared norm keeps non-unit quaternions pure rotations.
	double rlength2 = 2.0 / length2;
	// Example: 90 degrees about z is (0, 0, 0.7071, 0.7071); then zz and wz are 1, so row 0
	// becomes (0, 1, 0) and x maps to y.
	double qx = q.x(), qy = q.y(), qz = q.z(), qw = q.w();
	double x2 = rlength2 * qx, y2 = rlength2 * qy, z2 = rlength2 * qz;
	double xx = qx * x2, xy = qx * y2, xz = qx * z2;
	double yy = qy * y2, yz = qy * z2, zz = qz * z2;
	double wx = qw * x2, wy = qw * y2, wz = qw * z2;
	// Row i is the image of basis vector i (row-vector convention).
	_mat[0][0] = float(1.0 - (yy + zz));
	_mat[0][1] = float(xy + wz);
	_mat[0][2] = float(xz - wy);
	_mat[1][0] = float(xy - wz);
	_mat[1][1] = float(1.0 - (xx + zz));
	_mat[1][2] = float(yz + wx);
	_mat[2][0] = float(xz + wy);
	_mat[2][1] = float(yz - wx);
	_mat[2][2] = float(1.0 - (xx + yy));
}

ofQuaternion ofMatrix4x4::getRotate() const {
	ofMatrix4x4 mat = *this;
	ofVec3f s = getScale();
	// Dividing out the column lengths first lets scaled matrices yield a rotation.
	mat.scale(1.0f / s.x, 1.0f / s.y, 1.0f / s.z);
	const ofVec4f* m = mat._mat;

	float q[4]; // x, y, z, w
	// Shoemake: use the trace only while w dominates; near half turns it loses precision.
	float trace = m[0][0] + m[1][1] + m[2][2];
	// Identity: trace 3 gives r 2, so w is 1 and x, y, z are 0.
	if (trace > 0.0f) {
		float r = std::sqrt(trace + 1.0f);
		q[3] = r / 2.0f;
		r = 0.5f / r;
		q[0] = (m[1][2] - m[2][1]) * r;
		q[1] = (m[2][0] - m[0][2]) * r;
		q[2] = (m[0][1] - m[1][0]) * r;
	} else {
		// Start from the largest diagonal element for numerical stability.
		static const int next[3] = {1, 2, 0};
		int i = 0;
		if (m[1][1] > m[0][0]) i = 1;
		if (m[2][2] > m[i][i]) i = 2;
		int j = next[i], k = next[j];
		// Example: a half turn about x is diag(1, -1, -1); i is 0 and r is 2, so x is 1 and w is
		// 0.
		float r = std::sqrt((m[i][i] - (m[j][j] + m[k][k])) + 1.0f);
		q[i] = r * 0.5f;
		// The guard skips the division when r is zero.
		if (r != 0.0f) r = 0.5f / r;
		q[3] = (m[j][k] - m[k][j]) * r;
		q[j] = (m[i][j] + m[j][i]) * r;
		q[k] = (m[i][k] + m[k][i]) * r;
	}
	return ofQuaternion(q[0], q[1], q[2], q[3]);
}

ofVec3f ofMatrix4x4::getScale() const {
	// Each scale factor is the length of a column of the upper 3x3; diag(2, 3, 4) gives (2, 3, 4).
	ofVec3f xCol(_mat[0][0], _mat[1][0], _mat[2][0]);
	ofVec3f yCol(_mat[0][1], _mat[1][1], _mat[2][1]);
	ofVec3f zCol(_mat[0][2], _mat[1][2], _mat[2][2]);
	return ofVec3f(xCol.length(), yCol.length(), zCol.length());
}

void ofMatrix4x4::makeFromMultiplicationOf(const ofMatrix4x4& lhs, const ofMatrix4x4& rhs) {
	// The product is built in a temporary, so lhs or rhs may be *this, as postMult and preMult
	// pass it.
	ofMatrix4x4 r;
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j)
			r._mat[i][j] = lhs._mat[i][0] * rhs._mat[0][j] + lhs._mat[i][1] * rhs._mat[1][j] +
			               lhs._mat[i][2] * rhs._mat[2][j] + lhs._mat[i][3] * rhs._mat[3][j];
	*this = r;
}

// this = this * other: with row vectors, other applies after the current transform.
void ofMatrix4x4::postMult(const ofMatrix4x4& other) { makeFromMultiplicationOf(*this, other); }

// this = other * this: other applies before the current transform.
void ofMatrix4x4::preMult(const ofMatrix4x4& other) { makeFromMultiplicationOf(other, *this); }

ofMatrix4x4 ofMatrix4x4::getTransposedOf(const ofMatrix4x4& m) {
	ofMatrix4x4 r;
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j) r._mat[i][j] = m._mat[j][i];
	return r;
}

void ofMatrix4x4::makeOrthoNormalOf(const ofMatrix4x4& rhs) {
	// The copy lets rhs be *this; row 3 and column 3 come across unchanged.
	ofMatrix4x4 src = rhs;
	*this = src;
	for (int j = 0; j < 3; ++j) {
		float len = std::sqrt(src._mat[0][j] * src._mat[0][j] + src._mat[1][j] * src._mat[1][j] +
		                      src._mat[2][j] * src._mat[2][j]);
		// Each column is scaled to unit length on its own, so the angles between columns are kept;
		// a zero column is left as is.
		if (len == 0) continue;
		for (int i = 0; i < 3; ++i) _mat[i][j] = src._mat[i][j] / len;
	}
}

bool ofMatrix4x4::makeInvertOf(const ofMatrix4x4& rhs) {
	const ofMatrix4x4 src = rhs;
	// Affine means column 3 is (0, 0, 0, 1).
	bool affine = src._mat[0][3] == 0 && src._mat[1][3] == 0 && src._mat[2][3] == 0 && src._mat[3][3] == 1;
	if (affine) {
		// [A 0; t 1]^-1 = [A^-1 0; -t A^-1 1]. No determinant check: a singular affine matrix
		// yields inf/NaN and still reports success; only the general case below returns false.
		Mat3 a;
		for (int i = 0; i < 3; ++i)
			for (int j = 0; j < 3; ++j) a[i][j] = src._mat[i][j];
		double det = det3(a);
		Mat3 it;
		inverseTranspose3(a, det, it);
		for (int i = 0; i < 3; ++i) {
			// it holds the inverse transposed, so reading it[j][i] gives the inverse itself.
			for (int j = 0; j < 3; ++j) _mat[i][j] = float(it[j][i]);
			_mat[i][3] = 0;
		}
		for (int j = 0; j < 3; ++j) {
			double t = 0;
			// Row 3 becomes -t times A^-1; a pure translation (1, 2, 3) inverts to (-1, -2, -3).
			for (int k = 0; k < 3; ++k) t -= double(src._mat[3][k]) * it[j][k];
			_mat[3][j] = float(t);
		}
		_mat[3][3] = 1;
		return true;
	}

	// General case: Gauss-Jordan elimination with partial pivoting.
	double a[4][8];
	// Augmented [M | I] in double; once the left half is reduced to I, the right half is the
	// inverse.
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j) {
			a[i][j] = src._mat[i][j];
			a[i][j + 4] = i == j ? 1 : 0;
		}
	for (int col = 0; col < 4; ++col) {
		int pivot = col;
		// Partial pivoting picks the largest entry in the column to limit rounding.
		for (int r = col + 1; r < 4; ++r)
			if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
		// Returns false only when the column is exactly zero; *this is untouched because results
		// are written only at the end.
		if (a[pivot][col] == 0) return false;
		if (pivot != col)
			for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
		double inv = 1.0 / a[col][col];
		for (int j = 0; j < 8; ++j) a[col][j] *= inv;
		for (int r = 0; r < 4; ++r) {
			if (r == col || a[r][col] == 0) continue;
			double f = a[r][col];
			for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
		}
	}
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j) _mat[i][j] = float(a[i][j + 4]);
	return true;
}

ofMatrix4x4 ofMatrix4x4::getInverse() const {
	ofMatrix4x4 inverse;
	// The success flag is discarded here.
	inverse.makeInvertOf(*this);
	return inverse;
}

void ofMatrix4x4::makeOrthoMatrix(double left, double right, double bottom, double top, double zNear, double zFar) {
	// Maps the box to [-1, 1] on each axis, with z negated. Example: left 0 and right 800 give x
	// scale 0.0025 and tx -1, so x 0 maps to -1 and x 800 to 1.
	double tx = -(right + left) / (right - left);
	double ty = -(top + bottom) / (top - bottom);
	double tz = -(zFar + zNear) / (zFar - zNear);
	set(float(2.0 / (right - left)), 0, 0, 0, 0, float(2.0 / (top - bottom)), 0, 0, 0, 0, float(-2.0 / (zFar - zNear)),
	    0, float(tx), float(ty), float(tz), 1);
}

void ofMatrix4x4::makeOrtho2DMatrix(double left, double right, double bottom, double top) {
	// A 2D orthographic box fixes near at -1 and far at 1.
	makeOrthoMatrix(left, right, bottom, top, -1.0, 1.0);
}

void ofMatrix4x4::makeFrustumMatrix(double left, double right, double bottom, double top, double zNear, double zFar) {
	double A = (right + left) / (right - left);
	double B = (top + bottom) / (top - bottom);
	double C = -(zFar + zNear) / (zFar - zNear);
	// Column 3 is (0, 0, -1, 0), so w becomes -z. Example: near 1 and far 3 give C -2 and D -3; z
	// -1 maps to -1/1 = -1 and z -3 to 3/3 = 1.
	double D = -2.0 * zFar * zNear / (zFar - zNear);
	set(float(2.0 * zNear / (right - left)), 0, 0, 0, 0, float(2.0 * zNear / (top - bottom)), 0, 0, float(A), float(B),
	    float(C), -1, 0, 0, float(D), 0);
}

void ofMatrix4x4::makePerspectiveMatrix(double fovy, double aspectRatio, double zNear, double zFar) {
	// fovy is the vertical angle in degrees. Example: 90 degrees, aspect 2 and near 1 give top 1
	// and right 2.
	double tanHalf = std::tan(fovy * DEG_TO_RAD * 0.5);
	double right = tanHalf * aspectRatio * zNear;
	double top = tanHalf * zNear;
	makeFrustumMatrix(-right, right, -top, top, zNear, zFar);
}

void ofMatrix4x4::makeLookAtMatrix(const ofVec3f& eye, const ofVec3f& center, const ofVec3f& up) {
	// Rows are the camera's axes in world space, with z pointing from center back toward eye, so
	// this places an object at eye facing center.
	ofVec3f zaxis = (eye - center).getNormalized();
	ofVec3f xaxis = up.getCrossed(zaxis).getNormalized();
	ofVec3f yaxis = zaxis.getCrossed(xaxis);
	_mat[0].set(xaxis.x, xaxis.y, xaxis.z, 0);
	_mat[1].set(yaxis.x, yaxis.y, yaxis.z, 0);
	_mat[2].set(zaxis.x, zaxis.y, zaxis.z, 0);
	// Assigned from a 3-vector, so the translation row's w is 0, not 1.
	_mat[3] = ofVec4f(eye);
}

void ofMatrix4x4::makeLookAtViewMatrix(const ofVec3f& eye, const ofVec3f& center, const ofVec3f& up) {
	// The transposed axes plus the negated projections of eye give the world-to-camera matrix.
	ofVec3f zaxis = (eye - center).getNormalized();
	ofVec3f xaxis = up.getCrossed(zaxis).getNormalized();
	ofVec3f yaxis = zaxis.getCrossed(xaxis);
	set(xaxis.x, yaxis.x, zaxis.x, 0, xaxis.y, yaxis.y, zaxis.y, 0, xaxis.z, yaxis.z, zaxis.z, 0, -xaxis.dot(eye),
	    -yaxis.dot(eye), -zaxis.dot(eye), 1);
}

bool ofMatrix4x4::getOrtho(double& left, double& right, double& bottom, double& top, double& zNear,
                           double& zFar) const {
	// Only matrices with column 3 equal to (0, 0, 0, 1) are read as orthographic.
	if (_mat[0][3] != 0.0f || _mat[1][3] != 0.0f || _mat[2][3] != 0.0f || _mat[3][3] != 1.0f) return false;
	zNear = (_mat[3][2] + 1.0) / _mat[2][2];
	zFar = (_mat[3][2] - 1.0) / _mat[2][2];
	// Inverts makeOrthoMatrix: scale 0.0025 and tx -1 give left 0 and right 800.
	left = -(1.0 + _mat[3][0]) / _mat[0][0];
	right = (1.0 - _mat[3][0]) / _mat[0][0];
	bottom = -(1.0 + _mat[3][1]) / _mat[1][1];
	top = (1.0 - _mat[3][1]) / _mat[1][1];
	return true;
}

bool ofMatrix4x4::getFrustum(double& left, double& right, double& bottom, double& top, double& zNear,
                             double& zFar) const {
	if (_mat[0][3] != 0.0f || _mat[1][3] != 0.0f || _mat[2][3] != -1.0f || _mat[3][3] != 0.0f) return false;
	// Example: C -2 and D -3 give zNear -3 / -3 = 1 and zFar -3 / -1 = 3.
	zNear = _mat[3][2] / (_mat[2][2] - 1.0);
	zFar = _mat[3][2] / (1.0 + _mat[2][2]);
	left = zNear * (_mat[2][0] - 1.0) / _mat[0][0];
	right = zNear * (1.0 + _mat[2][0]) / _mat[0][0];
	top = zNear * (1.0 + _mat[2][1]) / _mat[1][1];
	bottom = zNear * (_mat[2][1] - 1.0) / _mat[1][1];
	return true;
}

bool ofMatrix4x4::getPerspective(double& fovy, double& aspectRatio, double& zNear, double& zFar) const {
	double right = 0, left = 0, top = 0, bottom = 0;
	double tempNear = 0, tempFar = 0;
	if (!getFrustum(left, right, bottom, top, tempNear, tempFar)) return false;
	// The angle is measured as two separate atans, so asymmetric frusta work too. Example: top 1,
	// bottom -1 and near 1 give 90.
	fovy = (std::atan(top / tempNear) - std::atan(bottom / tempNear)) * RAD_TO_DEG;
	aspectRatio = (right - left) / (top - bottom);
	zNear = tempNear;
	zFar = tempFar;
	return true;
}

void ofMatrix4x4::getLookAt(ofVec3f& eye, ofVec3f& center, ofVec3f& up, float lookDistance) const {
	ofMatrix4x4 inv = getInverse();
	// The camera position is the origin mapped through the inverse.
	eye = ofVec3f(0, 0, 0) * inv;
	// For a view matrix, M * v picks out column 1, which is the camera's up axis; column 2 negated
	// is the forward direction.
	up = transform3x3(*this, ofVec3f(0, 1, 0));
	center = transform3x3(*this, ofVec3f(0, 0, -1));
	center.normalize();
	// center is placed lookDistance along the normalized forward direction.
	center = eye + center * lookDistance;
}

void ofMatrix4x4::decompose(ofVec3f& translation, ofQuaternion& rotation, ofVec3f& scale, ofQuaternion& so) const {
	translation = getTranslation();

	// Column form of the upper 3x3.
	Mat3 a;
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j) a[i][j] = _mat[j][i];

	Mat3 q;
	// Q is the orthogonal factor of the column-form A, so A = Q S.
	polarRotation(a, q);
	// A reflection is folded into the scale so that the rotation stays proper.
	if (det3(q) < 0)
		for (int i = 0; i < 3; ++i)
			for (int j = 0; j < 3; ++j) q[i][j] = -q[i][j];

	// Stretch S = Q^T A, symmetrized against rounding.
	Mat3 s;
	// S = Q^T A; the negated Q above carries a reflection into S as negative scales.
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j) s[i][j] = q[0][i] * a[0][j] + q[1][i] * a[1][j] + q[2][i] * a[2][j];
	for (int i = 0; i < 3; ++i)
		for (int j = i + 1; j < 3; ++j) s[i][j] = s[j][i] = 0.5 * (s[i][j] + s[j][i]);

	double k[3];
	Mat3 u;
	// The eigenvalues become the scales and the eigenvectors the stretch axes, so S = U K U^T.
	symmetricEigen(s, k, u);
	snuggle(u, k);

	// Both rotations are converted from column form through quatFromColumnRotation.
	rotation = quatFromColumnRotation(q);
	scale.set(float(k[0]), float(k[1]), float(k[2]));
	so = quatFromColumnRotation(u);
}

ofVec3f ofMatrix4x4::postMult(const ofVec3f& v) const {
	// Treats v as a column vector with w 1 and divides by row 3. A translation stored in row 3
	// only enters this divisor, not x, y, z.
	float d = 1.0f / (_mat[3][0] * v.x + _mat[3][1] * v.y + _mat[3][2] * v.z + _mat[3][3]);
	return ofVec3f((_mat[0][0] * v.x + _mat[0][1] * v.y + _mat[0][2] * v.z + _mat[0][3]) * d,
	               (_mat[1][0] * v.x + _mat[1][1] * v.y + _mat[1][2] * v.z + _mat[1][3]) * d,
	               (_mat[2][0] * v.x + _mat[2][1] * v.y + _mat[2][2] * v.z + _mat[2][3]) * d);
}

ofVec3f ofMatrix4x4::preMult(const ofVec3f& v) const {
	// Row vector times matrix with w 1, followed by perspective division. Example: a translation
	// matrix for (1, 2, 3) maps the origin to (1, 2, 3) with divisor 1.
	float d = 1.0f / (_mat[0][3] * v.x + _mat[1][3] * v.y + _mat[2][3] * v.z + _mat[3][3]);
	return ofVec3f((_mat[0][0] * v.x + _mat[1][0] * v.y + _mat[2][0] * v.z + _mat[3][0]) * d,
	               (_mat[0][1] * v.x + _mat[1][1] * v.y + _mat[2][1] * v.z + _mat[3][1]) * d,
	               (_mat[0][2] * v.x + _mat[1][2] * v.y + _mat[2][2] * v.z + _mat[3][2]) * d);
}

ofVec4f ofMatrix4x4::postMult(const ofVec4f& v) const {
	// No division; w is carried through.
	return ofVec4f(_mat[0][0] * v.x + _mat[0][1] * v.y + _mat[0][2] * v.z + _mat[0][3] * v.w,
	               _mat[1][0] * v.x + _mat[1][1] * v.y + _mat[1][2] * v.z + _mat[1][3] * v.w,
	               _mat[2][0] * v.x + _mat[2][1] * v.y + _mat[2][2] * v.z + _mat[2][3] * v.w,
	               _mat[3][0] * v.x + _mat[3][1] * v.y + _mat[3][2] * v.z + _mat[3][3] * v.w);
}

ofVec4f ofMatrix4x4::preMult(const ofVec4f& v) const {
	return ofVec4f(_mat[0][0] * v.x + _mat[1][0] * v.y + _mat[2][0] * v.z + _mat[3][0] * v.w,
	               _mat[0][1] * v.x + _mat[1][1] * v.y + _mat[2][1] * v.z + _mat[3][1] * v.w,
	               _mat[0][2] * v.x + _mat[1][2] * v.y + _mat[2][2] * v.z + _mat[3][2] * v.w,
	               _mat[0][3] * v.x + _mat[1][3] * v.y + _mat[2][3] * v.z + _mat[3][3] * v.w);
}

ofVec3f ofMatrix4x4::transform3x3(const ofVec3f& v, const ofMatrix4x4& m) {
	// Row vector times the upper 3x3, ignoring translation and w.
	return ofVec3f(m._mat[0][0] * v.x + m._mat[1][0] * v.y + m._mat[2][0] * v.z,
	               m._mat[0][1] * v.x + m._mat[1][1] * v.y + m._mat[2][1] * v.z,
	               m._mat[0][2] * v.x + m._mat[1][2] * v.y + m._mat[2][2] * v.z);
}

ofVec3f ofMatrix4x4::transform3x3(const ofMatrix4x4& m, const ofVec3f& v) {
	// The upper 3x3 times a column vector, ignoring translation.
	return ofVec3f(m._mat[0][0] * v.x + m._mat[0][1] * v.y + m._mat[0][2] * v.z,
	               m._mat[1][0] * v.x + m._mat[1][1] * v.y + m._mat[1][2] * v.z,
	               m._mat[2][0] * v.x + m._mat[2][1] * v.y + m._mat[2][2] * v.z);
}

void ofMatrix4x4::rotate(float angle, float x, float y, float z) {
	// Post-multiplied, so with row vectors the rotation applies after the existing transform.
	postMultRotate(ofQuaternion(angle, ofVec3f(x, y, z)));
}

void ofMatrix4x4::glRotate(float angle, float x, float y, float z) {
	// Pre-multiplied, so the rotation applies first, in the matrix's local frame.
	preMultRotate(ofQuaternion(angle, ofVec3f(x, y, z)));
}

void ofMatrix4x4::preMultTranslate(const ofVec3f& v) {
	// Adds the translation to row 3 directly, the same result as translation * this without a full
	// 4x4 product.
	for (int j = 0; j < 4; ++j) _mat[3][j] += v.x * _mat[0][j] + v.y * _mat[1][j] + v.z * _mat[2][j];
}

void ofMatrix4x4::postMultTranslate(const ofVec3f& v) {
	// this * translation: each row gains its column-3 value times v in x, y, z.
	for (int i = 0; i < 4; ++i) {
		float w = _mat[i][3];
		_mat[i][0] += w * v.x;
		_mat[i][1] += w * v.y;
		_mat[i][2] += w * v.z;
	}
}

void ofMatrix4x4::preMultScale(const ofVec3f& v) {
	// scale * this: rows 0 to 2 are scaled and row 3 is kept.
	_mat[0] *= v.x;
	_mat[1] *= v.y;
	_mat[2] *= v.z;
}

void ofMatrix4x4::postMultScale(const ofVec3f& v) {
	// this * scale: columns 0 to 2 are scaled in every row.
	for (int i = 0; i < 4; ++i) {
		_mat[i][0] *= v.x;
		_mat[i][1] *= v.y;
		_mat[i][2] *= v.z;
	}
}

void ofMatrix4x4::preMultRotate(const ofQuaternion& q) {
	// Skips building and multiplying a matrix whenever q.zeroRotation() reports true.
	if (q.zeroRotation()) return;
	ofMatrix4x4 r;
	r.setRotate(q);
	preMult(r);
}

void ofMatrix4x4::postMultRotate(const ofQuaternion& q) {
	if (q.zeroRotation()) return;
	ofMatrix4x4 r;
	r.setRotate(q);
	postMult(r);
}
