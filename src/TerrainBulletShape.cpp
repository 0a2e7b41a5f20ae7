#include "TerrainBulletShape.h"
