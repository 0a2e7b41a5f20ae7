/*
 * Scalar math helpers for the toolkit: random numbers from the C library rand(), range mapping,
 * clamping and angle wrapping, 2D point-in-polygon and segment tests, cubic Bézier and Catmull-Rom
 * evaluation, and simplex noise in one to four dimensions. The random functions turn a rand()
 * fraction into a range through between(), which keeps results short of the upper bound. The angle
 * helpers build on ofWrap, and the angle lerps build on the angle differences. The noise tables
 * and kernels stay in unnamed namespaces; each ofSignedNoise overload calls one simplexN function,
 * and ofNoise rescales that same value.
 */
#include "ofMath.h"
#include "ofLog.h"
#include "ofVec2f.h"
#include "ofVec4f.h"

#include <cmath>
#include <sys/time.h>
#include <unistd.h>

// Seeds rand() from wall-clock seconds XOR microseconds XOR process id, so runs a second apart, or
// two processes started together, usually get different sequences. rand() keeps one state per
// process, so any other rand() caller shares and shifts this sequence.
void ofSeedRandom() {
	struct timeval tv;
	gettimeofday(&tv, nullptr);
	srand(unsigned((tv.tv_sec ^ tv.tv_usec) ^ getpid()));
}

// A fixed seed makes the following ofRandom calls repeat the same values on the same C library.
void ofSeedRandom(int val) { srand(unsigned(val)); }

namespace {

// rand() as a fraction in [0, 1), in double: in float the largest values of rand() round up to 1.
double randomUnit() { return rand() / (RAND_MAX + 1.0); }

// from + (to - from) * unit, never `to` itself: the result is rounded to float, which can still land
// on `to` when the fraction is within half a float step of 1.
float between(float from, float to, double unit) {
	// The arithmetic is done in double and rounded once at the end. Example: from 2, to 6, unit
	// 0.25 gives 3.
	const float value = float(double(from) + (double(to) - double(from)) * unit);
	// The check covers both directions because ofRandom(max) passes a negative max as `to`: with
	// from 0 and to -4 the result lies in (-4, 0]. When from equals to there is no value before
	// `to`, so `from` is returned.
	if (from < to ? value >= to : value <= to) return from == to ? from : std::nextafter(to, from);
	return value;
}

} // namespace

// For positive max the result is in [0, max); for negative max it is in (max, 0]; max 0 gives 0.
float ofRandom(float max) { return between(0.0f, max, randomUnit()); }

float ofRandom(float x, float y) {
	// Equal bounds skip between(), which would return the same value anyway.
	if (x == y) return x;
	// Sorting the bounds makes argument order irrelevant: ofRandom(5, 2) and ofRandom(2, 5) both
	// draw from [2, 5).
	return between(MIN(x, y), MAX(x, y), randomUnit());
}

// Result in [-1, 1).
float ofRandomf() { return between(-1.0f, 1.0f, randomUnit()); }

float ofRandomuf() { return between(0.0f, 1.0f, randomUnit()); }

// Example: value 5 in 0..10 gives 0.5, 15 gives 1 and -3 gives 0.
float ofNormalize(float value, float min, float max) { return ofClamp((value - min) / (max - min), 0, 1); }

float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax, bool clamp) {
	// The threshold is absolute, so a very narrow but valid input range such as 0 to 1e-8 is also
	// treated as empty and yields outputMin.
	if (std::fabs(inputMin - inputMax) < FLT_EPSILON) {
		ofLogWarning("ofMath") << "ofMap(): avoiding possible divide by zero, check inputMin and inputMax: " << inputMin
		                       << " " << inputMax;
		return outputMin;
	}
	// Linear map, extrapolating unless clamp is set. Example: 5 in 0..10 mapped to 0..100 gives
	// 50; 15 gives 150.
	float outVal = ((value - inputMin) / (inputMax - inputMin) * (outputMax - outputMin) + outputMin);
	if (clamp) {
		// Reversed output ranges clamp against swapped limits. Example: 15 in 0..10 mapped to
		// 100..0 gives -50, which is raised to 0.
		if (outputMax < outputMin) {
			if (outVal < outputMax)
				outVal = outputMax;
			else if (outVal > outputMin)
				outVal = outputMin;
		} else {
			if (outVal > outputMax)
				outVal = outputMax;
			else if (outVal < outputMin)
				outVal = outputMin;
		}
	}
	return outVal;
}

