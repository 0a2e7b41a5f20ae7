/*
 * Loads a TrueType or OpenType font with FreeType, first from the data folder and then from system
 * font folders. It turns each glyph into pixel metrics, optional outline paths and a coverage
 * bitmap, and packs the bitmaps into one RGBA atlas. The GL texture is made from that atlas lazily
 * at the first draw, and remade when the GL context generation changes. Measuring, drawing and
 * outline extraction all walk the text with the same pen rules for newlines, spaces and advances.
 * loadFont must succeed before any of them yield output.
 */
#include "ofTrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <type_traits>

#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace {

// Codes below 33 get no glyph, so glyphs[i] holds code i + 33; space is instead advanced by the
// width of 'p'.
constexpr int kFirstCharacter = 33;
// Empty pixels on each side of every glyph in the atlas, so each cell is width + 6 by rows + 6.
constexpr int kBorder = 3;
// Used whenever loadFont's dpi argument is 0; changing it affects later loads only, since rendered
// glyphs keep their size.
int globalDpi = 96;

std::string lower(std::string s) {
	// Casting through unsigned char keeps std::tolower defined for bytes above 127.
	for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	return s;
}

// System faces by family name (the usual generic names) or by font file name.
std::string findSystemFont(const std::string& name) {
	// Generic names are mapped to face names first, then spaces and hyphens are stripped from both
	// sides, so "DejaVu Sans" and "dejavu-sans" both match a file named DejaVuSans.ttf.
	std::string wanted = lower(name);
	if (wanted == "sans-serif" || wanted == "sans")
		wanted = "dejavusans";
	else if (wanted == "serif")
		wanted = "dejavuserif";
	else if (wanted == "mono" || wanted == "monospace")
		wanted = "dejavusansmono";
	std::string compact;
	for (char c : wanted) {
		if (c != ' ' && c != '-') compact += c;
	}
	// The error_code form keeps a missing or unreadable root from throwing; the loop simply ends
	// for that root.
	std::error_code ec;
	for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
		std::filesystem::recursive_directory_iterator it(root, ec), end;
		for (; !ec && it != end; it.increment(ec)) {
			const std::filesystem::path& p = it->path();
			std::string ext = lower(p.extension().string());
			if (ext != ".ttf" && ext != ".otf") continue;
			std::string stem;
			for (char c : lower(p.stem().string())) {
				if (c != ' ' && c != '-') stem += c;
			}
			// The first match in directory order wins, and the extension is ignored, so a .ttf and
			// an .otf with the same stem both qualify.
			if (stem == compact) return p.string();
		}
	}
	return "";
}

// Glyph outline decomposition into an ofPath, with FreeType's y up.
struct OutlineBuilder {
	ofPath path;
	ofPoint last;
	// Set once a contour has begun, so moveTo and the end of decomposition know whether there is
	// one to close.
	bool open = false;
};

// FreeType outline coordinates are 26.6 fixed point, so 640 becomes 10.0.
ofPoint toPoint(const FT_Vector* v) { return ofPoint(v->x / 64.0f, v->y / 64.0f); }

// Each decomposition callback returns 0 to keep going; moveTo closes the previous contour before
// it starts the next.
int moveTo(const FT_Vector* to, void* user) {
	OutlineBuilder* b = static_cast<OutlineBuilder*>(user);
	if (b->open) b->path.close();
	b->last = toPoint(to);
	b->path.moveTo(b->last);
	b->open = true;
	return 0;
}

int lineTo(const FT_Vector* to, void* user) {
	OutlineBuilder* b = static_cast<OutlineBuilder*>(user);
	b->last = toPoint(to);
	b->path.lineTo(b->last);
	return 0;
}

// A conic segment is a quadratic Bezier, passed with its start point, which is why last is
// tracked.
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
	OutlineBuilder* b = static_cast<OutlineBuilder*>(user);
	ofPoint end = toPoint(to);
	b->path.quadBezierTo(b->last, toPoint(control), end);
	b->last = end;
	return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
	OutlineBuilder* b = static_cast<OutlineBuilder*>(user);
	ofPoint end = toPoint(to);
	b->path.bezierTo(toPoint(c1), toPoint(c2), end);
	b->last = end;
	return 0;
}

// Negating y turns the y-up outline into the y-down copy kept in outlineDown.
ofPath flippedY(const ofPath& source) {
	ofPath out = source;
	out.scale(1, -1);
	return out;
}

