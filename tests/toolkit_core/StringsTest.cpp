/*
 * Pins the string helpers: ofToString matches default stream output and its precision, width and
 * fill forms; number and bool parsing accept a leading valid prefix; split takes the whole
 * delimiter and handles empty fields and trimming; replace, count and search treat empty patterns
 * as no match or no-op; case conversion, hex and binary conversion, version text and printf-style
 * formatting give exact strings.
 */
#include "CoreTestSupport.h"

TEST(Strings, ToStringUsesDefaultStreamFormatting) {
	EXPECT_EQ(ofToString(0.1f), "0.1");
	EXPECT_EQ(ofToString(1.0f), "1");
	EXPECT_EQ(ofToString(1.0 / 3), "0.333333");
	// Default streams use six significant digits, so 1234567 switches to exponent form.
	EXPECT_EQ(ofToString(1234567.f), "1.23457e+06");
	EXPECT_EQ(ofToString(1e-5), "1e-05");
	EXPECT_EQ(ofToString(-42), "-42");
	EXPECT_EQ(ofToString(true), "1");
	EXPECT_EQ(ofToString('a'), "a");
	// An unsigned char prints as its character, not its number.
	EXPECT_EQ(ofToString((unsigned char)'b'), "b");
	EXPECT_EQ(ofToString(std::string("text")), "text");
}

TEST(Strings, ToStringPrecisionAndWidthForms) {
	EXPECT_EQ(ofToString(3.14159, 2), "3.14");
	EXPECT_EQ(ofToString(1.0f, 3), "1.000");
	EXPECT_EQ(ofToString(0.5f, 0), "0");
	// Precision is ignored for integers, which print unchanged.
	EXPECT_EQ(ofToString(42, 3), "42");
	// The width form is fixed-point too, so floats get six decimals.
	EXPECT_EQ(ofToString(3.5f, 5, '0'), "3.500000");
	EXPECT_EQ(ofToString(7, 3, '0'), "007");
	// Width pads on the left with the fill character but never truncates a wider number.
	EXPECT_EQ(ofToString(12345, 3, '0'), "12345");
	EXPECT_EQ(ofToString(3.14159, 2, 6, ' '), "  3.14");
	EXPECT_EQ(ofToString(5, 1, 4, '-'), "---5");
}

TEST(Strings, ToStringOfVectors) {
	EXPECT_EQ(ofToString(std::vector<int>{1, 2, 3}), "{1, 2, 3}");
	EXPECT_EQ(ofToString(std::vector<float>{}), "{}");
	EXPECT_EQ(ofToString(std::vector<std::string>{"a"}), "{a}");
}

TEST(Strings, NumbersParseTheLongestValidPrefix) {
	struct IntCase {
		const char* text;
		int expected;
	} ints[] = {{"12abc", 12},
	            {"3.7", 3},
	            {"abc", 0},
	            {"", 0},
	            {"0x1F", 0},
	            {"  42", 42},
	            {"-7", -7},
	            {"+8", 8},
	            {"99999999999", INT_MAX},
	            {"-99999999999", INT_MIN}};
	for (const IntCase& c : ints) EXPECT_EQ(ofToInt(c.text), c.expected) << '"' << c.text << '"';

	struct FloatCase {
		const char* text;
		double expected;
	} floats[] = {{" 3.5abc", 3.5}, {"1e3", 1000}, {"-0.25", -0.25}, {"bad", 0}, {"", 0}, {".5", 0.5}};
	for (const FloatCase& c : floats) {
		EXPECT_FLOAT_EQ(ofToFloat(c.text), float(c.expected)) << '"' << c.text << '"';
		EXPECT_DOUBLE_EQ(ofToDouble(c.text), c.expected) << '"' << c.text << '"';
	}
}

TEST(Strings, ToBool) {
	const std::pair<const char*, bool> cases[] = {{"true", true}, {"TRUE", true}, {"False", false}, {"1", true},
	                                              {"0", false},   {"yes", false}, {"", false}};
	for (auto [text, expected] : cases) EXPECT_EQ(ofToBool(text), expected) << '"' << text << '"';
}

