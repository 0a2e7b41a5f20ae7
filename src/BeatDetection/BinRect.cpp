/*
 * Builds a band whose edges and beat threshold all start at zero.
 */
#include "BinRect.h"

BinRect::BinRect() {
	start.set(0.0f);
	end.set(0.0f);
	thresh.set(0.0f);
}

BinRect::~BinRect() = default;
