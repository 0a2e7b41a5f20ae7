#pragma once
// Events, core events and input state, parameters.
#include "ofEvent.h"
#include "ofEvents.h"
#include "ofParameter.h"
#include "ofParameterGroup.h"
