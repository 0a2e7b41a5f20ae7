/*
 * Gathers the standard headers, the std namespace import, version numbers, the Linux target macro,
 * math constants and macros, and the enums and key and mouse codes that the toolkit's types share.
 * Nothing here holds state or has code to call. Several enums carry explicit numbers that other
 * code may store or compare, so changing a number changes what any stored or compared value means.
 */
#pragma once
// Shared constants, enums and the standard headers every toolkit user expects.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Code written for the toolkit uses string, vector, cout... unqualified.
using namespace std;

// Version parts are separate integers, usable in preprocessor comparisons.
#define OF_VERSION_MAJOR 0
#define OF_VERSION_MINOR 8
#define OF_VERSION_PATCH 4

#ifndef TARGET_LINUX
#define TARGET_LINUX
#endif

enum ofTargetPlatform {
	OF_TARGET_OSX,
	OF_TARGET_WINGCC,
	OF_TARGET_WINVS,
	OF_TARGET_IOS,
	OF_TARGET_ANDROID,
	OF_TARGET_LINUX,
	OF_TARGET_LINUX64,
	OF_TARGET_LINUXARMV6L,
	OF_TARGET_LINUXARMV7L
};

typedef unsigned int ofIndexType;

#ifndef PI
// Each constant is guarded by #ifndef, so an earlier definition from another header wins.
#define PI 3.14159265358979323846
#endif
#ifndef TWO_PI
#define TWO_PI 6.28318530717958647693
#endif
#ifndef M_TWO_PI
#define M_TWO_PI 6.28318530717958647693
#endif
#ifndef FOUR_PI
#define FOUR_PI 12.56637061435917295385
#endif
#ifndef HALF_PI
#define HALF_PI 1.57079632679489661923
#endif
#ifndef DEG_TO_RAD
// These are double expressions, so multiplying a float by them promotes to double; 90 * DEG_TO_RAD
// is about 1.5708.
#define DEG_TO_RAD (PI / 180.0)
#endif
#ifndef RAD_TO_DEG
#define RAD_TO_DEG (180.0 / PI)
#endif
#ifndef MIN
// These macros may evaluate an argument more than once, so pass no expression with side effects:
// MIN(i++, j) may increment i twice.
#define MIN(x, y) (((x) < (y)) ? (x) : (y))
#endif
#ifndef MAX
#define MAX(x, y) (((x) > (y)) ? (x) : (y))
#endif
#ifndef CLAMP
// CLAMP(12, 0, 10) gives 10 and CLAMP(-1, 0, 10) gives 0.
#define CLAMP(val, min, max) ((val) < (min) ? (min) : ((val) > (max) ? (max) : (val)))
#endif
#ifndef ABS
#define ABS(x) (((x) < 0) ? -(x) : (x))
#endif

enum ofFillFlag { OF_OUTLINE = 0, OF_FILLED = 1 };

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1, OF_GAME_MODE = 2 };

// IGNORE takes the target size; KEEP takes the smaller scale ratio and KEEP_BY_EXPANDING the
// larger, as ofRectangle::scaleTo applies them.
enum ofAspectRatioMode { OF_ASPECT_RATIO_IGNORE = 0, OF_ASPECT_RATIO_KEEP = 1, OF_ASPECT_RATIO_KEEP_BY_EXPANDING = 2 };

// Each value is its own bit, vertical ones in 0x00F0 and horizontal ones in 0x000F, so one of each
// can be ORed into a single int and masked apart; IGNORE is 0 in both.
enum ofAlignVert {
	OF_ALIGN_VERT_IGNORE = 0x0000,
	OF_ALIGN_VERT_TOP = 0x0010,
	OF_ALIGN_VERT_BOTTOM = 0x0020,
	OF_ALIGN_VERT_CENTER = 0x0040
};

enum ofAlignHorz {
	OF_ALIGN_HORZ_IGNORE = 0x0000,
	OF_ALIGN_HORZ_LEFT = 0x0001,
	OF_ALIGN_HORZ_RIGHT = 0x0002,
	OF_ALIGN_HORZ_CENTER = 0x0004
};

enum ofRectMode { OF_RECTMODE_CORNER = 0, OF_RECTMODE_CENTER = 1 };

enum ofScaleMode {
	OF_SCALEMODE_FIT = 0,
	OF_SCALEMODE_FILL = 1,
	OF_SCALEMODE_CENTER = 2,
	OF_SCALEMODE_STRETCH_TO_FILL = 3
};