// min is tested first, so with min above max, values below min return min. NaN is returned
// unchanged because both comparisons are false.
float ofClamp(float value, float min, float max) { return value < min ? min : value > max ? max : value; }

// Both ends are inclusive.
bool ofInRange(float t, float min, float max) { return t >= min && t <= max; }

// amt is not clamped: from 0 to 10 with amt 1.5 gives 15.
float ofLerp(float start, float stop, float amt) { return start + (stop - start) * amt; }

float ofDist(float x1, float y1, float x2, float y2) { return std::sqrt(ofDistSquared(x1, y1, x2, y2)); }

// Skips the square root, which is enough when distances are only compared.
float ofDistSquared(float x1, float y1, float x2, float y2) { return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1); }

// Zero and NaN both give 0.
int ofSign(float n) {
	if (n > 0) return 1;
	if (n < 0) return -1;
	return 0;
}

float ofRadToDeg(float radians) { return float(radians * RAD_TO_DEG); }

float ofDegToRad(float degrees) { return float(degrees * DEG_TO_RAD); }

float ofWrap(float value, float from, float to) {
	// The swap lets callers give the bounds in either order.
	if (from > to) std::swap(from, to);
	float cycle = to - from;
	// A zero-width range returns its single bound.
	if (cycle == 0) return to;
	// Subtracts whole cycles so the result lands in [from, to). Example: 370 in -180..180:
	// floor(550 / 360) is 1, giving 10; 180 itself maps to -180.
	return value - cycle * std::floor((value - from) / cycle);
}

float ofWrapRadians(float angle, float from, float to) { return ofWrap(angle, from, to); }

float ofWrapDegrees(float angle, float from, float to) { return ofWrap(angle, from, to); }

// Shortest signed turn from current to target. Example: 350 to 10 gives 20, and 10 to 350 gives
// -20.
float ofAngleDifferenceDegrees(float currentAngle, float targetAngle) {
	return ofWrapDegrees(targetAngle - currentAngle);
}

float ofAngleDifferenceRadians(float currentAngle, float targetAngle) {
	return ofWrapRadians(targetAngle - currentAngle);
}

// The raw sum is wrapped into [-PI, PI).
float ofAngleSumRadians(float currentAngle, float targetAngle) { return ofWrapRadians(currentAngle + targetAngle); }

float ofLerpDegrees(float currentAngle, float targetAngle, float pct) {
	// Steps along the shortest turn, so 350 toward 10 at 0.25 gives 355.
	return currentAngle + ofAngleDifferenceDegrees(currentAngle, targetAngle) * pct;
}

float ofLerpRadians(float currentAngle, float targetAngle, float pct) {
	return currentAngle + ofAngleDifferenceRadians(currentAngle, targetAngle) * pct;
}

// Doubles from 1 until it reaches a. Example: 5 gives 8, 8 gives 8, and any a at or below 1 gives
// 1.
int ofNextPow2(int a) {
	int rval = 1;
	while (rval < a) rval <<= 1;
	return rval;
}

bool ofInsidePoly(float x, float y, const std::vector<ofPoint>& polygon) {
	// Even-odd crossing test along +x.
	bool inside = false;
	// For an empty polygon the loop never runs, so the result is false.
	size_t n = polygon.size();
	// j starts at the last vertex, so each edge runs from polygon[j] to polygon[i] and the final
	// edge closes the ring.
	for (size_t i = 0, j = n - 1; i < n; j = i++) {
		const ofPoint& a = polygon[i];
		const ofPoint& b = polygon[j];
		// The half-open test (strictly above y versus not) counts a vertex lying exactly at height
		// y for only one of its two edges. It also guarantees a.y differs from b.y, so the
		// division is never by zero.
		if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
	}
	return inside;
}

bool ofInsidePoly(const ofPoint& p, const std::vector<ofPoint>& poly) { return ofInsidePoly(p.x, p.y, poly); }

