/*
 * Tests the colour types ofColor (8-bit), ofFloatColor and ofShortColor: defaults, conversion
 * between them through their limits, hex values, HSB with the hue scaled to the limit, lerp,
 * clamped arithmetic and printing. Rgba compares all four channels at once and prints both colours
 * on failure.
 */
#include "CoreTestSupport.h"

namespace {
::testing::AssertionResult Rgba(const ofColor& c, int r, int g, int b, int a) {
	if (c.r == r && c.g == g && c.b == b && c.a == a) return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "got (" << c << ") expected (" << r << ", " << g << ", " << b << ", " << a
	                                     << ")";
}
} // namespace

TEST(Color, DefaultsAndLimits) {
	EXPECT_TRUE(Rgba(ofColor(), 255, 255, 255, 255));
	EXPECT_EQ(ofFloatColor().r, 1.0f);
	EXPECT_EQ(ofShortColor().a, 65535);
	EXPECT_TRUE(Rgba(ofColor(10), 10, 10, 10, 255));
	// With two arguments, the first fills r, g and b and the second is alpha.
	EXPECT_TRUE(Rgba(ofColor(10, 20), 10, 10, 10, 20));
	EXPECT_TRUE(Rgba(ofColor(ofColor(1, 2, 3), 4), 1, 2, 3, 4));
	EXPECT_TRUE(Rgba(ofColor::gray, 127, 127, 127, 255));
	EXPECT_EQ(ofFloatColor::gray.r, 0.5f);
	EXPECT_EQ(ofColor::limit(), 255.0f);
	EXPECT_EQ(ofShortColor::limit(), 65535.0f);
}

TEST(Color, ConversionScalesByLimitsClampsFloatsAndTruncates) {
	// 0.5 × 255 = 127.5 truncates to 127, while 2.0 and -1.0 clamp to 255 and 0.
	EXPECT_TRUE(Rgba(ofColor(ofFloatColor(0.5f, 2.0f, -1.0f, 1.0f)), 127, 255, 0, 255));
	ofFloatColor f = ofColor(255, 0, 51);
	EXPECT_FLOAT_EQ(f.r, 1.0f);
	EXPECT_FLOAT_EQ(f.b, 0.2f);
	// 32767 / 65535 × 255 ≈ 127.498, truncated to 127.
	EXPECT_TRUE(Rgba(ofColor(ofShortColor(65535, 0, 32767, 65535)), 255, 0, 127, 255));
	ofShortColor s = ofColor(255, 1, 0);
	EXPECT_EQ(s.r, 65535);
	// 1 / 255 × 65535 = 257.
	EXPECT_EQ(s.g, 257);
}

TEST(Color, HexExcludesAlpha) {
	ofColor c;
	// The hex value holds only r, g and b. Alpha is the separate second argument, and getHex
	// leaves it out.
	c.setHex(0x3366CC, 10);
	EXPECT_TRUE(Rgba(c, 0x33, 0x66, 0xCC, 10));
	EXPECT_EQ(c.getHex(), 0x3366CC);
	EXPECT_TRUE(Rgba(ofColor::fromHex(0xFF0000), 255, 0, 0, 255));
	ofFloatColor f = ofFloatColor::fromHex(0x00FF00, 0.5f);
	EXPECT_FLOAT_EQ(f.g, 1.0f);
	EXPECT_FLOAT_EQ(f.a, 0.5f);
	EXPECT_EQ(f.getHex(), 0x00FF00);
}

// The hue runs from 0 to 255 here, not 0 to 360: green is 255/3 = 85 and magenta is 212.5. For
// (200, 100, 100) the saturation is (200 − 100) / 200 × 255 = 127.5.
TEST(Color, HsbOfKnownColors) {
	struct Case {
		ofColor color;
		float h, s, b;
	} cases[] = {
	        {ofColor(255, 0, 0), 0, 255, 255},        {ofColor(0, 255, 0), 85, 255, 255},
	        {ofColor(0, 0, 255), 170, 255, 255},      {ofColor(255, 0, 255), 212.5f, 255, 255},
	        {ofColor(100, 100, 100), 0, 0, 100},      {ofColor(0, 0, 0), 0, 0, 0},
	        {ofColor(200, 100, 100), 0, 127.5f, 200},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << c.color);
		float h, s, b;
		c.color.getHsb(h, s, b);
		EXPECT_NEAR(h, c.h, 1e-3f);
		EXPECT_NEAR(s, c.s, 1e-3f);
		EXPECT_NEAR(b, c.b, 1e-3f);
		EXPECT_NEAR(c.color.getBrightness(), c.b, 1e-3f);
	}
	// getHueAngle gives degrees, so blue is 240.
	EXPECT_NEAR(ofColor(0, 0, 255).getHueAngle(), 240.0f, 1e-3f);
	// Lightness is (max + min) / 2 = (90 + 30) / 2 = 60.
	EXPECT_NEAR(ofColor(30, 60, 90).getLightness(), 60.0f, 1e-4f);
}