TEST(Strings, SplitTakesAWholeSubstringDelimiter) {
	using V = std::vector<std::string>;
	struct Case {
		std::string source, delimiter;
		bool ignoreEmpty, trim;
		V expected;
	} cases[] = {
	        {"a,,b", ",", false, false, {"a", "", "b"}},
	        {"a,,b", ",", true, false, {"a", "b"}},
	        {"", ",", false, false, {""}},
	        {"", ",", true, false, {}},
	        {"a::b:c", "::", false, false, {"a", "b:c"}},
	        {"abc", "", false, false, {"abc"}},
	        {"a,b,", ",", false, false, {"a", "b", ""}},
	        {" a , , b ", ",", true, true, {"a", "b"}},
	        {" a , , b ", ",", true, false, {" a ", " ", " b "}},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(ofSplitString(c.source, c.delimiter, c.ignoreEmpty, c.trim), c.expected)
		        << '"' << c.source << "\" by \"" << c.delimiter << '"';
	}
	EXPECT_EQ(ofJoinString({"a", "b", "c"}, ", "), "a, b, c");
}

TEST(Strings, ReplaceCountAndSearch) {
	std::string s = "aaa";
	ofStringReplace(s, "a", "aa");
	EXPECT_EQ(s, "aaaaaa"); // replacements are not rescanned
	s = "one two one";
	ofStringReplace(s, "one", "1");
	EXPECT_EQ(s, "1 two 1");
	// An empty search pattern leaves the string unchanged instead of looping.
	ofStringReplace(s, "", "x");
	EXPECT_EQ(s, "1 two 1");

	// Matches are counted without overlap, so "aa" occurs twice in "aaaa", not three times.
	EXPECT_EQ(ofStringTimesInString("aaaa", "aa"), 2);
	EXPECT_EQ(ofStringTimesInString("abcabc", "x"), 0);
	EXPECT_EQ(ofStringTimesInString("abc", ""), 0);
	EXPECT_TRUE(ofIsStringInString("haystack", "st"));
	EXPECT_TRUE(ofIsStringInString("haystack", ""));
	EXPECT_FALSE(ofIsStringInString("haystack", "needle"));
}

TEST(Strings, CaseConversionIsByteWise) {
	EXPECT_EQ(ofToLower("MiXeD 123"), "mixed 123");
	EXPECT_EQ(ofToUpper("MiXeD 123"), "MIXED 123");
	// Bytes outside ASCII pass through unchanged.
	EXPECT_EQ(ofToUpper("\xc3\xa9"), "\xc3\xa9");
}

TEST(Strings, HexAndBinaryRoundTrips) {
	// Integers give eight uppercase hex digits, while a string gives two hex digits per character.
	EXPECT_EQ(ofToHex(255), "000000FF");
	EXPECT_EQ(ofToHex(std::string("AB")), "4142");
	EXPECT_EQ(ofHexToInt("ff"), 255);
	EXPECT_EQ(ofHexToString("4142"), "AB");
	EXPECT_EQ(ofHexToFloat(ofToHex(1.5f)), 1.5f);
	EXPECT_EQ(ofToBinary(char(5)), "00000101");
	EXPECT_EQ(ofToBinary(std::string("A")), "01000001");
	EXPECT_EQ(ofBinaryToInt("101"), 5);
	// Each 8 bits make one character, so 16 bits decode to two characters.
	EXPECT_EQ(ofBinaryToString("0100000101000010"), "AB");
	EXPECT_EQ(ofBinaryToFloat(ofToBinary(-2.25f)), -2.25f);
}

TEST(Strings, VersionAndFormatting) {
	// The version text ends in a newline.
	EXPECT_EQ(ofGetVersionInfo(), "0.8.4\n");
	EXPECT_EQ(ofVAArgsToString("%d-%s", 3, "x"), "3-x");
}
