#include "WordBox.h"