bool ofLineSegmentIntersection(ofPoint line1Start, ofPoint line1End, ofPoint line2Start, ofPoint line2End,
                               ofPoint& intersection) {
	ofPoint diffLA = line1End - line1Start;
	ofPoint diffLB = line2End - line2Start;
	float compareA = diffLA.x * line1Start.y - diffLA.y * line1Start.x;
	float compareB = diffLB.x * line2Start.y - diffLB.y * line2Start.x;
	// Each segment's endpoints must fall on opposite sides of the other segment's line. For
	// parallel segments both endpoint values are equal, so the XOR is false and the function
	// returns false.
	if (((diffLA.x * line2Start.y - diffLA.y * line2Start.x) < compareA) ^
	            ((diffLA.x * line2End.y - diffLA.y * line2End.x) < compareA) &&
	    ((diffLB.x * line1Start.y - diffLB.y * line1Start.x) < compareB) ^
	            ((diffLB.x * line1End.y - diffLB.y * line1End.x) < compareB)) {
		// The denominator is the cross product of the two directions, which is nonzero once the
		// side test has passed.
		float lDetDivInv = 1 / ((diffLA.x * diffLB.y) - (diffLA.y * diffLB.x));
		// intersection is written only on success; on false it keeps its previous value.
		intersection.x = -((diffLA.x * compareB) - (compareA * diffLB.x)) * lDetDivInv;
		intersection.y = -((diffLA.y * compareB) - (compareA * diffLB.y)) * lDetDivInv;
		return true;
	}
	return false;
}

