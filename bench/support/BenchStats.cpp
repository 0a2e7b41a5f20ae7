/*
 * Each statistic sorts a copy of the samples and picks a sample by rank.
 */
#include "BenchStats.h"

#include <algorithm>
#include <cstddef>

namespace {

double atRank(const std::vector<double>& sorted, double q) {
	// Index floor(q * n), clamped: with 10 samples, q = 0.95 picks index 9, the maximum.
	return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
}

} // namespace

BenchStats BenchStats::of(std::vector<double> samples) {
	std::sort(samples.begin(), samples.end());
	double sum = 0;
	for (double v : samples) sum += v;
	return {sum / samples.size(), atRank(samples, 0.5), atRank(samples, 0.95), samples.back()};
}

double BenchStats::rankPercentile(std::vector<double> samples, double q) {
	std::sort(samples.begin(), samples.end());
	return atRank(samples, q);
}

double BenchStats::nearestPercentile(std::vector<double> samples, double q) {
	if (samples.empty()) return 0;
	std::sort(samples.begin(), samples.end());
	// Rounds q * (n - 1): with 10 samples, q = 0.95 gives 8.55 + 0.5, so index 9, and q = 0.5
	// gives index 5.
	return samples[std::min(samples.size() - 1, static_cast<size_t>(q * (samples.size() - 1) + 0.5))];
}
