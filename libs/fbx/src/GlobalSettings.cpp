/*
 * Reads a file's GlobalSettings record into an axis system, unit scale, time mode and default time
 * span. Every missing or out-of-range value is replaced by a default. It also maps time modes to
 * frames per second.
 */
#include "fbx/GlobalSettings.h"

#include "fbx/PropertyTable.h"

namespace fbx {

void GlobalSettings::read(const Element* globalSettings) {
	*this = GlobalSettings();
	// The reset above means a null record yields all defaults rather than values from an earlier
	// read.
	if (!globalSettings) return;
	// No template is passed, so only values written in the record itself count.
	const PropertyTable p(globalSettings->child("Properties70"), nullptr);
	AxisSystem a;
	a.upAxis = static_cast<int>(p.intOr("UpAxis", 1));
	a.upSign = static_cast<int>(p.intOr("UpAxisSign", 1));
	a.frontAxis = static_cast<int>(p.intOr("FrontAxis", 2));
	a.frontSign = static_cast<int>(p.intOr("FrontAxisSign", 1));
	a.coordAxis = static_cast<int>(p.intOr("CoordAxis", 0));
	a.coordSign = static_cast<int>(p.intOr("CoordAxisSign", 1));
	// An impossible axis triple falls back to the default system rather than a broken matrix.
	axisSystem = a.isValid() ? a : AxisSystem();
	originalUpAxis = static_cast<int>(p.intOr("OriginalUpAxis", -1));
	unitScaleFactor = p.doubleOr("UnitScaleFactor", 1.0);
	// Zero, negative values, NaN (which fails the negated comparison) and scales above 1e12 all
	// become 1.
	if (!(unitScaleFactor > 0.0) || unitScaleFactor > 1e12) unitScaleFactor = 1.0;
	// The original scale defaults to the checked scale, not to 1.
	originalUnitScaleFactor = p.doubleOr("OriginalUnitScaleFactor", unitScaleFactor);
	const int64_t mode = p.intOr("TimeMode", 0);
	// Values 0 to 18 are cast straight to the enum; any others become Default.
	timeMode = mode >= 0 && mode <= 18 ? static_cast<TimeMode>(mode) : TimeMode::Default;
	customFrameRate = p.doubleOr("CustomFrameRate", -1.0);
	timelineDefaultSpan.start = Time(p.intOr("TimeSpanStart", 0));
	timelineDefaultSpan.stop = Time(p.intOr("TimeSpanStop", 0));
}

double GlobalSettings::frameRate() const { return frameRateOf(timeMode, customFrameRate); }

// Custom uses customRate only when it is positive and otherwise gives 30. Default and any unlisted
// mode give 30. NTSC modes give 30000/1001, about 29.97.
double GlobalSettings::frameRateOf(TimeMode mode, double customRate) {
	switch (mode) {
		case TimeMode::Frames120:
			return 120.0;
		case TimeMode::Frames100:
			return 100.0;
		case TimeMode::Frames60:
			return 60.0;
		case TimeMode::Frames50:
			return 50.0;
		case TimeMode::Frames48:
			return 48.0;
		case TimeMode::Frames30:
		case TimeMode::Frames30Drop:
			return 30.0;
		case TimeMode::NTSCDropFrame:
		case TimeMode::NTSCFullFrame:
			return 30000.0 / 1001.0;
		case TimeMode::PAL:
			return 25.0;
		case TimeMode::Frames24:
			return 24.0;
		case TimeMode::Frames1000:
			return 1000.0;
		case TimeMode::FilmFullFrame:
			return 24000.0 / 1001.0;
		case TimeMode::Custom:
			return customRate > 0.0 ? customRate : 30.0;
		case TimeMode::Frames96:
			return 96.0;
		case TimeMode::Frames72:
			return 72.0;
		case TimeMode::Frames59_94:
			return 60000.0 / 1001.0;
		case TimeMode::Frames119_88:
			return 120000.0 / 1001.0;
		case TimeMode::Default:
			break;
	}
	return 30.0;
}

} // namespace fbx
