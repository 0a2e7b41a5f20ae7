/*
 * Loads an animation curve's keys from a parsed element and evaluates the curve at a time. read
 * pairs KeyTime with KeyValueFloat, or with KeyValueDouble when the float values are absent. It
 * then spreads run-length attribute groups (a flag, four data floats and a repeat count each) over
 * the keys in order. evaluate clamps outside the key range, finds the surrounding pair by binary
 * search and interpolates by the left key's mode: constant, linear or weighted cubic Bezier.
 */
#include "fbx/AnimCurve.h"

#include <algorithm>
#include <cstring>

namespace fbx {

namespace {

// Within this mask, bit 0x02 selects constant and bit 0x08 selects cubic; a key with neither is
// linear.
constexpr int32_t kInterpolationMask = 0x0E;
constexpr int32_t kConstantNext = 0x100;
constexpr int32_t kWeightedRight = 0x01000000;
constexpr int32_t kWeightedNextLeft = 0x02000000;

// The third attribute float packs two 16-bit weights in ten-thousandths.
void unpackWeights(double packed, double& right, double& nextLeft) {
	// Reads the value's float bits: the low 16 bits give the right weight and the high 16 give the
	// next key's left weight, each divided by 9999. For example, 3333 becomes about 0.333.
	const float f = static_cast<float>(packed);
	uint32_t bits;
	std::memcpy(&bits, &f, sizeof bits);
	right = static_cast<double>(bits & 0xFFFF) / 9999.0;
	nextLeft = static_cast<double>(bits >> 16) / 9999.0;
}

// Keeps handle weights in 0..1, the range in which the bisection below relies on x(u) being
// monotone.
double clampWeight(double w) { return std::min(1.0, std::max(0.0, w)); }

// Cubic Bezier segment through (0, v0) and (dt, v1) with tangent handles of the given weights.
double bezier(const AnimKey& a, const AnimKey& b, double x) {
	const double dt = b.time.secondsSince(a.time);
	// Unweighted handles sit at one third of the span. This makes x(u) = u * dt exactly, so u = x
	// / dt needs no search.
	const double w0 = a.flags & kWeightedRight ? clampWeight(a.rightWeight) : 1.0 / 3.0;
	const double w1 = a.flags & kWeightedNextLeft ? clampWeight(a.nextLeftWeight) : 1.0 / 3.0;
	const double x1 = w0 * dt, x2 = dt - w1 * dt;
	const double y0 = a.value, y1 = a.value + a.rightSlope * w0 * dt;
	const double y2 = b.value - a.nextLeftSlope * w1 * dt, y3 = b.value;
	auto curveX = [&](double u) {
		const double v = 1 - u;
		return 3 * v * v * u * x1 + 3 * v * u * u * x2 + u * u * u * dt;
	};
	// With default weights this u is exact. A zero dt gives u = 0 and therefore a.value.
	double u = dt > 0 ? x / dt : 0.0;
	if (w0 != 1.0 / 3.0 || w1 != 1.0 / 3.0) {
		// x(u) is monotone for weights in 0..1: bisect.
		double lo = 0, hi = 1;
		// Sixty halvings shrink the bracket below 1e-18, finer than double precision on 0..1.
		for (int i = 0; i < 60; ++i) {
			u = 0.5 * (lo + hi);
			(curveX(u) < x ? lo : hi) = u;
		}
	}
	const double v = 1 - u;
	return v * v * v * y0 + 3 * v * v * u * y1 + 3 * v * u * u * y2 + u * u * u * y3;
}

} // namespace

bool AnimCurve::read(const Element& e, std::string& error) {
	defaultValue = e.childDouble("Default", 0.0);
	const std::vector<int64_t> times = e.childInts("KeyTime");
	std::vector<double> values = e.childReals("KeyValueFloat");
	if (values.empty()) values = e.childReals("KeyValueDouble");
	// Every key needs one time and one value; any mismatch rejects the whole curve.
	if (times.size() != values.size()) {
		error = "animation curve " + std::to_string(id) + " has " + std::to_string(times.size()) + " key times but " +
		        std::to_string(values.size()) + " values";
		return false;
	}
	const std::vector<int64_t> flags = e.childInts("KeyAttrFlags");
	const std::vector<double> data = e.childReals("KeyAttrDataFloat");
	const std::vector<int64_t> refCounts = e.childInts("KeyAttrRefCount");
	if (!flags.empty() || !refCounts.empty()) {
		// The attribute arrays belong together: one flag and one repeat count per group, and four
		// data floats per group.
		if (flags.size() != refCounts.size() || data.size() != flags.size() * 4) {
			error = "animation curve " + std::to_string(id) + " has mismatched key attribute arrays";
			return false;
		}
		// The repeat counts must add up to exactly the key count, for example 2 + 3 for five keys.
		// This also keeps the group walk below inside the arrays.
		uint64_t total = 0;
		for (int64_t r : refCounts) {
			if (r < 0) {
				error = "animation curve " + std::to_string(id) + " has a negative key attribute count";
				return false;
			}
			total += static_cast<uint64_t>(r);
		}
		if (total != times.size()) {
			error = "animation curve " + std::to_string(id) + " key attributes cover " + std::to_string(total) +
			        " keys, not " + std::to_string(times.size());
			return false;
		}
	}
	// Keys start default-constructed, so a curve without attributes keeps AnimKey's default flags
	// and interpolation.
	keys.assign(times.size(), AnimKey());
	size_t attr = 0;
	int64_t usedOfAttr = 0;
	for (size_t k = 0; k < times.size(); ++k) {
		AnimKey& key = keys[k];
		key.time = Time(times[k]);
		key.value = values[k];
		// Times must not decrease, which evaluate's binary search relies on; equal times are
		// accepted.
		if (k > 0 && key.time < keys[k - 1].time) {
			error = "animation curve " + std::to_string(id) + " has key times out of order";
			return false;
		}
		if (flags.empty()) continue;
		// Moves to the next group that still has keys left, passing over groups whose count is 0.
		// With counts 2 and 3, keys 0 and 1 use group 0 and keys 2 to 4 use group 1.
		while (usedOfAttr >= refCounts[attr]) {
			++attr;
			usedOfAttr = 0;
		}
		++usedOfAttr;
		key.flags = static_cast<int32_t>(flags[attr]);
		const int32_t interp = key.flags & kInterpolationMask;
		key.interpolation = interp & 0x02   ? Interpolation::Constant
		                    : interp & 0x08 ? Interpolation::Cubic
		                                    : Interpolation::Linear;
		// constantNext is set only on constant keys; it makes them hold the next key's value over
		// the segment.
		key.constantNext = key.interpolation == Interpolation::Constant && (key.flags & kConstantNext);
		key.rightSlope = data[attr * 4];
		key.nextLeftSlope = data[attr * 4 + 1];
		unpackWeights(data[attr * 4 + 2], key.rightWeight, key.nextLeftWeight);
	}
	return true;
}

double AnimCurve::evaluate(Time t) const {
	// With no keys, the Default child's value is returned. Before the first key or after the last
	// one, that end key's value holds.
	if (keys.empty()) return defaultValue;
	if (t <= keys.front().time) return keys.front().value;
	if (t >= keys.back().time) return keys.back().value;
	// upper_bound returns the first key later than t. The range checks above guarantee it is
	// neither the first key nor past the end, so it - 1 is valid.
	auto it = std::upper_bound(keys.begin(), keys.end(), t, [](Time v, const AnimKey& k) { return v < k.time; });
	const AnimKey& b = *it;
	const AnimKey& a = *(it - 1);
	if (t == a.time) return a.value;
	const double span = b.time.secondsSince(a.time);
	// s is the fraction of the span that has elapsed: keys at 0 s and 2 s with t at 0.5 s give
	// 0.25.
	const double s = span > 0 ? t.secondsSince(a.time) / span : 0.0;
	switch (a.interpolation) {
		case Interpolation::Constant:
			return a.constantNext ? b.value : a.value;
		case Interpolation::Linear:
			return a.value + (b.value - a.value) * s;
		case Interpolation::Cubic:
			return bezier(a, b, t.secondsSince(a.time));
	}
	// Reached only for an interpolation value outside the three listed cases.
	return a.value;
}

} // namespace fbx
