// The drawing half of the font tests, which needs a GL context.
#define KELVORY_GL_FONT_DRAW_TESTS
#include "TrueTypeFontTest.cpp"
