#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fbx/Element.h"
#include "fbx/ParseLimits.h"

namespace fbx {

// Reads the ASCII FBX 7.x format ("; FBX 7.4.0 project file", "Name: values { children }",
// arrays as "*count { a: values }") into the same tree of Elements as the binary reader, so
// one document model serves both. Types the text does not state are inferred: whole numbers
// become 32- or 64-bit integers, other numbers doubles, single bare letters chars.
class AsciiParser {
public:
	explicit AsciiParser(const ParseLimits& limits) : limits_(limits) {}

	bool parse(const uint8_t* data, size_t size, Element& root);

	uint32_t version() const { return version_; }
	// True when the refusal was for the file's version (read into version()).
	bool versionRefused() const { return versionRefused_; }
	const std::string& error() const { return error_; }
	uint64_t decodedBytes() const { return decodedBytes_; }

	// Text that starts (after a byte-order mark and blank lines) with a comment or a "Name:" record.
	static bool looksLikeAscii(const uint8_t* data, size_t size);

private:
	enum class Tok { End, Key, String, Number, Word, Comma, Open, Close, Count, Unterminated, Bad };
	struct Token {
		Tok kind = Tok::End;
		size_t begin = 0, end = 0; // the token's text (a key without its colon, a string without quotes)
		size_t line = 0;
	};

	Token next();
	Token peek();
	bool parseRecords(Element& parent, int depth, size_t openLine);
	bool parseRecord(Element& e, int depth);
	bool parseArray(Element& e, const Token& count);
	bool scalar(const Token& t, Property& out);
	bool number(const Token& t, bool& isInt, int64_t& i, double& d);
	std::string text(const Token& t) const;
	void readHeaderVersion();
	bool refuseVersion();
	bool charge(uint64_t bytes, size_t line);
	bool fail(const std::string& message, size_t line);

	ParseLimits limits_;
	const char* data_ = nullptr;
	size_t size_ = 0;
	size_t pos_ = 0;
	size_t line_ = 1;
	bool peeked_ = false;
	Token peek_;
	uint32_t version_ = 0;
	bool versionRefused_ = false;
	uint64_t decodedBytes_ = 0;
	std::string error_;
};

} // namespace fbx