enum ofImageType {
	OF_IMAGE_GRAYSCALE = 0x00,
	OF_IMAGE_COLOR = 0x01,
	OF_IMAGE_COLOR_ALPHA = 0x02,
	OF_IMAGE_UNDEFINED = 0x03
};

enum ofPixelFormat {
	OF_PIXELS_MONO = 0,
	OF_PIXELS_RGB,
	OF_PIXELS_RGBA,
	OF_PIXELS_BGRA,
	OF_PIXELS_RGB565,
	OF_PIXELS_UNKNOWN
};

enum ofImageQualityType {
	OF_IMAGE_QUALITY_BEST,
	OF_IMAGE_QUALITY_HIGH,
	OF_IMAGE_QUALITY_MEDIUM,
	OF_IMAGE_QUALITY_LOW,
	OF_IMAGE_QUALITY_WORST
};

enum ofImageFormat {
	OF_IMAGE_FORMAT_BMP = 0,
	OF_IMAGE_FORMAT_ICO = 1,
	OF_IMAGE_FORMAT_JPEG = 2,
	OF_IMAGE_FORMAT_PNG = 13,
	OF_IMAGE_FORMAT_TIFF = 18,
	OF_IMAGE_FORMAT_TARGA = 17,
	OF_IMAGE_FORMAT_RAW = 34
};

enum ofBlendMode {
	OF_BLENDMODE_DISABLED = 0,
	OF_BLENDMODE_ALPHA = 1,
	OF_BLENDMODE_ADD = 2,
	OF_BLENDMODE_SUBTRACT = 3,
	OF_BLENDMODE_MULTIPLY = 4,
	OF_BLENDMODE_SCREEN = 5
};

enum ofOrientation {
	// Numbering starts at 1, so no orientation is 0.
	OF_ORIENTATION_DEFAULT = 1,
	OF_ORIENTATION_180 = 2,
	OF_ORIENTATION_90_LEFT = 3,
	OF_ORIENTATION_90_RIGHT = 4,
	OF_ORIENTATION_UNKNOWN = 5
};

enum ofPrimitiveMode {
	OF_PRIMITIVE_TRIANGLES,
	OF_PRIMITIVE_TRIANGLE_STRIP,
	OF_PRIMITIVE_TRIANGLE_FAN,
	OF_PRIMITIVE_LINES,
	OF_PRIMITIVE_LINE_STRIP,
	OF_PRIMITIVE_LINE_LOOP,
	OF_PRIMITIVE_POINTS,
	OF_PRIMITIVE_LINES_ADJACENCY,
	OF_PRIMITIVE_LINE_STRIP_ADJACENCY,
	OF_PRIMITIVE_TRIANGLES_ADJACENCY,
	OF_PRIMITIVE_TRIANGLE_STRIP_ADJACENCY,
	OF_PRIMITIVE_PATCHES
};

// Numbering starts at 1, so the three modes are 1, 2 and 3 and 0 is none of them.
enum ofPolyRenderMode { OF_MESH_POINTS = 1, OF_MESH_WIREFRAME, OF_MESH_FILL };

enum ofPolyWindingMode {
	OF_POLY_WINDING_ODD,
	OF_POLY_WINDING_NONZERO,
	OF_POLY_WINDING_POSITIVE,
	OF_POLY_WINDING_NEGATIVE,
	OF_POLY_WINDING_ABS_GEQ_TWO
};

enum ofHandednessType { OF_LEFT_HANDED, OF_RIGHT_HANDED };

enum ofMatrixMode { OF_MATRIX_MODELVIEW = 0, OF_MATRIX_PROJECTION, OF_MATRIX_TEXTURE };

enum ofDrawBitmapMode {
	OF_BITMAPMODE_SIMPLE = 0,
	OF_BITMAPMODE_SCREEN,
	OF_BITMAPMODE_VIEWPORT,
	OF_BITMAPMODE_MODEL,
	OF_BITMAPMODE_MODEL_BILLBOARD
};

enum ofTextEncoding { OF_ENCODING_UTF8, OF_ENCODING_ISO_8859_15 };

enum ofLoopType { OF_LOOP_NONE = 0x01, OF_LOOP_PALINDROME = 0x02, OF_LOOP_NORMAL = 0x03 };

// Keys: special keys live above the character range. The values are the macOS
// ones (backspace 127, delete 8), which the application's key handling expects.
#define OF_KEY_MODIFIER 0x0100
#define OF_KEY_RETURN 13
#define OF_KEY_ESC 27
#define OF_KEY_TAB 9
#define OF_KEY_BACKSPACE 127
#define OF_KEY_DEL 8

