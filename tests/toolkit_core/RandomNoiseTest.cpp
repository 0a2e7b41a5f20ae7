/*
 * Checks the seeded random generator and the noise functions only through their results: reseeding
 * repeats a sequence, each range form keeps its bounds and never returns its upper limit, and
 * noise stays bounded, continuous and close to pinned values in one to four dimensions.
 * ofSeedRandom sets state that later ofRandom calls share, so each random test reseeds first and
 * its draws depend on the order of calls after that. ofNoise is checked throughout as 0.5 *
 * ofSignedNoise + 0.5.
 */
#include "CoreTestSupport.h"

#include <cmath>

TEST(Random, SeededSequencesRepeat) {
	ofSeedRandom(1234);
	std::vector<float> first;
	for (int i = 0; i < 20; i++) first.push_back(ofRandom(-5, 5));
	ofSeedRandom(1234);
	for (int i = 0; i < 20; i++) EXPECT_EQ(ofRandom(-5, 5), first[size_t(i)]);
	// A neighbouring seed must change at least one of the 20 draws, or the vectors compare equal
	// and the test fails.
	ofSeedRandom(1235);
	std::vector<float> other;
	for (int i = 0; i < 20; i++) other.push_back(ofRandom(-5, 5));
	EXPECT_NE(other, first);
}

TEST(Random, ValuesStayInTheirRanges) {
	ofSeedRandom(7);
	for (int i = 0; i < 5000; i++) {
		float r = ofRandom(10);
		EXPECT_GE(r, 0.0f);
		EXPECT_LE(r, 10.0f);
		float neg = ofRandom(-4);
		EXPECT_LE(neg, 0.0f);
		EXPECT_GE(neg, -4.0f);
		// Bounds in either order.
		float swapped = ofRandom(8, 3);
		EXPECT_GE(swapped, 3.0f);
		EXPECT_LE(swapped, 8.0f);
		float f = ofRandomf();
		EXPECT_GE(f, -1.0f);
		EXPECT_LT(f, 1.0f);
		float uf = ofRandomuf();
		EXPECT_GE(uf, 0.0f);
		EXPECT_LT(uf, 1.0f);
	}
	// Equal bounds leave no width to scale, so the bound itself comes back exactly.
	EXPECT_EQ(ofRandom(2.5f, 2.5f), 2.5f);
}

TEST(Random, TheUpperLimitIsNeverReturned) {
	// With glibc, draw 13068231 after seed 1 is RAND_MAX - 36: as a fraction in float it rounds to 1.
	struct Case {
		const char* name;
		float (*draw)();
		float limit;
	};
	const Case cases[] = {
	        {"ofRandomuf()", [] { return ofRandomuf(); }, 1.0f},
	        {"ofRandom(1)", [] { return ofRandom(1.0f); }, 1.0f},
	        {"ofRandom(100)", [] { return ofRandom(100.0f); }, 100.0f},
	        {"ofRandom(-2, 1)", [] { return ofRandom(-2.0f, 1.0f); }, 1.0f},
	        {"ofRandomf()", [] { return ofRandomf(); }, 1.0f},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ofSeedRandom(1);
		float highest = -1e9f;
		// 14 million draws run past draw 13068231, so the draw that rounds to 1 on glibc is
		// included for every case.
		for (int i = 0; i < 14000000; i++) highest = std::max(highest, c.draw());
		EXPECT_LT(highest, c.limit);
		// Without this lower check a sequence that never came near the top would pass EXPECT_LT
		// trivially; for limit 100 the highest draw must exceed 99.99.
		EXPECT_GT(highest, c.limit * 0.9999f) << "the sequence reached the top of the range";
	}
}

TEST(Random, ValuesCoverTheRange) {
	ofSeedRandom(99);
	float lo = 1, hi = 0;
	for (int i = 0; i < 2000; i++) {
		float v = ofRandom(0, 1);
		lo = std::min(lo, v);
		hi = std::max(hi, v);
	}
	EXPECT_LT(lo, 0.01f);
	EXPECT_GT(hi, 0.99f);
}

TEST(Noise, OneDimensionalRangeAndLatticeZeros) {
	float lo = 1, hi = -1;
	for (int i = 0; i < 20000; i++) {
		// 20000 steps of 0.00731 cover x from 0 to about 146, so many lattice cells are sampled.
		float x = i * 0.00731f;
		float n = ofSignedNoise(x);
		lo = std::min(lo, n);
		hi = std::max(hi, n);
		EXPECT_NEAR(ofNoise(x), 0.5f * n + 0.5f, 1e-6f);
	}
	EXPECT_GE(lo, -0.6329f);
	EXPECT_LE(hi, 0.6329f);
	EXPECT_LT(lo, -0.4f);
	EXPECT_GT(hi, 0.4f);
	// At each integer the gradient term has zero offset, so the result must be exactly 0, not just
	// small.
	for (int i = 0; i < 10; i++) EXPECT_EQ(ofSignedNoise(float(i)), 0.0f);
}

