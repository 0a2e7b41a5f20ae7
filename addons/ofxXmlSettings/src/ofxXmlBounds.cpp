#include "ofxXmlBounds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// TinyXML's classes of characters: bytes from 0x7F up count as letters (UTF-8 names).
bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isNameStart(unsigned char c) { return c >= 0x7F || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(unsigned char c) {
	return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

class Scanner {
public:
	explicit Scanner(const std::string& text) : s(text.c_str()), n(std::strlen(text.c_str())) {}

	std::string run() {
		if (n >= 3 && std::memcmp(s, "\xEF\xBB\xBF", 3) == 0) {
			utf8 = true;
			if (!wholeCharacters(0)) return kNotUtf8;
		}
		while (i < n) {
			if (s[i] != '<') {
				++i; // text, up to the next markup
				continue;
			}
			std::string why;
			if (startsWith("<!--")) {
				skipPast("-->", 4);
			} else if (startsWith("<![CDATA[")) {
				skipPast("]]>", 9);
			} else if (startsWithXmlDeclaration()) {
				why = declaration();
			} else if (startsWith("<?")) {
				skipPast(">", 2);
			} else if (startsWith("</")) {
				if (depth > 0) --depth; // TinyXML stops at a wrong name; reading on only over-counts
				skipPast(">", 2);
			} else if (i + 1 < n && isNameStart(static_cast<unsigned char>(s[i + 1]))) {
				why = element();
			} else {
				skipPast(">", 1); // TinyXML keeps anything else up to '>' as an unknown node
			}
			if (!why.empty()) return why;
		}
		return {};
	}

private:
	// TinyXML reads a character of several bytes as one unit once it reads UTF-8: from a
	// byte-order mark, or after a declaration that names UTF-8 or no encoding. A broken lead byte
	// would then step over a quote or bracket, or past the end of the text. Such text is refused,
	// so either reading sees the same markup. Text it reads byte by byte (no declaration, or one
	// naming another encoding such as ISO-8859-1) may hold any bytes.
	static constexpr const char* kNotUtf8 = "bytes that are not UTF-8 text";

	bool wholeCharacters(std::size_t from) const {
		for (std::size_t k = from; k < n; ++k) {
			const unsigned char c = static_cast<unsigned char>(s[k]);
			if (c < 0xC0) continue;
			const std::size_t follow = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
			for (std::size_t f = 1; f <= follow; ++f) {
				if (k + f >= n || static_cast<unsigned char>(s[k + f]) < 0x80) return false;
			}
		}
		return true;
	}

	std::string lower(std::size_t from, std::size_t len) const {
		std::string out(s + from, len);
		for (char& c : out) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
		return out;
	}

	// TinyXML reads "<?xml..." (any case) as a declaration with attributes; any other "<?" up to '>'.
	bool startsWithXmlDeclaration() const { return n - i >= 5 && s[i + 1] == '?' && lower(i + 2, 3) == "xml"; }

	bool startsWith(const char* prefix) const {
		const std::size_t len = std::strlen(prefix);
		return n - i >= len && std::memcmp(s + i, prefix, len) == 0;
	}

	void skipPast(const char* end, std::size_t from) {
		const char* found = static_cast<const char*>(memmem(s + i + from, n - i - from, end, std::strlen(end)));
		i = found ? std::size_t(found - s) + std::strlen(end) : n;
	}

	void skipSpace() {
		while (i < n && isSpace(static_cast<unsigned char>(s[i]))) ++i;
	}

	bool name() {
		if (i >= n || !isNameStart(static_cast<unsigned char>(s[i]))) return false;
		while (i < n && isNameChar(static_cast<unsigned char>(s[i]))) ++i;
		return true;
	}

	// name = "value", name = 'value' or name = value. TinyXML reads a quoted value to the matching
	// quote, and one without quotes byte by byte up to white space, '/' or '>', failing on a quote
	// inside it.
	bool attribute(bool inDeclaration, std::size_t* nameLength, std::string* nameOut = nullptr,
	               std::string* valueOut = nullptr) {
		const std::size_t nameStart = i;
		if (!name()) return false;
		*nameLength = i - nameStart;
		if (nameOut) *nameOut = lower(nameStart, i - nameStart);
		skipSpace();
		if (i >= n || s[i] != '=') return false;
		++i;
		skipSpace();
		if (i >= n) return false;
		const bool quoted = s[i] == '"' || s[i] == '\'';
		const char quote = s[i];
		if (quoted) ++i;
		const std::size_t start = i;
		if (quoted) {
			while (i < n && s[i] != quote) ++i;
			if (i >= n) return false;
		} else {
			for (; i < n && !isSpace(static_cast<unsigned char>(s[i])) && s[i] != '/' && s[i] != '>'; ++i) {
				if (s[i] == '"' || s[i] == '\'') return false;
			}
		}
		const std::size_t end = i;
		if (quoted) ++i;
		if (inDeclaration) {
			// Declarations are read by TinyXML partly word by word: a value it could split or end
			// early must hold no spaces, quotes or brackets.
			for (std::size_t k = start; k < end; ++k) {
				const unsigned char c = static_cast<unsigned char>(s[k]);
				if (isSpace(c) || c == '"' || c == '\'' || c == '<' || c == '>') return false;
			}
		}
		if (valueOut) valueOut->assign(s + start, end - start);
		return true;
	}

	std::string element() {
		++i; // '<'
		name();
		if (++depth > ofxXmlBounds::kMaxDepth) {
			return "elements nest deeper than " + std::to_string(ofxXmlBounds::kMaxDepth) + " levels";
		}
		std::uint64_t attributes = 0;
		std::uint64_t check = 0; // this element's share of TinyXML's check for repeated names
		for (;;) {
			skipSpace();
			if (i >= n) return {}; // unfinished: TinyXML stops here too
			if (s[i] == '>') {
				++i;
				return {};
			}
			if (s[i] == '/' && i + 1 < n && s[i + 1] == '>') {
				i += 2;
				--depth;
				return {};
			}
			std::size_t nameLength = 0;
			if (!attribute(false, &nameLength)) return "a tag that cannot be read";
			// Compared with every earlier name of the element, at worst to its last byte.
			const std::uint64_t cost = attributes++ * (nameLength + ofxXmlBounds::kNameCompareCost);
			const std::uint64_t freeBefore = std::min(check, ofxXmlBounds::kFreeNameCheck);
			check += cost;
			nameCheck += cost - (std::min(check, ofxXmlBounds::kFreeNameCheck) - freeBefore);
			if (nameCheck > ofxXmlBounds::kMaxNameCheck) {
				return "elements with so many attributes that checking their names would take over a second";
			}
		}
	}

	std::string declaration() {
		const std::size_t start = i;
		i += 5; // "<?xml"
		while (i < n && isNameChar(static_cast<unsigned char>(s[i]))) ++i;
		std::string encoding; // TinyXML takes the last attribute whose name begins so
		for (;;) {
			const std::size_t before = i;
			skipSpace();
			const bool end = i >= n || s[i] == '>' || (s[i] == '?' && i + 1 < n && s[i + 1] == '>');
			if (end) {
				i = i >= n ? n : i + (s[i] == '>' ? 1 : 2);
				// TinyXML's position count walks back over the declaration in the new mode.
				if (!utf8 && readsAsUtf8(encoding)) {
					utf8 = true;
					if (!wholeCharacters(start)) return kNotUtf8;
				}
				return {};
			}
			std::string attributeName, value;
			std::size_t nameLength = 0;
			if (i == before || !attribute(true, &nameLength, &attributeName, &value)) {
				return "a declaration that cannot be read";
			}
			if (attributeName.compare(0, 8, "encoding") == 0) encoding = value;
		}
	}

	// As TinyXML decides from a declaration's encoding: none, or one beginning "UTF-8" or "UTF8"
	// in any case. A value with an entity may decode to either, so it counts as UTF-8.
	static bool readsAsUtf8(const std::string& encoding) {
		std::string low = encoding;
		for (char& c : low) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
		return low.empty() || low.find('&') != std::string::npos || low.compare(0, 5, "utf-8") == 0 ||
		       low.compare(0, 4, "utf8") == 0;
	}

	const char* s;
	std::size_t n; // TinyXML reads the text as a C string: up to the first NUL
	std::size_t i = 0;
	int depth = 0;
	std::uint64_t nameCheck = 0; // the cost of TinyXML's name checks beyond each element's free share
	// Checked from the first declaration that names UTF-8 to the end. Any declaration counts,
	// nested or after another, so a reading of the markup that differs from TinyXML's hides none.
	bool utf8 = false;
};

} // namespace

std::string ofxXmlBounds::check(const std::string& text) { return Scanner(text).run(); }