// Each modifier code combines a bit of its own with OF_KEY_MODIFIER: OF_KEY_SHIFT is 0x0900, and
// left and right shift add 1 or 2 to give 0x0901 and 0x0902, so (key & OF_KEY_SHIFT) ==
// OF_KEY_SHIFT holds for either side.
#define OF_KEY_CONTROL (0x0200 | OF_KEY_MODIFIER)
#define OF_KEY_ALT (0x0400 | OF_KEY_MODIFIER)
#define OF_KEY_SHIFT (0x0800 | OF_KEY_MODIFIER)
#define OF_KEY_SUPER (0x1000 | OF_KEY_MODIFIER)
#define OF_KEY_COMMAND OF_KEY_SUPER
#define OF_KEY_LEFT_SHIFT (0x1 | OF_KEY_SHIFT)
#define OF_KEY_RIGHT_SHIFT (0x2 | OF_KEY_SHIFT)
#define OF_KEY_LEFT_CONTROL (0x1 | OF_KEY_CONTROL)
#define OF_KEY_RIGHT_CONTROL (0x2 | OF_KEY_CONTROL)
#define OF_KEY_LEFT_ALT (0x1 | OF_KEY_ALT)
#define OF_KEY_RIGHT_ALT (0x2 | OF_KEY_ALT)
#define OF_KEY_LEFT_SUPER (0x1 | OF_KEY_SUPER)
#define OF_KEY_RIGHT_SUPER (0x2 | OF_KEY_SUPER)
#define OF_KEY_LEFT_COMMAND OF_KEY_LEFT_SUPER
#define OF_KEY_RIGHT_COMMAND OF_KEY_RIGHT_SUPER

// Function keys are 257 to 268, above any single-byte character code.
#define OF_KEY_F1 (1 | OF_KEY_MODIFIER)
#define OF_KEY_F2 (2 | OF_KEY_MODIFIER)
#define OF_KEY_F3 (3 | OF_KEY_MODIFIER)
#define OF_KEY_F4 (4 | OF_KEY_MODIFIER)
#define OF_KEY_F5 (5 | OF_KEY_MODIFIER)
#define OF_KEY_F6 (6 | OF_KEY_MODIFIER)
#define OF_KEY_F7 (7 | OF_KEY_MODIFIER)
#define OF_KEY_F8 (8 | OF_KEY_MODIFIER)
#define OF_KEY_F9 (9 | OF_KEY_MODIFIER)
#define OF_KEY_F10 (10 | OF_KEY_MODIFIER)
#define OF_KEY_F11 (11 | OF_KEY_MODIFIER)
#define OF_KEY_F12 (12 | OF_KEY_MODIFIER)

// Arrow and navigation keys sit at 356 to 364.
#define OF_KEY_LEFT (100 | OF_KEY_MODIFIER)
#define OF_KEY_UP (101 | OF_KEY_MODIFIER)
#define OF_KEY_RIGHT (102 | OF_KEY_MODIFIER)
#define OF_KEY_DOWN (103 | OF_KEY_MODIFIER)
#define OF_KEY_PAGE_UP (104 | OF_KEY_MODIFIER)
#define OF_KEY_PAGE_DOWN (105 | OF_KEY_MODIFIER)
#define OF_KEY_HOME (106 | OF_KEY_MODIFIER)
#define OF_KEY_END (107 | OF_KEY_MODIFIER)
#define OF_KEY_INSERT (108 | OF_KEY_MODIFIER)

// Buttons are numbered from 0; left, middle and right are 0, 1 and 2.
#define OF_MOUSE_BUTTON_1 0
#define OF_MOUSE_BUTTON_2 1
#define OF_MOUSE_BUTTON_3 2
#define OF_MOUSE_BUTTON_4 3
#define OF_MOUSE_BUTTON_5 4
#define OF_MOUSE_BUTTON_6 5
#define OF_MOUSE_BUTTON_7 6
#define OF_MOUSE_BUTTON_8 7
#define OF_MOUSE_BUTTON_LAST OF_MOUSE_BUTTON_8
#define OF_MOUSE_BUTTON_LEFT OF_MOUSE_BUTTON_1
#define OF_MOUSE_BUTTON_MIDDLE OF_MOUSE_BUTTON_2
#define OF_MOUSE_BUTTON_RIGHT OF_MOUSE_BUTTON_3

// Non-zero exit status from the app used for "close".
#define OF_CLOSE (true)