// UTF-8 to ISO-8859-15 bytes for the full character set; unknown code points are dropped.
std::string utf8ToLatin9(const std::string& s) {
	std::string out;
	// The lead byte decides the length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three and
	// 11110xxx four. Any other byte, such as a stray continuation byte, is skipped.
	for (size_t i = 0; i < s.size();) {
		unsigned char c = static_cast<unsigned char>(s[i]);
		unsigned cp = 0;
		int extra = 0;
		if (c < 0x80) {
			cp = c;
		} else if ((c & 0xE0) == 0xC0) {
			cp = c & 0x1F;
			extra = 1;
		} else if ((c & 0xF0) == 0xE0) {
			cp = c & 0x0F;
			extra = 2;
		} else if ((c & 0xF8) == 0xF0) {
			cp = c & 0x07;
			extra = 3;
		} else {
			++i;
			continue;
		}
		// For example, a lone 0xC3 as the last byte ends the loop without output.
		if (i + extra >= s.size()) break; // truncated sequence at the end
		bool valid = true;
		for (int k = 1; k <= extra; ++k) {
			unsigned char cc = static_cast<unsigned char>(s[i + k]);
			if ((cc & 0xC0) != 0x80) {
				valid = false;
				break;
			}
			// Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
			cp = (cp << 6) | (cc & 0x3F);
		}
		// An invalid sequence advances only past its lead byte, so the bytes after it are tried
		// again as new starts.
		i += valid ? extra + 1 : 1;
		if (!valid) continue;
		// Code points below 0x100 are copied as their own byte and the euro becomes 0xA4; anything
		// else, such as 0x263A, produces nothing.
		if (cp == 0x20AC)
			out += static_cast<char>(0xA4);
		else if (cp < 0x100)
			out += static_cast<char>(cp);
	}
	return out;
}