float ofBezierPoint(float a, float b, float c, float d, float t) {
	float u = 1.0f - t;
	// Cubic Bernstein form: t 0 gives a, t 1 gives d, and t 0.5 gives (a + 3b + 3c + d) / 8.
	return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

// Uniform Catmull-Rom between b and c.
float ofCurvePoint(float a, float b, float c, float d, float t) {
	// At t 0 this gives b and at t 1 it gives c; a and d only shape the tangents.
	float t2 = t * t, t3 = t2 * t;
	return 0.5f * ((2.0f * b) + (-a + c) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 +
	               (-a + 3.0f * b - 3.0f * c + d) * t3);
}

ofPoint ofBezierPoint(ofPoint a, ofPoint b, ofPoint c, ofPoint d, float t) {
	// Each axis is evaluated on its own with the scalar form.
	return ofPoint(ofBezierPoint(a.x, b.x, c.x, d.x, t), ofBezierPoint(a.y, b.y, c.y, d.y, t),
	               ofBezierPoint(a.z, b.z, c.z, d.z, t));
}

ofPoint ofCurvePoint(ofPoint a, ofPoint b, ofPoint c, ofPoint d, float t) {
	return ofPoint(ofCurvePoint(a.x, b.x, c.x, d.x, t), ofCurvePoint(a.y, b.y, c.y, d.y, t),
	               ofCurvePoint(a.z, b.z, c.z, d.z, t));
}

ofPoint ofBezierTangent(ofPoint a, ofPoint b, ofPoint c, ofPoint d, float t) {
	float u = 1.0f - t;
	// Derivative of the cubic Bézier; at t 0 it is 3(b - a), at t 1 it is 3(d - c).
	return (b - a) * (3 * u * u) + (c - b) * (6 * u * t) + (d - c) * (3 * t * t);
}

ofPoint ofCurveTangent(ofPoint a, ofPoint b, ofPoint c, ofPoint d, float t) {
	// Hermite tangents at b and c. The polynomial is the derivative of ofCurvePoint: t 0 returns
	// v0 and t 1 returns v1.
	ofPoint v0 = (c - a) * 0.5f;
	ofPoint v1 = (d - b) * 0.5f;
	return (b * 2 - c * 2 + v0 + v1) * (3 * t * t) + (c * 3 - b * 3 - v1 - v0 * 2) * (2 * t) + v0;
}

// ---------------------------------------------------------------------------
// Simplex noise (Perlin 2001; layout after Gustavson, "Simplex noise demystified").

namespace {

// Each lattice corner's gradient is chosen by chained lookups in this 256-entry table, so the
// noise pattern repeats every 256 units along each axis.
const unsigned char kPermutation[256] = {
        151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
        8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
        117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
        71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
        55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
        18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
        124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
        28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
        129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
        242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
        181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
        67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Index with values up to 255 * 2 + 1 without wrapping.
inline int perm(int i) { return kPermutation[i & 255]; }

// Held to +-2^28, where a float has no fraction left, so the lattice sums below (up to four
// cells) stay inside an int; NaN counts as 0.
inline int fastFloor(float v) {
	// This value is 2^28.
	constexpr float kLimit = 268435456.0f;
	const float f = std::floor(v);
	if (f >= kLimit) return int(kLimit);
	if (f <= -kLimit) return -int(kLimit);
	// f == f is false only for NaN.
	return f == f ? int(f) : 0;
}

// Eight magnitudes from 1 to 8 with a sign bit. Example: hash 13 gives h 13, magnitude 1 + 5 = 6,
// and bit 8 makes it -6x.
float grad1(int hash, float x) {
	int h = hash & 15;
	float grad = 1.0f + (h & 7);
	if (h & 8) grad = -grad;
	return grad * x;
}

// Eight gradients, with one component weighted 1 and the other 2. Example: h 5 gives u = y, v = x,
// and bit 1 negates u, so the result is 2x - y.
float grad2(int hash, float x, float y) {
	int h = hash & 7;
	float u = h < 4 ? x : y;
	float v = h < 4 ? y : x;
	return ((h & 1) ? -u : u) + ((h & 2) ? -2.0f * v : 2.0f * v);
}

// Twelve cube-edge directions, each a sum of two signed coordinates; hashes 12 to 15 repeat four
// of them. Example: h 13 gives u = y, v = z, result -y + z.
float grad3(int hash, float x, float y, float z) {
	int h = hash & 15;
	float u = h < 8 ? x : y;
	float v = h < 4 ? y : (h == 12 || h == 14) ? x : z;
	return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

// Thirty-two gradients, each dropping one coordinate: t for h below 8, z for 8 to 15, y for 16 to
// 23, and x for 24 to 31.
float grad4(int hash, float x, float y, float z, float t) {
	int h = hash & 31;
	float u = h < 24 ? x : y;
	float v = h < 16 ? y : z;
	float w = h < 8 ? z : t;
	return ((h & 1) ? -u : u) + ((h & 2) ? -v : v) + ((h & 4) ? -w : w);
}

// Kernel t^4 where t = r2 - d2, zero outside the radius.
inline float falloff(float r2, float d2) {
	// Example: r2 0.5 and d2 0.25 give t 0.25, so the weight is 0.00390625.
	float t = r2 - d2;
	if (t < 0) return 0;
	t *= t;
	return t * t;
}

float simplex1(float x) {
	// Only the lattice points i0 and i0 + 1 can reach x, because the radius is 1.
	int i0 = fastFloor(x);
	float x0 = x - i0;
	float x1 = x0 - 1.0f;
	float n0 = falloff(1.0f, x0 * x0) * grad1(perm(i0), x0);
	float n1 = falloff(1.0f, x1 * x1) * grad1(perm(i0 + 1), x1);
	// Example: at any integer x, x0 is 0, so n0 is 0; x1 is -1, so falloff gives 0 and the result
	// is 0.
	return 0.25f * (n0 + n1);
}

float simplex2(float x, float y) {
	const float F2 = 0.366025403f; // 0.5 * (sqrt(3) - 1)
	const float G2 = 0.211324865f; // (3 - sqrt(3)) / 6
	// Skewing maps the triangular grid onto square cells, so floor finds the cell.
	float s = (x + y) * F2;
	int i = fastFloor(x + s);
	int j = fastFloor(y + s);
	float t = float(i + j) * G2;
	float x0 = x - (i - t);
	float y0 = y - (j - t);
	// The triangle is chosen by which offset is larger. Example: x 0.3, y 0.1 skews to cell (0,
	// 0); x0 0.3 is greater than y0 0.1, so the middle corner is (1, 0).
	int i1 = x0 > y0 ? 1 : 0;
	int j1 = x0 > y0 ? 0 : 1;
	float x1 = x0 - i1 + G2, y1 = y0 - j1 + G2;
	float x2 = x0 - 1.0f + 2.0f * G2, y2 = y0 - 1.0f + 2.0f * G2;
	// Masked so the hash chain below adds at most 255 + 255 + 1 before perm masks again.
	int ii = i & 255, jj = j & 255;
	float n0 = falloff(0.5f, x0 * x0 + y0 * y0) * grad2(perm(ii + perm(jj)), x0, y0);
	float n1 = falloff(0.5f, x1 * x1 + y1 * y1) * grad2(perm(ii + i1 + perm(jj + j1)), x1, y1);
	float n2 = falloff(0.5f, x2 * x2 + y2 * y2) * grad2(perm(ii + 1 + perm(jj + 1)), x2, y2);
	// The factor 40 rescales the corner sum to about -1..1.
	return 40.0f * (n0 + n1 + n2);
}

float simplex3(float x, float y, float z) {
	const float F3 = 1.0f / 3.0f;
	const float G3 = 1.0f / 6.0f;
	// 3D skew factor 1/3, unskewed with 1/6.
	float s = (x + y + z) * F3;
	int i = fastFloor(x + s), j = fastFloor(y + s), k = fastFloor(z + s);
	float t = float(i + j + k) * G3;
	float x0 = x - (i - t), y0 = y - (j - t), z0 = z - (k - t);

	// Which of the six simplices of the skewed cube holds the point.
	int i1, j1, k1, i2, j2, k2;
	// The corners step first along the axis with the largest offset. Example: offsets 0.5, 0.3,
	// 0.1 take the first branch and walk x, then x + y, then all three.
	if (x0 >= y0) {
		if (y0 >= z0) {
			i1 = 1;
			j1 = 0;
			k1 = 0;
			i2 = 1;
			j2 = 1;
			k2 = 0;
		} else if (x0 >= z0) {
			i1 = 1;
			j1 = 0;
			k1 = 0;
			i2 = 1;
			j2 = 0;
			k2 = 1;
		} else {
			i1 = 0;
			j1 = 0;
			k1 = 1;
			i2 = 1;
			j2 = 0;
			k2 = 1;
		}
	} else {
		if (y0 < z0) {
			i1 = 0;
			j1 = 0;
			k1 = 1;
			i2 = 0;
			j2 = 1;
			k2 = 1;
		} else if (x0 < z0) {
			i1 = 0;
			j1 = 1;
			k1 = 0;
			i2 = 0;
			j2 = 1;
			k2 = 1;
		} else {
			i1 = 0;
			j1 = 1;
			k1 = 0;
			i2 = 1;
			j2 = 1;
			k2 = 0;
		}
	}
	float x1 = x0 - i1 + G3, y1 = y0 - j1 + G3, z1 = z0 - k1 + G3;
	float x2 = x0 - i2 + 2.0f * G3, y2 = y0 - j2 + 2.0f * G3, z2 = z0 - k2 + 2.0f * G3;
	float x3 = x0 - 1.0f + 3.0f * G3, y3 = y0 - 1.0f + 3.0f * G3, z3 = z0 - 1.0f + 3.0f * G3;
	int ii = i & 255, jj = j & 255, kk = k & 255;
	// The radius squared is 0.6 here, against 0.5 in 2D.
	float n0 = falloff(0.6f, x0 * x0 + y0 * y0 + z0 * z0) * grad3(perm(ii + perm(jj + perm(kk))), x0, y0, z0);
	float n1 = falloff(0.6f, x1 * x1 + y1 * y1 + z1 * z1) *
	           grad3(perm(ii + i1 + perm(jj + j1 + perm(kk + k1))), x1, y1, z1);
	float n2 = falloff(0.6f, x2 * x2 + y2 * y2 + z2 * z2) *
	           grad3(perm(ii + i2 + perm(jj + j2 + perm(kk + k2))), x2, y2, z2);
	float n3 =
	        falloff(0.6f, x3 * x3 + y3 * y3 + z3 * z3) * grad3(perm(ii + 1 + perm(jj + 1 + perm(kk + 1))), x3, y3, z3);
	// The factor 32 rescales the four corner contributions.
	return 32.0f * (n0 + n1 + n2 + n3);
}

float simplex4(float x, float y, float z, float w) {
	const float F4 = 0.309016994f; // (sqrt(5) - 1) / 4
	const float G4 = 0.138196601f; // (5 - sqrt(5)) / 20
	float s = (x + y + z + w) * F4;
	int i = fastFloor(x + s), j = fastFloor(y + s), k = fastFloor(z + s), l = fastFloor(w + s);
	float t = float(i + j + k + l) * G4;
	float x0 = x - (i - t), y0 = y - (j - t), z0 = z - (k - t), w0 = w - (l - t);

	// Rank the offsets: the simplex is walked from the largest coordinate down.
	// Ties rank the later coordinate higher, as the published lookup table does.
	int rx = 0, ry = 0, rz = 0, rw = 0;
	// Each of the six comparisons adds one to the larger side, so the ranks form a permutation of
	// 0..3. Example: offsets 0.4, 0.1, 0.3, 0.2 give rx 3, ry 0, rz 2, rw 1.
	if (x0 > y0)
		rx++;
	else
		ry++;
	if (x0 > z0)
		rx++;
	else
		rz++;
	if (x0 > w0)
		rx++;
	else
		rw++;
	if (y0 > z0)
		ry++;
	else
		rz++;
	if (y0 > w0)
		ry++;
	else
		rw++;
	if (z0 > w0)
		rz++;
	else
		rw++;

	// Corner n steps along the axes with rank at least 4 - n. In the example above the walk is x,
	// then x and z, then x, z and w.
	int i1 = rx >= 3, j1 = ry >= 3, k1 = rz >= 3, l1 = rw >= 3;
	int i2 = rx >= 2, j2 = ry >= 2, k2 = rz >= 2, l2 = rw >= 2;
	int i3 = rx >= 1, j3 = ry >= 1, k3 = rz >= 1, l3 = rw >= 1;

	float x1 = x0 - i1 + G4, y1 = y0 - j1 + G4, z1 = z0 - k1 + G4, w1 = w0 - l1 + G4;
	float x2 = x0 - i2 + 2.0f * G4, y2 = y0 - j2 + 2.0f * G4, z2 = z0 - k2 + 2.0f * G4, w2 = w0 - l2 + 2.0f * G4;
	float x3 = x0 - i3 + 3.0f * G4, y3 = y0 - j3 + 3.0f * G4, z3 = z0 - k3 + 3.0f * G4, w3 = w0 - l3 + 3.0f * G4;
	float x4 = x0 - 1.0f + 4.0f * G4, y4 = y0 - 1.0f + 4.0f * G4, z4 = z0 - 1.0f + 4.0f * G4,
	      w4 = w0 - 1.0f + 4.0f * G4;
	int ii = i & 255, jj = j & 255, kk = k & 255, ll = l & 255;

	float n0 = falloff(0.6f, x0 * x0 + y0 * y0 + z0 * z0 + w0 * w0) *
	           grad4(perm(ii + perm(jj + perm(kk + perm(ll)))), x0, y0, z0, w0);
	float n1 = falloff(0.6f, x1 * x1 + y1 * y1 + z1 * z1 + w1 * w1) *
	           grad4(perm(ii + i1 + perm(jj + j1 + perm(kk + k1 + perm(ll + l1)))), x1, y1, z1, w1);
	float n2 = falloff(0.6f, x2 * x2 + y2 * y2 + z2 * z2 + w2 * w2) *
	           grad4(perm(ii + i2 + perm(jj + j2 + perm(kk + k2 + perm(ll + l2)))), x2, y2, z2, w2);
	float n3 = falloff(0.6f, x3 * x3 + y3 * y3 + z3 * z3 + w3 * w3) *
	           grad4(perm(ii + i3 + perm(jj + j3 + perm(kk + k3 + perm(ll + l3)))), x3, y3, z3, w3);
	float n4 = falloff(0.6f, x4 * x4 + y4 * y4 + z4 * z4 + w4 * w4) *
	           grad4(perm(ii + 1 + perm(jj + 1 + perm(kk + 1 + perm(ll + 1)))), x4, y4, z4, w4);
	// The factor 27 rescales the five corner contributions.
	return 27.0f * (n0 + n1 + n2 + n3 + n4);
}

} // namespace

// These overloads return the raw simplex value; the vector forms read the members.
float ofSignedNoise(float x) { return simplex1(x); }
float ofSignedNoise(float x, float y) { return simplex2(x, y); }
float ofSignedNoise(const ofVec2f& p) { return simplex2(p.x, p.y); }
float ofSignedNoise(float x, float y, float z) { return simplex3(x, y, z); }
float ofSignedNoise(const ofVec3f& p) { return simplex3(p.x, p.y, p.z); }
float ofSignedNoise(float x, float y, float z, float w) { return simplex4(x, y, z, w); }
float ofSignedNoise(const ofVec4f& p) { return simplex4(p.x, p.y, p.z, p.w); }

// These overloads map the signed value from about -1..1 to about 0..1.
float ofNoise(float x) { return simplex1(x) * 0.5f + 0.5f; }
float ofNoise(float x, float y) { return simplex2(x, y) * 0.5f + 0.5f; }
float ofNoise(const ofVec2f& p) { return ofNoise(p.x, p.y); }
float ofNoise(float x, float y, float z) { return simplex3(x, y, z) * 0.5f + 0.5f; }
float ofNoise(const ofVec3f& p) { return ofNoise(p.x, p.y, p.z); }
float ofNoise(float x, float y, float z, float w) { return simplex4(x, y, z, w) * 0.5f + 0.5f; }
float ofNoise(const ofVec4f& p) { return ofNoise(p.x, p.y, p.z, p.w); }
