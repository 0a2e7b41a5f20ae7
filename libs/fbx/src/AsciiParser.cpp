/*
 * Parses the text form of FBX into an Element tree. A tokenizer with one token of lookahead (peek
 * and next) splits the bytes into braces, commas, quoted strings, *counts, numbers, words and keys
 * ending in ':'. parseRecords and parseRecord descend recursively, turning each key into a child
 * element with its scalar values, a counted array or a nested block. Each decoded byte is charged
 * against a total size limit, and nesting depth and array size are capped. parse resets all state,
 * takes the version from the header comment or the FBXHeaderExtension record, and accepts only
 * 7.x.
 */
#include "fbx/AsciiParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <limits>

namespace fbx {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// Names may contain '|', '-' and '.' after a leading letter or underscore.
bool isWordChar(char c) { return isWordStart(c) || (c >= '0' && c <= '9') || c == '|' || c == '-' || c == '.'; }
// Letters are allowed so that forms such as 1e5 or 1.#INF read as one token; number() then decides
// whether the token is valid.
bool isNumberChar(char c) {
	return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E' || c == '#' ||
	       (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

size_t skipBom(const uint8_t* data, size_t size) {
	return size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
}

std::string hexByte(unsigned char c) {
	const char* digits = "0123456789abcdef";
	return std::string("0x") + digits[c >> 4] + digits[c & 15];
}

} // namespace

// After an optional BOM and blanks, text FBX starts with a ';' comment or with a name followed
// directly by ':'.
bool AsciiParser::looksLikeAscii(const uint8_t* data, size_t size) {
	if (!data) return false;
	size_t i = skipBom(data, size);
	while (i < size && isSpace(static_cast<char>(data[i]))) ++i;
	if (i >= size) return false;
	if (data[i] == ';') return true;
	const size_t start = i;
	while (i < size && isWordChar(static_cast<char>(data[i]))) ++i;
	return i > start && isWordStart(static_cast<char>(data[start])) && i < size && data[i] == ':';
}

bool AsciiParser::fail(const std::string& message, size_t line) {
	error_ = "ASCII FBX line " + std::to_string(line) + ": " + message;
	return false;
}

// The running total covers the whole parse and only grows, so once it passes the limit every later
// charge also fails.
bool AsciiParser::charge(uint64_t bytes, size_t line) {
	decodedBytes_ += bytes;
	if (decodedBytes_ <= limits_.maxTotalBytes) return true;
	return fail("file decodes to more than " + std::to_string(limits_.maxTotalBytes >> 20) + " MB (total size limit)",
	            line);
}

// Tokenizes once and caches the result, so repeated peeks return the same token until next
// consumes it.
AsciiParser::Token AsciiParser::peek() {
	if (!peeked_) {
		peek_ = next();
		peeked_ = true;
	}
	return peek_;
}

AsciiParser::Token AsciiParser::next() {
	if (peeked_) {
		peeked_ = false;
		return peek_;
	}
	// Blanks and comments (";" to the end of the line) separate tokens.
	while (pos_ < size_) {
		const char c = data_[pos_];
		// Lines are counted here and inside strings, so error messages name the right line.
		if (c == '\n') {
			++line_;
			++pos_;
		} else if (isSpace(c)) {
			++pos_;
		} else if (c == ';') {
			while (pos_ < size_ && data_[pos_] != '\n') ++pos_;
		} else {
			break;
		}
	}
	Token t;
	t.line = line_;
	t.begin = pos_;
	// At the end of input the token keeps its default kind, with begin at the end of the data.
	if (pos_ >= size_) return t;
	const char c = data_[pos_];
	auto single = [&](Tok kind) {
		t.kind = kind;
		t.end = ++pos_;
		return t;
	};
	switch (c) {
		case '{':
			return single(Tok::Open);
		case '}':
			return single(Tok::Close);
		case ',':
			return single(Tok::Comma);
		default:
			break;
	}
	if (c == '"') {
		// A string runs to the next quote with no escapes and may span lines. The token text
		// excludes both quotes.
		t.begin = ++pos_;
		while (pos_ < size_ && data_[pos_] != '"') {
			if (data_[pos_] == '\n') ++line_;
			++pos_;
		}
		if (pos_ >= size_) {
			t.kind = Tok::Unterminated;
			t.end = pos_;
			return t;
		}
		t.kind = Tok::String;
		// end points at the closing quote, which is then skipped.
		t.end = pos_++;
		return t;
	}
	if (c == '*') {
		t.begin = ++pos_;
		while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') ++pos_;
		t.end = pos_;
		// A '*' with no digits after it becomes a Bad token.
		t.kind = t.end > t.begin ? Tok::Count : Tok::Bad;
		return t;
	}
	if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
		while (pos_ < size_ && isNumberChar(data_[pos_])) ++pos_;
		t.kind = Tok::Number;
		t.end = pos_;
		return t;
	}
	if (isWordStart(c)) {
		while (pos_ < size_ && isWordChar(data_[pos_])) ++pos_;
		t.end = pos_;
		// A word directly followed by ':' is a record key. The colon is consumed but is not part
		// of the text.
		if (pos_ < size_ && data_[pos_] == ':') {
			++pos_;
			t.kind = Tok::Key;
		} else {
			t.kind = Tok::Word;
		}
		return t;
	}
	t.kind = Tok::Bad;
	// An unrecognised byte becomes a one-byte Bad token, which parseRecords reports in hex.
	t.end = pos_ + 1;
	return t;
}

std::string AsciiParser::text(const Token& t) const { return std::string(data_ + t.begin, t.end - t.begin); }

// Tries an exact 64-bit integer first, then a double. Either must consume the whole token, so
// "1.5x" fails; a leading '+' is dropped first.
bool AsciiParser::number(const Token& t, bool& isInt, int64_t& i, double& d) {
	const char* b = data_ + t.begin;
	const char* e = data_ + t.end;
	if (b < e && *b == '+') ++b;
	if (b == e) return false;
	auto [p, ec] = std::from_chars(b, e, i);
	if (ec == std::errc() && p == e) {
		isInt = true;
		d = static_cast<double>(i);
		return true;
	}
	isInt = false;
	auto [q, ec2] = std::from_chars(b, e, d);
	if (ec2 == std::errc() && q == e) return true;
	if (ec2 == std::errc::result_out_of_range && q == e) {
		d = *b == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
		return true;
	}
	// Windows writers spell infinities and NaNs "1.#INF", "-1.#IND", "1.#QNAN".
	const char* hash = static_cast<const char*>(std::memchr(b, '#', static_cast<size_t>(e - b)));
	// The suffix is checked only when parsing stopped exactly at the '#'; for "1.#INF", parsing
	// stops after "1.". Any other suffix fails.
	if (hash && q == hash) {
		const std::string tail(hash, e);
		if (tail.rfind("#INF", 0) == 0)
			d = *b == '-' ? -HUGE_VAL : HUGE_VAL;
		else if (tail.rfind("#IND", 0) == 0 || tail.rfind("#QNAN", 0) == 0 || tail.rfind("#SNAN", 0) == 0)
			d = NAN;
		else
			return false;
		return true;
	}
	return false;
}

bool AsciiParser::scalar(const Token& t, Property& out) {
	switch (t.kind) {
		case Tok::String: {
			std::string s = text(t);
			// Quotes inside strings are written as "&quot;".
			for (size_t at = s.find("&quot;"); at != std::string::npos; at = s.find("&quot;", at + 1))
				s.replace(at, 6, "\"");
			if (!charge(s.size(), t.line)) return false;
			out = Property::text('S', std::move(s));
			return true;
		}
		// A one-character word becomes a 'C' property holding that character's code. Longer words
		// become strings.
		case Tok::Word: {
			std::string s = text(t);
			if (s.size() == 1)
				out = Property::integer('C', static_cast<unsigned char>(s[0])); // e.g. "Shading: Y"
			else
				out = Property::text('S', std::move(s));
			return true;
		}
		case Tok::Number: {
			bool isInt = false;
			int64_t i = 0;
			double d = 0;
			if (!number(t, isInt, i, d)) return fail("\"" + text(t) + "\" is not a number", t.line);
			// Integers that fit in 32 bits become 'I' and wider ones 'L'. Anything with a fraction
			// or an exponent, such as 1e5, becomes 'D'.
			if (!isInt)
				out = Property::real('D', d);
			else if (i >= INT32_MIN && i <= INT32_MAX)
				out = Property::integer('I', i);
			else
				out = Property::integer('L', i);
			return true;
		}
		default:
			return fail("expected a value", t.line);
	}
}

// Reads "*N { a: v, v, ... }". Values are collected as int64 until the first non-integer, after
// which all of them become doubles. The count must match exactly.
bool AsciiParser::parseArray(Element& e, const Token& countToken) {
	uint64_t count = 0;
	const char* b = data_ + countToken.begin;
	auto [p, ec] = std::from_chars(b, data_ + countToken.end, count);
	if (ec != std::errc() || p != data_ + countToken.end) return fail("array count is out of range", countToken.line);
	// The narrowest values a text array becomes are 32-bit; checked before anything is read.
	if (count > limits_.maxArrayBytes / 4)
		return fail("array of " + std::to_string(count) + " values is too large", countToken.line);
	if (next().kind != Tok::Open) return fail("expected \"{\" after the array count", countToken.line);
	Token t = next();
	std::vector<int64_t> ints;
	std::vector<double> reals;
	bool allInt = true, wide = false;
	// An array with no "a:" key, as in "*0 {}", goes straight to the closing-brace check.
	if (t.kind == Tok::Key) {
		if (text(t) != "a") return fail("expected \"a:\" inside an array", t.line);
		// Commas are skipped, so stray or doubled commas are tolerated.
		for (t = next(); t.kind == Tok::Number || t.kind == Tok::Comma; t = next()) {
			if (t.kind == Tok::Comma) continue;
			// Values beyond the count are refused as they arrive, so a wrong count cannot grow the
			// vectors past the limit checked above.
			if (ints.size() + reals.size() >= count)
				return fail("array of " + std::to_string(count) + " values holds more", t.line);
			bool isInt = false;
			int64_t i = 0;
			double d = 0;
			if (!number(t, isInt, i, d)) return fail("\"" + text(t) + "\" is not a number", t.line);
			if (allInt && isInt) {
				ints.push_back(i);
				// wide records whether any integer needs 64 bits, which selects 'l' over 'i'
				// below. A single 3000000000 makes the whole array 'l'.
				wide = wide || i < INT32_MIN || i > INT32_MAX;
				continue;
			}
			if (allInt) {
				// The first real: what came before becomes reals as well.
				reals.assign(ints.begin(), ints.end());
				std::vector<int64_t>().swap(ints);
				allInt = false;
			}
			reals.push_back(d);
		}
	}
	if (t.kind != Tok::Close) return fail("expected numbers and \"}\" in an array", t.line);
	const size_t n = allInt ? ints.size() : reals.size();
	if (n != count)
		return fail("array of " + std::to_string(count) + " values holds " + std::to_string(n), countToken.line);
	Property prop;
	if (!allInt)
		prop = Property::realArray('d', std::move(reals));
	else if (wide)
		prop = Property::intArray('l', std::move(ints));
	else
		prop = Property::intArray('i', std::move(ints));
	// The size is checked again on the actual storage, because 'l' and 'd' arrays take 8 bytes per
	// value rather than the 4 assumed above.
	if (prop.heldBytes() > limits_.maxArrayBytes)
		return fail("array of " + std::to_string(count) + " values is too large", countToken.line);
	if (!charge(sizeof(Property) + prop.heldBytes(), countToken.line)) return false;
	e.properties.push_back(std::move(prop));
	return true;
}

// Parses what follows a key: either a counted array, or comma-separated values followed by an
// optional '{' block one level deeper.
bool AsciiParser::parseRecord(Element& e, int depth) {
	const size_t line = line_;
	// Depth is checked before going deeper, so deep nesting fails with an error instead of
	// exhausting the stack.
	if (depth > limits_.maxDepth) return fail("records nested too deeply", line);
	if (!charge(sizeof(Element) + e.name.size(), line)) return false;
	Token t = peek();
	if (t.kind == Tok::Count) {
		next();
		return parseArray(e, t);
	}
	// Values separated by commas (an empty one, as in "Content: ,", is left out).
	while (true) {
		t = peek();
		if (t.kind == Tok::Comma) {
			next();
			continue;
		}
		// The value list ends at the first token that is not a value, or after a value that is not
		// followed by a comma.
		if (t.kind != Tok::Number && t.kind != Tok::String && t.kind != Tok::Word) break;
		next();
		Property p;
		if (!scalar(t, p)) return false;
		if (!charge(sizeof(Property), t.line)) return false;
		e.properties.push_back(std::move(p));
		if (peek().kind != Tok::Comma) break;
	}
	// A '{' after the values, or right after the key, opens the children. Its line is kept for an
	// end-of-file error.
	if (peek().kind == Tok::Open) {
		const Token open = next();
		return parseRecords(e, depth + 1, open.line);
	}
	return true;
}

// Depth 1 is the top level. Only there may the input end, and only deeper may a '}' appear.
bool AsciiParser::parseRecords(Element& parent, int depth, size_t openLine) {
	while (true) {
		const Token t = next();
		switch (t.kind) {
			case Tok::End:
				if (depth == 1) return true;
				return fail("file ends inside the block opened at line " + std::to_string(openLine), t.line);
			case Tok::Close:
				if (depth > 1) return true;
				return fail("\"}\" without a block to close", t.line);
			case Tok::Key: {
				Element child;
				child.name = text(t);
				if (!parseRecord(child, depth)) return false;
				parent.children.push_back(std::move(child));
				break;
			}
			case Tok::Unterminated:
				return fail("string without its closing quote", t.line);
			case Tok::Bad:
				if (t.begin >= size_) return fail("unexpected end of file", t.line);
				return fail("unexpected character " + hexByte(static_cast<unsigned char>(data_[t.begin])), t.line);
			// Values, commas or a '{' found where a key is expected end up here.
			default:
				return fail("expected a record name followed by \":\", found \"" + text(t) + "\"", t.line);
		}
	}
}

void AsciiParser::readHeaderVersion() {
	// "; FBX 7.4.0 project file" among the comment lines at the top.
	size_t i = pos_;
	while (i < size_) {
		while (i < size_ && isSpace(data_[i])) ++i;
		// Stops at the first line not starting with ';', so a version mentioned further down is
		// not read here.
		if (i >= size_ || data_[i] != ';') return;
		const size_t eol = std::min(size_, static_cast<size_t>(std::find(data_ + i, data_ + size_, '\n') - data_));
		const std::string line(data_ + i, eol - i);
		const size_t at = line.find("FBX ");
		// Needs a digit and then '.' after "FBX ", and at least nine characters from "FBX " on;
		// "FBX 7.4.0" fits exactly.
		if (at != std::string::npos && at + 9 <= line.size() &&
		    std::isdigit(static_cast<unsigned char>(line[at + 4])) && line[at + 5] == '.') {
			int major = 0, minor = 0, patch = 0;
			if (std::sscanf(line.c_str() + at + 4, "%d.%d.%d", &major, &minor, &patch) >= 2 && major >= 0 &&
			    major < 100 && minor >= 0 && minor < 10 && patch >= 0 && patch < 10) {
				// Packs major.minor.patch into one number: 7.4.0 gives 7400 and 7.5.0 gives 7500.
				version_ = static_cast<uint32_t>(major * 1000 + minor * 100 + patch * 10);
				return;
			}
		}
		i = eol;
	}
}

bool AsciiParser::parse(const uint8_t* data, size_t size, Element& root) {
	data_ = reinterpret_cast<const char*>(data);
	// A null pointer is treated as empty input.
	size_ = data ? size : 0;
	pos_ = skipBom(data, size_);
	line_ = 1;
	peeked_ = false;
	version_ = 0;
	versionRefused_ = false;
	decodedBytes_ = 0;
	error_.clear();
	root = Element();
	readHeaderVersion();
	// A version named in the opening comment is judged before the records are read.
	if (version_ != 0 && refuseVersion()) return false;
	if (!parseRecords(root, 1, 0)) return false;
	if (root.children.empty()) return fail("file holds no records", line_);
	// With no version in the comments, FBXVersion from the header record is used, clamped to
	// 0..99999.
	if (version_ == 0)
		if (const Element* header = root.child("FBXHeaderExtension"))
			version_ = static_cast<uint32_t>(
			        std::max<int64_t>(0, std::min<int64_t>(header->childInt("FBXVersion"), 99999)));
	if (version_ == 0) {
		error_ = "not an FBX file: no FBX version in its header";
		return false;
	}
	return !refuseVersion();
}

bool AsciiParser::refuseVersion() {
	// Only 7000 through 7999 pass. versionRefused_ marks that the failure is a version refusal
	// rather than malformed text.
	if (version_ >= 7000 && version_ < 8000) return false;
	versionRefused_ = true;
	error_ = "unsupported FBX version " + std::to_string(version_) + " (ASCII FBX 7.x is read)";
	return true;
}

} // namespace fbx
