#pragma once

#include <vector>

// Summary of a run of samples (frame times and the like).
struct BenchStats {
	double mean = 0, p50 = 0, p95 = 0, max = 0;

	// Mean, max, and p50/p95 by rank: the sample at floor(q * n). Needs at least one sample.
	static BenchStats of(std::vector<double> samples);
	// The sample at floor(q * n), clamped to the last. Needs at least one sample.
	static double rankPercentile(std::vector<double> samples, double q);
	// The sample nearest to q * (n - 1); 0 when there are none.
	static double nearestPercentile(std::vector<double> samples, double q);
};
