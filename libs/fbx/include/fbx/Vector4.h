#pragma once

namespace fbx {

// Four doubles, as the file stores positions, normals, colours and Euler angles.
struct Vector4 {
	double x = 0, y = 0, z = 0, w = 0;

	Vector4() = default;
	Vector4(double x_, double y_, double z_, double w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}

	double& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
	double operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

	Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
	Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
	Vector4 operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
	Vector4 operator/(double s) const { return {x / s, y / s, z / s, w / s}; }
	Vector4& operator+=(const Vector4& o) { return *this = *this + o; }
	Vector4& operator-=(const Vector4& o) { return *this = *this - o; }
	Vector4& operator*=(double s) { return *this = *this * s; }
	Vector4& operator/=(double s) { return *this = *this / s; }
	bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
	bool operator!=(const Vector4& o) const { return !(*this == o); }

	// Products over x, y, z only.
	double dot3(const Vector4& o) const { return x * o.x + y * o.y + z * o.z; }
	Vector4 cross3(const Vector4& o) const;
	double length3() const;
};

} // namespace fbx
