#pragma once
// A linear pass over XML text before TinyXML sees it. TinyXML recurses once per nesting level
// (parsing, copying, printing and freeing a document), and checks each new attribute against the
// element's others, so a deeply nested or attribute-stuffed file would overflow the stack or take
// quadratic time. The pass follows TinyXML's own reading of markup (comments, CDATA, declarations,
// attribute values with or without quotes) and refuses any tag it cannot read the same way, so the
// depth it finds is never below the depth TinyXML would build.
#include <cstddef>
#include <cstdint>
#include <string>

class ofxXmlBounds {
public:
	// Far above any settings file or timeline (they nest three or four levels).
	static constexpr int kMaxDepth = 256;

	// TinyXML compares each new attribute's name with every earlier one of its element. That check
	// is counted in bytes compared, plus this much for each comparison (its cost besides the bytes,
	// measured).
	static constexpr std::uint64_t kNameCompareCost = 64;
	// Each element's first share is free: 256 attributes of 8-byte names are checked no slower
	// than TinyXML reads them, so such files cost time in proportion to their size.
	static constexpr std::uint64_t kFreeNameCheck = 256 * 255 / 2 * (8 + kNameCompareCost);
	// Beyond those shares, a whole file may cost about a second of checking (measured: one element
	// of 15,700 short names, or of 1,000 names of 16 KiB).
	static constexpr std::uint64_t kMaxNameCheck = std::uint64_t(1) << 33;

	// Empty when TinyXML may parse text; otherwise why not ("elements nest deeper than 256 levels").
	static std::string check(const std::string& text);
};
