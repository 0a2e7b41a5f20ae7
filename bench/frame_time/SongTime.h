#pragma once

#include <string>

// A song time as frame_time prints it, minutes then seconds with hundredths ("2:15.01"); "-" for a
// negative time (no track).
std::string songTimeText(double seconds);