TEST(Noise, KnownValues) {
	// 1.5 by hand: both kernels are (3/4)^4; gradients +1 (perm 160) and -2 (perm 137).
	EXPECT_NEAR(ofSignedNoise(1.5f), 0.11865234375f, 1e-6f);
	struct Case {
		std::vector<float> p;
		float expected;
	} cases[] = {
	        {{0.3f, 0.7f}, -0.1414882f},
	        {{1.25f, 2.5f}, 0.7197644f},
	        {{12.9f, 3.1f}, 0.6625570f},
	        {{0.3f, 0.7f, 0.2f}, 0.0600828f},
	        {{1.1f, 2.2f, 3.3f}, 0.8611753f},
	        {{5.5f, 0.25f, 9.75f}, -0.1004445f},
	        {{0.3f, 0.7f, 0.2f, 0.9f}, -0.0974441f},
	        {{1.1f, 2.2f, 3.3f, 4.4f}, 0.5869376f},
	};
	for (const Case& c : cases) {
		const std::vector<float>& p = c.p;
		// The vector length picks the 2, 3 or 4 argument overload, so one table covers all
		// dimensions.
		float n = p.size() == 2   ? ofSignedNoise(p[0], p[1])
		          : p.size() == 3 ? ofSignedNoise(p[0], p[1], p[2])
		                          : ofSignedNoise(p[0], p[1], p[2], p[3]);
		EXPECT_NEAR(n, c.expected, 2e-5f) << "dimension " << p.size() << " at " << p[0] << ", " << p[1];
	}
	// Vector overloads must give bit-identical results to the scalar forms, so EXPECT_EQ is used
	// instead of a tolerance.
	EXPECT_EQ(ofNoise(ofVec3f(1.1f, 2.2f, 3.3f)), ofNoise(1.1f, 2.2f, 3.3f));
	EXPECT_EQ(ofSignedNoise(ofVec2f(1.25f, 2.5f)), ofSignedNoise(1.25f, 2.5f));
	EXPECT_EQ(ofSignedNoise(ofVec4f(1.1f, 2.2f, 3.3f, 4.4f)), ofSignedNoise(1.1f, 2.2f, 3.3f, 4.4f));
}

TEST(Noise, HigherDimensionsAreContinuousAndRoughlyUnitRange) {
	// A wrong simplex corner shows up as a jump between neighbouring samples.
	const float step = 1e-3f;
	float lo[3] = {1, 1, 1}, hi[3] = {-1, -1, -1};
	float maxJump = 0;
	for (int i = 0; i < 4000; i++) {
		float x = 0.37f + i * 0.01713f, y = 1.91f + i * 0.00931f, z = 0.05f + i * 0.02377f, w = 3.3f + i * 0.0051f;
		float n[3] = {ofSignedNoise(x, y), ofSignedNoise(x, y, z), ofSignedNoise(x, y, z, w)};
		// Each sample is paired with one moved by 1e-3 in every coordinate; a continuous function
		// cannot change by 0.05 over so short a step.
		float m[3] = {ofSignedNoise(x + step, y + step), ofSignedNoise(x + step, y + step, z + step),
		              ofSignedNoise(x + step, y + step, z + step, w + step)};
		for (int d = 0; d < 3; d++) {
			lo[d] = std::min(lo[d], n[d]);
			hi[d] = std::max(hi[d], n[d]);
			maxJump = std::max(maxJump, std::fabs(n[d] - m[d]));
		}
		EXPECT_NEAR(ofNoise(x, y, z, w), 0.5f * n[2] + 0.5f, 1e-6f);
	}
	EXPECT_LT(maxJump, 0.05f);
	for (int d = 0; d < 3; d++) {
		SCOPED_TRACE(d + 2);
		EXPECT_GE(lo[d], -1.05f);
		EXPECT_LE(hi[d], 1.05f);
		EXPECT_LT(lo[d], -0.5f);
		EXPECT_GT(hi[d], 0.5f);
	}
}

TEST(Noise, NegativeInputsAreDefinedAndContinuousAcrossZero) {
	// The lattice wraps with a mask, so negative coordinates stay inside the table.
	for (float v = -3.0f; v < 3.0f; v += 0.05f) {
		// Steps of 0.05 from -3 to 3 cross zero and several negative lattice cells in every
		// dimension.
		EXPECT_NEAR(ofSignedNoise(v, 0.5f), ofSignedNoise(v + 1e-3f, 0.5f), 0.05f);
		EXPECT_NEAR(ofSignedNoise(v, -v, 0.25f), ofSignedNoise(v + 1e-3f, -v, 0.25f), 0.05f);
		EXPECT_NEAR(ofSignedNoise(v, 0.1f, -v, v), ofSignedNoise(v + 1e-3f, 0.1f, -v, v), 0.05f);
	}
	// 1D repeats every 256 lattice cells, negative side included.
	EXPECT_EQ(ofSignedNoise(-255.75f), ofSignedNoise(0.25f));
	// -0.75 is not on the lattice, so a zero here would mean the negative side collapsed to a
	// constant.
	EXPECT_NE(ofSignedNoise(-0.75f), 0.0f);
}

TEST(Noise, FarOffInputsGiveValuesInRange) {
	// A spark that flew for hours samples noise at its position: the lattice sums must not overflow.
	const float far[] = {3.0e9f, -3.0e9f, 1.0e30f, -1.0e30f};
	for (float v : far) {
		const float n[] = {ofSignedNoise(v), ofSignedNoise(v, v), ofSignedNoise(v, v, v), ofSignedNoise(v, v, v, v),
		                   ofSignedNoise(v, 1.5f, -v)};
		for (float x : n) {
			EXPECT_TRUE(std::isfinite(x)) << "at " << v;
			EXPECT_LE(std::fabs(x), 1.0f) << "at " << v;
		}
	}
}
