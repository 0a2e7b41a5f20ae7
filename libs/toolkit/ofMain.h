#pragma once
// Everything the toolkit offers, tier by tier.
#include "ofMainCore.h"
#include "ofMainEvents.h"
#include "ofMainGL.h"
#include "ofMainApp.h"
#include "ofMainSound.h"