TEST(Color, SetHsbSectorsAndTruncation) {
	struct Case {
		float h, s, b;
		int r, g, bl;
	} cases[] = {
	        {0, 255, 255, 255, 0, 0},        {42.5f, 255, 255, 255, 255, 0},
	        {85, 255, 255, 0, 255, 0},       {170, 255, 255, 0, 0, 255},
	        {255, 255, 255, 255, 0, 0}, // hue == limit wraps to red
	        {0, 0, 77, 77, 77, 77},          {120, 255, 0, 0, 0, 0},
	        {0, 500, 300, 255, 0, 0},        // saturation and brightness are clamped
	        {21.25f, 255, 255, 255, 127, 0}, // 127.5 truncated
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "hsb " << c.h << " " << c.s << " " << c.b);
		EXPECT_TRUE(Rgba(ofColor::fromHsb(c.h, c.s, c.b, 9), c.r, c.g, c.bl, 9));
	}
	// A hue outside 0..limit changes only alpha.
	ofColor c(1, 2, 3, 4);
	c.setHsb(300, 255, 255, 50);
	EXPECT_TRUE(Rgba(c, 1, 2, 3, 50));
	c.setHsb(-10, 255, 255, 60);
	EXPECT_TRUE(Rgba(c, 1, 2, 3, 60));
}

TEST(Color, SingleHsbSettersKeepAlpha) {
	ofColor c(255, 0, 0, 40);
	// setHue keeps the saturation, the brightness and the alpha, so full red turns into full green
	// at hue 85.
	c.setHue(85);
	EXPECT_TRUE(Rgba(c, 0, 255, 0, 40));
	c.setBrightness(0);
	EXPECT_TRUE(Rgba(c, 0, 0, 0, 40));
	ofColor d(200, 100, 100, 7);
	d.setSaturation(0);
	// With zero saturation every channel takes the brightness, which is the maximum 200.
	EXPECT_TRUE(Rgba(d, 200, 200, 200, 7));
	ofFloatColor f(1, 0, 0);
	f.setHueAngle(120);
	EXPECT_NEAR(f.g, 1.0f, 1e-5f);
	EXPECT_NEAR(f.r, 0.0f, 1e-5f);
}

TEST(Color, LerpTouchesAlphaAndTruncates) {
	// Alpha is lerped too: 0.5 × 255 = 127.5, truncated to 127 in all four channels.
	EXPECT_TRUE(Rgba(ofColor(0, 0, 0, 0).getLerped(ofColor(255, 255, 255, 255), 0.5f), 127, 127, 127, 127));
	EXPECT_TRUE(Rgba(ofColor(10, 20, 30, 40).getLerped(ofColor(20, 40, 60, 80), 0), 10, 20, 30, 40));
	ofFloatColor f(0, 0, 0, 0);
	f.lerp(ofFloatColor(1, 1, 1, 1), 2.0f); // not clamped for float colours
	EXPECT_FLOAT_EQ(f.r, 2.0f);
	// Out-of-range results saturate in integer colours.
	EXPECT_TRUE(Rgba(ofColor(0).getLerped(ofColor(200), 2.0f), 255, 255, 255, 255));
}

TEST(Color, ArithmeticIsRgbOnlyAndClamped) {
	ofColor base(200, 100, 50, 10);
	// Only r, g and b change and each saturates at 255 or 0. Alpha stays 10.
	EXPECT_TRUE(Rgba(base + ofColor(100), 255, 200, 150, 10));
	EXPECT_TRUE(Rgba(base - ofColor(150), 50, 0, 0, 10));
	EXPECT_TRUE(Rgba(base + 60.0f, 255, 160, 110, 10));
	EXPECT_TRUE(Rgba(base * 2.0f, 255, 200, 100, 10));
	EXPECT_TRUE(Rgba(base * 0.5f, 100, 50, 25, 10));
	// Multiplying by a colour scales by other / 255: 50 × 51 / 255 = 10, and 200 × 255 / 255 =
	// 200.
	EXPECT_TRUE(Rgba(base * ofColor(255, 0, 51), 200, 0, 10, 10));
	EXPECT_TRUE(Rgba(base / 2.0f, 100, 50, 25, 10));
	// Dividing by zero leaves the colour unchanged.
	EXPECT_TRUE(Rgba(base / 0.0f, 200, 100, 50, 10));
	ofColor c = base;
	// The operand's alpha of 255 is ignored.
	c += ofColor(1, 1, 1, 255);
	EXPECT_TRUE(Rgba(c, 201, 101, 51, 10));
}

TEST(Color, ClampInvertNormalizeCompare) {
	ofFloatColor f(1.5f, -0.5f, 0.5f, 2.0f);
	f.clamp();
	// clamp() limits alpha as well, bringing 2.0 down to 1.
	EXPECT_EQ(f, ofFloatColor(1, 0, 0.5f, 1));
	EXPECT_TRUE(Rgba(ofColor(0, 100, 255, 9).getInverted(), 255, 155, 0, 9));
	// Normalizing scales so that the largest channel becomes 255: 100 × 2.55 = 255 and 50 × 2.55 =
	// 127.5, truncated to 127. Alpha is untouched.
	EXPECT_TRUE(Rgba(ofColor(100, 50, 0).getNormalized(), 255, 127, 0, 255));
	EXPECT_NE(ofColor(1, 2, 3, 4), ofColor(1, 2, 3, 5));
	std::ostringstream out;
	out << ofColor(1, 2, 3, 4);
	// The stream form is the four channels separated by ", ".
	EXPECT_EQ(out.str(), "1, 2, 3, 4");
}