// FreeType handles that free themselves on every way out of loadFont, exceptions included. A face
// must go before its library: declare the library first.
struct FreeTypeLibraryDeleter {
	void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FreeTypeFaceDeleter {
	void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FreeTypeLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>, FreeTypeLibraryDeleter>;
using FreeTypeFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, FreeTypeFaceDeleter>;

FreeTypeLibrary openLibrary() {
	FT_Library library = nullptr;
	if (FT_Init_FreeType(&library)) return nullptr;
	return FreeTypeLibrary(library);
}

// The FreeType error is handed back through error so loadFont can describe it with faceError.
FreeTypeFace openFace(FT_Library library, const std::string& file, FT_Error& error) {
	FT_Face face = nullptr;
	error = FT_New_Face(library, file.c_str(), 0, &face);
	if (error) return nullptr;
	return FreeTypeFace(face);
}

// What FT_New_Face's error says about a file that is there.
std::string faceError(FT_Error error) {
	// Worded to follow "couldn't read font ...: " in loadFont's log line.
	switch (error) {
		case FT_Err_Cannot_Open_Resource:
			return "it cannot be opened";
		case FT_Err_Unknown_File_Format:
			return "it is not a font file";
		case FT_Err_Invalid_File_Format:
			return "it is a damaged font file";
		default:
			return "FreeType error " + std::to_string(error);
	}
}

// The font in the data folder, else a system font of that name; empty when neither is there.
std::string findFontFile(const std::string& filename) {
	// The data-folder path is tried first, so a file there shadows a system font of the same name.
	const std::string file = ofToDataPath(filename, true);
	if (std::filesystem::is_regular_file(file)) return file;
	return findSystemFont(filename);
}

// Full character set: code 0xA4 is the euro sign of ISO-8859-15.
FT_ULong charcodeFor(int code, bool fullCharacterSet) {
	// Other codes pass through unchanged as Unicode code points; with the 7-bit set, 0xA4 never
	// reaches here because codes stop at 127.
	return (fullCharacterSet && code == 0xA4) ? 0x20AC : static_cast<FT_ULong>(code);
}

// The glyph FreeType holds in face->glyph, as 8-bit coverage one byte a pixel.
ofPixels coverageOf(const FT_Bitmap& bm) {
	ofPixels p;
	const int width = static_cast<int>(bm.width), rows = static_cast<int>(bm.rows);
	// Blank glyphs come back unallocated, and packAtlas checks isAllocated before copying.
	if (width <= 0 || rows <= 0) return p;
	p.allocate(width, rows, 1);
	// Mono bitmaps pack eight pixels into a byte, high bit first: pixel x = 10 is bit 0x80 >> 2 =
	// 0x20 of row byte 1, mapped to 0 or 255.
	const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
	for (int y = 0; y < rows; ++y) {
		const unsigned char* row = bm.buffer + y * bm.pitch;
		for (int x = 0; x < width; ++x) {
			p[y * width + x] = mono ? ((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0) : row[x];
		}
	}
	return p;
}

ofPath outlineOf(FT_Outline& outline, float simplifyAmt) {
	// The trailing shift and delta of 0 leave coordinates as FreeType gives them.
	FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
	OutlineBuilder builder;
	FT_Outline_Decompose(&outline, &funcs, &builder);
	// The last contour has no following moveTo to close it, so it is closed here.
	if (builder.open) builder.path.close();
	if (simplifyAmt > 0) builder.path.simplify(simplifyAmt);
	// Nonzero winding follows contour direction, so overlapping contours within one glyph do not
	// cut holes into each other.
	builder.path.setPolyWindingMode(OF_POLY_WINDING_NONZERO);
	return builder.path;
}

} // namespace

void ofTrueTypeFont::setGlobalDpi(int dpi) { globalDpi = dpi; }

bool ofTrueTypeFont::loadFont(const std::string& filename, int fontsize, bool antiAliased, bool fullCharacterSet,
                              bool makeContours, float simplifyAmt, int dpi) {
	// Everything from an earlier load is dropped first, so any failure below leaves the font
	// unloaded rather than holding old data.
	bLoaded = false;
	glyphs.clear();
	atlas.clear();
	texture.clear();

	const std::string file = findFontFile(filename);
	if (file.empty()) {
		ofLogError("ofTrueTypeFont") << "loadFontFace(): couldn't find font \"" << filename << "\"";
		return false;
	}
	if (fontsize <= 0) {
		ofLogError("ofTrueTypeFont") << "loadFont(): invalid font size " << fontsize << " for \"" << filename << "\"";
		return false;
	}
	// A fresh FreeType library is made for each load; it and the face are released when loadFont
	// returns, after all glyph data has been copied out.
	const FreeTypeLibrary library = openLibrary();
	if (!library) {
		ofLogError("ofTrueTypeFont") << "loadFont(): couldn't initialize FreeType";
		return false;
	}
	FT_Error error = 0;
	const FreeTypeFace face = openFace(library.get(), file, error);
	if (!face) {
		ofLogError("ofTrueTypeFont") << "loadFontFace(): couldn't read font \"" << filename << "\""
		                             << (file == filename ? "" : " at \"" + file + "\"") << ": " << faceError(error);
		return false;
	}
	// Char size is in 26.6 points: fontsize 12 gives 12 << 6 = 768, which at 96 dpi is 16 pixels
	// per em.
	const int facedpi = dpi == 0 ? globalDpi : dpi;
	FT_Set_Char_Size(face.get(), fontsize << 6, fontsize << 6, facedpi, facedpi);

	bAntiAliased = antiAliased;
	bFullCharacterSet = fullCharacterSet;
	bMakeContours = makeContours;
	fontSize = fontsize;
	// Line height is a fixed multiple of the size (12 gives 17.16); spacing and space size are
	// reset on every load, so their setters must be called after loadFont.
	lineHeight = fontsize * 1.43f;
	letterSpacing = 1;
	spaceSize = 1;

	// renderGlyphs fills glyphs and returns bitmaps in the same order, and packAtlas relies on
	// that to match index i.
	packAtlas(renderGlyphs(face.get(), simplifyAmt));
	// The texture was cleared above, so the next atlasTexture call uploads the new atlas.
	textureGeneration = 0;
	bLoaded = true;
	return true;
}

std::vector<ofPixels> ofTrueTypeFont::renderGlyphs(FT_FaceRec_* face, float simplifyAmt) {
	// Glyphs cover codes 33 to 255 (223 glyphs) with the full set, otherwise codes 33 to 127 (95
	// glyphs).
	const int count = bFullCharacterSet ? 256 - kFirstCharacter : 128 - kFirstCharacter;
	glyphs.assign(count, Glyph());
	std::vector<ofPixels> bitmaps(count);
	for (int i = 0; i < count; ++i) {
		const int code = i + kFirstCharacter;
		// A glyph that fails to load keeps default metrics and an empty bitmap, so it draws
		// nothing and does not move the pen.
		if (FT_Load_Glyph(face, FT_Get_Char_Index(face, charcodeFor(code, bFullCharacterSet)), FT_LOAD_DEFAULT)) {
			ofLogError("ofTrueTypeFont") << "loadFont(): FT_Load_Glyph failed for char " << code;
			continue;
		}
		Glyph& g = glyphs[i];
		// Outlines are read from the loaded glyph before FT_Render_Glyph below replaces the slot's
		// outline with a bitmap.
		if (bMakeContours && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
			g.outlineUp = outlineOf(face->glyph->outline, simplifyAmt);
			g.outlineDown = flippedY(g.outlineUp);
		}
		// Anti-aliasing selects 8-bit gray coverage; otherwise FreeType gives a 1-bit bitmap that
		// coverageOf expands to 0 or 255.
		if (FT_Render_Glyph(face->glyph, bAntiAliased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO)) {
			continue;
		}
		// The advance is 26.6, so >> 6 drops the fraction: 576 gives 9 pixels.
		g.advance = static_cast<int>(face->glyph->advance.x >> 6);
		// left is the offset from the pen to the bitmap's left edge, and top is the height of its
		// top row above the baseline.
		g.left = face->glyph->bitmap_left;
		g.top = face->glyph->bitmap_top;
		g.width = static_cast<int>(face->glyph->bitmap.width);
		g.rows = static_cast<int>(face->glyph->bitmap.rows);
		bitmaps[i] = coverageOf(face->glyph->bitmap);
	}
	return bitmaps;
}

void ofTrueTypeFont::packAtlas(const std::vector<ofPixels>& bitmaps) {
	// Shelf packing into one atlas, each glyph with a border around it.
	const int count = static_cast<int>(glyphs.size());
	// area sums the bordered cells; for example, a 10 by 12 glyph adds 16 * 18 = 288.
	int area = 0;
	int widest = 0;
	for (const Glyph& g : glyphs) {
		area += (g.width + 2 * kBorder) * (g.rows + 2 * kBorder);
		widest = std::max(widest, g.width + 2 * kBorder);
	}
	// The width is the side of a square of that area plus ten percent, but at least the widest
	// cell: area 10000 gives 110.
	int atlasW = std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)) * 1.1)));
	int x = 0, y = 0, shelf = 0;
	std::vector<std::pair<int, int>> origin(count);
	for (int i = 0; i < count; ++i) {
		int w = glyphs[i].width + 2 * kBorder;
		int h = glyphs[i].rows + 2 * kBorder;
		// A cell that would overflow starts a new shelf, placed below the tallest cell of the
		// current shelf.
		if (x + w > atlasW) {
			x = 0;
			y += shelf;
			shelf = 0;
		}
		// Each bitmap sits inside its cell at the border offset, so neighbouring bitmaps are at
		// least six pixels apart.
		origin[i] = {x + kBorder, y + kBorder};
		x += w;
		shelf = std::max(shelf, h);
	}
	// At least one row, so allocate gets a nonzero height even when no glyph has any pixels.
	int atlasH = std::max(1, y + shelf);
	atlas.allocate(atlasW, atlasH, 4);
	// Every texel starts as white with zero alpha, so the color comes from the white RGB and the
	// coverage goes into alpha.
	for (size_t i = 0; i < atlas.size(); i += 4) {
		atlas[i] = atlas[i + 1] = atlas[i + 2] = 255;
		atlas[i + 3] = 0;
	}
	for (int i = 0; i < count; ++i) {
		Glyph& g = glyphs[i];
		const ofPixels& p = bitmaps[i];
		for (int gy = 0; gy < g.rows && p.isAllocated(); ++gy) {
			for (int gx = 0; gx < g.width; ++gx) {
				atlas[((origin[i].second + gy) * atlasW + origin[i].first + gx) * 4 + 3] = p[gy * g.width + gx];
			}
		}
		// Texture coordinates are normalised by atlas size: origin x 3 in a 110-wide atlas gives
		// t1 = 0.027.
		g.t1 = origin[i].first / float(atlasW);
		g.v1 = origin[i].second / float(atlasH);
		g.t2 = (origin[i].first + g.width) / float(atlasW);
		g.v2 = (origin[i].second + g.rows) / float(atlasH);
	}
}

