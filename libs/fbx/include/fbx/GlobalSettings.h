#pragma once

#include <cstdint>

#include "fbx/AxisSystem.h"
#include "fbx/Element.h"
#include "fbx/Time.h"

namespace fbx {

// The file's time modes as numbered there; Frames24 is 11.
enum class TimeMode {
	Default = 0,
	Frames120 = 1,
	Frames100 = 2,
	Frames60 = 3,
	Frames50 = 4,
	Frames48 = 5,
	Frames30 = 6,
	Frames30Drop = 7,
	NTSCDropFrame = 8,
	NTSCFullFrame = 9,
	PAL = 10,
	Frames24 = 11,
	Frames1000 = 12,
	FilmFullFrame = 13,
	Custom = 14,
	Frames96 = 15,
	Frames72 = 16,
	Frames59_94 = 17,
	Frames119_88 = 18
};

// The file's GlobalSettings: axes, unit, time mode and timeline span.
class GlobalSettings {
public:
	AxisSystem axisSystem;
	int originalUpAxis = -1;
	double unitScaleFactor = 1.0; // centimetres per file unit
	double originalUnitScaleFactor = 1.0;
	TimeMode timeMode = TimeMode::Default;
	double customFrameRate = -1.0;
	TimeSpan timelineDefaultSpan;

	void read(const Element* globalSettings);
	double frameRate() const; // frames per second of the time mode
	static double frameRateOf(TimeMode mode, double customRate);
};

} // namespace fbx
