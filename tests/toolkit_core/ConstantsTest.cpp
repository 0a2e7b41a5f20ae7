/*
 * Checks that key and mouse codes equal fixed numbers, that the angle constants are doubles, and
 * that the helper macros treat expression arguments as whole values.
 */
#include "CoreTestSupport.h"

// The application compares key codes with the macOS values.
TEST(Constants, KeyAndMouseCodes) {
	// Each pair is a constant and the number it must equal. OF_KEY_SUPER and OF_KEY_COMMAND share
	// 0x1100.
	const std::pair<int, int> cases[] = {
	        {OF_KEY_BACKSPACE, 127},
	        {OF_KEY_DEL, 8},
	        {OF_KEY_RETURN, 13},
	        {OF_KEY_ESC, 27},
	        {OF_KEY_TAB, 9},
	        {OF_KEY_F1, 257},
	        {OF_KEY_F12, 268},
	        {OF_KEY_LEFT, 0x164},
	        {OF_KEY_UP, 0x165},
	        {OF_KEY_RIGHT, 0x166},
	        {OF_KEY_DOWN, 0x167},
	        {OF_KEY_PAGE_UP, 0x168},
	        {OF_KEY_INSERT, 0x16C},
	        {OF_KEY_CONTROL, 0x300},
	        {OF_KEY_ALT, 0x500},
	        {OF_KEY_SHIFT, 0x900},
	        {OF_KEY_SUPER, 0x1100},
	        {OF_KEY_COMMAND, 0x1100},
	        {OF_KEY_LEFT_SHIFT, 0x901},
	        {OF_KEY_RIGHT_CONTROL, 0x302},
	        {OF_MOUSE_BUTTON_LEFT, 0},
	        {OF_MOUSE_BUTTON_MIDDLE, 1},
	        {OF_MOUSE_BUTTON_RIGHT, 2},
	};
	for (auto [value, expected] : cases) EXPECT_EQ(value, expected);
}

TEST(Constants, AnglesAreDoublesAndMacrosParenthesize) {
	// Checked at compile time, so a float PI would stop the build rather than fail at run time.
	static_assert(std::is_same<decltype(PI), double>::value, "PI is a double");
	EXPECT_DOUBLE_EQ(DEG_TO_RAD * 180.0, PI);
	EXPECT_DOUBLE_EQ(RAD_TO_DEG * HALF_PI, 90.0);
	EXPECT_DOUBLE_EQ(TWO_PI, 2 * PI);
	// Each argument is an expression. For example, MIN(3, 1 + 1) must give 2 and ABS(1 - 4) must
	// give 3, which holds only if each argument is evaluated as a whole.
	EXPECT_EQ(CLAMP(1 + 1, 0, 1), 1);
	EXPECT_EQ(CLAMP(-3, 0, 2 + 2), 0);
	EXPECT_EQ(MIN(3, 1 + 1), 2);
	EXPECT_EQ(ABS(1 - 4), 3);
}
