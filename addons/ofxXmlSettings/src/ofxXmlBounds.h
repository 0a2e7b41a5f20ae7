#pragma once
// A linear pass over XML text before TinyXML sees it. TinyXML recurses once per nesting level
// (parsing, copying, printing and freeing a document), and checks each new attribute against the
// element's others, so a deeply nested or attribute-stuffed file would overflow the stack or take
// quadratic time. The pass follows TinyXML's own reading of markup (comments, CDATA, declarations,
// quoted attribute values) and refuses any tag it cannot read the same way, so the depth it finds
// is never below the depth TinyXML would build.
#include <cstddef>
#include <string>

class ofxXmlBounds {
public:
	// Far above any settings file or timeline (they nest three or four levels).
	static constexpr int kMaxDepth = 256;
	static constexpr int kMaxAttributes = 256;

	// Empty when TinyXML may parse text; otherwise why not ("elements nest deeper than 256 levels").
	static std::string check(const std::string& text);
};