ofTexture& ofTrueTypeFont::atlasTexture() {
	// Uploads only when an atlas exists and the texture is either missing or tagged with a
	// textureGeneration that no longer matches ofGLContextGeneration().
	if (atlas.isAllocated() && (!texture.isAllocated() || textureGeneration != ofGLContextGeneration())) {
		texture.clear();
		texture.allocate(atlas.getWidth(), atlas.getHeight(), GL_RGBA, false);
		texture.loadData(atlas);
		// Linear filtering is used only for anti-aliased fonts larger than 20; small or mono text
		// keeps nearest sampling.
		GLint filter = (bAntiAliased && fontSize > 20) ? GL_LINEAR : GL_NEAREST;
		texture.setTextureMinMagFilter(filter, filter);
		textureGeneration = ofGLContextGeneration();
	}
	return texture;
}

const ofTrueTypeFont::Glyph* ofTrueTypeFont::glyphFor(unsigned char c) const {
	// Codes below 33 give a negative index and codes past the loaded set are out of range; both
	// return null, and callers skip them.
	int index = static_cast<int>(c) - kFirstCharacter;
	if (index < 0 || index >= static_cast<int>(glyphs.size())) {
		return nullptr;
	}
	return &glyphs[index];
}

// With the full set, UTF-8 text is converted so each byte is one glyph code; otherwise bytes pass
// through and codes above 127 find no glyph.
std::string ofTrueTypeFont::toDrawnBytes(const std::string& s) const { return bFullCharacterSet ? utf8ToLatin9(s) : s; }

