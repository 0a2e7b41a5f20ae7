#pragma once

#include <cstdint>
#include <limits>

namespace fbx {

// A point in animation time in the file's ticks: 46186158000 per second.
struct Time {
	static constexpr int64_t kTicksPerSecond = 46186158000LL;
	static constexpr int64_t kInfiniteTicks = std::numeric_limits<int64_t>::max();

	int64_t ticks = 0;

	constexpr Time() = default;
	constexpr explicit Time(int64_t t) : ticks(t) {}
	// Evaluating at the infinite time gives the unanimated (static) values.
	static constexpr Time infinite() { return Time(kInfiniteTicks); }
	// Saturates instead of overflowing on absurd values.
	static Time fromSeconds(double s) {
		const double t = s * static_cast<double>(kTicksPerSecond) + (s < 0 ? -0.5 : 0.5);
		if (!(t > -9.2e18)) return Time(t != t ? 0 : std::numeric_limits<int64_t>::min());
		if (!(t < 9.2e18)) return Time(kInfiniteTicks - 1);
		return Time(static_cast<int64_t>(t));
	}
	static Time fromFrame(int64_t frame, double fps) { return fromSeconds(static_cast<double>(frame) / fps); }

	constexpr bool isInfinite() const { return ticks == kInfiniteTicks; }
	double seconds() const { return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond); }
	int64_t milliseconds() const { return ticks / 46186158LL; }

	// Seconds from `o` to this time, without integer overflow for far-apart times.
	double secondsSince(Time o) const {
		return (static_cast<double>(ticks) - static_cast<double>(o.ticks)) / static_cast<double>(kTicksPerSecond);
	}
	constexpr bool operator==(Time o) const { return ticks == o.ticks; }
	constexpr bool operator!=(Time o) const { return ticks != o.ticks; }
	constexpr bool operator<(Time o) const { return ticks < o.ticks; }
	constexpr bool operator<=(Time o) const { return ticks <= o.ticks; }
	constexpr bool operator>(Time o) const { return ticks > o.ticks; }
	constexpr bool operator>=(Time o) const { return ticks >= o.ticks; }
};

// A start and stop time.
struct TimeSpan {
	Time start;
	Time stop;
};

} // namespace fbx
