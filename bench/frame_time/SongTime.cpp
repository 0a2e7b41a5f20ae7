/*
 * Formats seconds as minutes:seconds, for example 135.5 gives "2:15.50".
 */
#include "SongTime.h"

#include <cmath>
#include <cstdio>

std::string songTimeText(double s) {
	if (s < 0) return "-";
	char text[32];
	std::snprintf(text, sizeof text, "%d:%05.2f", static_cast<int>(s) / 60, std::fmod(s, 60.0));
	return text;
}