ofRectangle ofTrueTypeFont::getStringBoundingBox(const std::string& s, float x, float y) const {
	if (s.empty() || !bLoaded) {
		return ofRectangle(0, 0, 0, 0);
	}
	float penX = x;
	float penY = y;
	bool any = false;
	float minX = 0, minY = 0, maxX = 0, maxY = 0;
	// Space width is the advance of 'p' times the letter and space factors; a font without 'p'
	// gets zero-width spaces.
	const Glyph* p = glyphFor('p');
	for (unsigned char c : s) {
		if (c == '\n') {
			penX = x;
			penY += lineHeight;
		} else if (c == ' ') {
			penX += (p ? p->advance : 0) * letterSpacing * spaceSize;
		} else if (const Glyph* g = glyphFor(c)) {
			// Ink box of one glyph with y growing downward: baseline 100 and top 9 give y1 = 91.
			float x1 = penX + g->left;
			float x2 = x1 + static_cast<int>(g->width * letterSpacing);
			float y1 = penY - g->top;
			float y2 = y1 + g->rows;
			// The first inked glyph seeds the bounds, so leading spaces do not stretch the box
			// back to x.
			if (!any) {
				minX = x1;
				maxX = x2;
				minY = y1;
				maxY = y2;
				any = true;
			} else {
				minX = std::min(minX, x1);
				maxX = std::max(maxX, x2);
				minY = std::min(minY, y1);
				maxY = std::max(maxY, y2);
			}
			penX += g->advance * letterSpacing;
		}
	}
	if (!any) {
		// Text with no ink (only spaces) reports this, as it always did.
		return ofRectangle(-1, -1, 0, 0);
	}
	return ofRectangle(minX, minY, maxX - minX, maxY - minY);
}

float ofTrueTypeFont::stringWidth(const std::string& s) const { return getStringBoundingBox(s, 0, 0).width; }

float ofTrueTypeFont::stringHeight(const std::string& s) const { return getStringBoundingBox(s, 0, 0).height; }

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) {
	if (!bLoaded) {
		ofLogError("ofTrueTypeFont") << "drawString(): font not allocated";
		return;
	}
	// Nothing is drawn if no atlas texture could be made.
	ofTexture& tex = atlasTexture();
	if (!tex.isAllocated()) {
		return;
	}
	// Inside a camera the glyph offsets are mirrored so text stays upright and lines go down.
	float dir = ofIsVFlipped() ? 1.0f : -1.0f;
	// Two triangles per glyph, six vertices as x,y pairs: 12 floats in verts and 12 in coords.
	std::vector<float> verts, coords;
	float penX = x;
	float penY = y;
	const Glyph* p = glyphFor('p');
	for (unsigned char c : toDrawnBytes(text)) {
		if (c == '\n') {
			penX = x;
			// With dir 1 each newline adds lineHeight to y; with -1 it subtracts, so lines still
			// run down the screen.
			penY += dir * lineHeight;
		} else if (c == ' ') {
			penX += (p ? p->advance : 0) * letterSpacing * spaceSize;
		} else if (const Glyph* g = glyphFor(c)) {
			// Glyphs with no bitmap add no quad but still advance the pen.
			if (g->width > 0 && g->rows > 0) {
				float x1 = penX + g->left;
				float x2 = x1 + g->width;
				// y1 is the top edge: with dir 1 it is baseline minus top (100 - 9 = 91), and y2
				// adds rows in the same direction.
				float y1 = penY - dir * g->top;
				float y2 = y1 + dir * g->rows;
				const float v[] = {x1, y1, x2, y1, x2, y2, x1, y1, x2, y2, x1, y2};
				const float t[] = {g->t1, g->v1, g->t2, g->v1, g->t2, g->v2, g->t1, g->v1, g->t2, g->v2, g->t1, g->v2};
				verts.insert(verts.end(), v, v + 12);
				coords.insert(coords.end(), t, t + 12);
			}
			penX += g->advance * letterSpacing;
		}
	}
	if (verts.empty()) {
		return;
	}
	// The caller's blend state is saved and restored around the draw, so alpha blending for text
	// leaves later drawing unchanged.
	GLboolean blend = glIsEnabled(GL_BLEND);
	GLint src = 0, dst = 0;
	glGetIntegerv(GL_BLEND_SRC, &src);
	glGetIntegerv(GL_BLEND_DST, &dst);
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	ofDrawTexturedTriangles(tex, verts, coords);
	glBlendFunc(src, dst);
	if (!blend) glDisable(GL_BLEND);
}

