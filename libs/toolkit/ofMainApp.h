#pragma once
// The app, its window and run loop.
#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