ofPath ofTrueTypeFont::getCharacterAsPoints(int character, bool vflip) {
	if (!bMakeContours) {
		ofLogError("ofTrueTypeFont")
		        << "getCharacterAsPoints(): contours not created, call loadFont with makeContours set to true";
		return ofPath();
	}
	// Values outside 0..255 are rejected before the cast to unsigned char would wrap them onto
	// another code.
	const Glyph* g = (character >= 0 && character < 256) ? glyphFor(static_cast<unsigned char>(character)) : nullptr;
	if (!g) {
		ofLogError("ofTrueTypeFont") << "getCharacterAsPoints(): character " << character << " not loaded";
		return ofPath();
	}
	// Returned by value, so the caller can modify the path without touching the stored outline.
	return vflip ? g->outlineDown : g->outlineUp;
}

ofPath ofTrueTypeFont::getCharacterAsPoints(int character) { return getCharacterAsPoints(character, ofIsVFlipped()); }

std::vector<ofPath> ofTrueTypeFont::getStringAsPoints(const std::string& text, bool vflip) {
	std::vector<ofPath> shapes;
	if (!bMakeContours) {
		ofLogError("ofTrueTypeFont")
		        << "getStringAsPoints(): contours not created, call loadFont with makeContours set to true";
		return shapes;
	}
	float penX = 0;
	float penY = 0;
	const Glyph* p = glyphFor('p');
	for (unsigned char c : toDrawnBytes(text)) {
		if (c == '\n') {
			penX = 0;
			// Lines stack upward here, unlike drawString.
			penY += vflip ? -lineHeight : lineHeight;
		} else if (c == ' ') {
			penX += (p ? p->advance : 0) * letterSpacing * spaceSize;
		} else if (const Glyph* g = glyphFor(c)) {
			// Each shape is a copy moved to the pen position; penY starts at 0, so the caller
			// positions the baseline.
			ofPath shape = vflip ? g->outlineDown : g->outlineUp;
			shape.translate(ofPoint(penX, penY));
			shapes.push_back(shape);
			penX += g->advance * letterSpacing;
		}
	}
	return shapes;
}

std::vector<ofPath> ofTrueTypeFont::getStringAsPoints(const std::string& text) {
	return getStringAsPoints(text, ofIsVFlipped());
}

void ofTrueTypeFont::drawStringAsShapes(const std::string& text, float x, float y) {
	if (!bLoaded) {
		ofLogError("ofTrueTypeFont") << "drawStringAsShapes(): font not allocated";
		return;
	}
	// Outlines are laid out from the origin, and each path is drawn offset by (x, y).
	std::vector<ofPath> shapes = getStringAsPoints(text, ofIsVFlipped());
	// Shapes ignore their own color and follow the global fill flag.
	bool fill = ofGetFill() == OF_FILLED;
	for (ofPath& shape : shapes) {
		shape.setUseShapeColor(false);
		shape.setFilled(fill);
		// Outlined text strokes at the style's line width; filled text gets width 0.
		shape.setStrokeWidth(fill ? 0 : ofGetStyle().lineWidth);
		shape.draw(x, y);
	}
}
