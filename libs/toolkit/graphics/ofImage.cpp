/*
 * Loads and saves PNG files for pixels, textures and ofImage, and grabs the framebuffer into
 * pixels. Loading runs readPng, which calls readPngInfo for the header and transforms, then
 * sizeRefusal for the size cap, then readPngRows to decode straight into a tight ofPixels buffer.
 * libpng's longjmp errors are caught inside the two read helpers. Saving checks the extension,
 * creates any missing parent directories and writes through libpng's simplified writer. ofImage
 * treats its pixels as the master copy: after each change, afterPixelsChanged refreshes the public
 * size fields and update re-uploads the texture, which waits until a GL context exists.
 */
#include "ofImage.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace {

// Returns the extension with its dot, lowercased, so ".PNG" and ".png" compare equal; a path
// without an extension gives an empty string.
std::string lowerExtension(const std::string& path) {
	std::string ext = std::filesystem::path(path).extension().string();
	for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	return ext;
}

// libpng reports errors by longjmp, so the calls that may fail live in functions holding
// only plain values; the buffers are owned outside them.
bool readPngInfo(png_structp png, png_infop info, FILE* fp, png_uint_32* width, png_uint_32* height, int* channels) {
	// Control comes back here when libpng fails anywhere below; returning false passes the failure
	// to readPng, which still destroys the structs.
	if (setjmp(png_jmpbuf(png))) {
		return false;
	}
	png_init_io(png, fp);
	// The caller has already read the 8 signature bytes, so libpng is told not to expect them
	// again.
	png_set_sig_bytes(png, 8);
	png_read_info(png, info);
	*width = png_get_image_width(png, info);
	*height = png_get_image_height(png, info);
	int colorType = png_get_color_type(png, info);
	bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
	png_set_expand(png); // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
	png_set_strip_16(png);
	// Grey means the colour bit is clear. Alpha also counts a tRNS chunk, because png_set_expand
	// turns that chunk into an alpha channel.
	bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
	bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;
	// Grey with alpha is widened to RGBA, so the decoded channel count is 1, 3 or 4 and never 2.
	if (grey && alpha) {
		png_set_gray_to_rgb(png);
	}
	// Lets png_read_image de-interlace interlaced images by running the passes itself.
	png_set_interlace_handling(png);
	png_read_update_info(png, info);
	*channels = png_get_channels(png, info);
	// The decoded rows must be exactly width × channels bytes, the tight row layout ofPixels uses,
	// so that row pointers can go straight into its buffer.
	return png_get_rowbytes(png, info) == *width * static_cast<png_uint_32>(*channels);
}

bool readPngRows(png_structp png, png_bytep* rows) {
	if (setjmp(png_jmpbuf(png))) {
		return false;
	}
	png_read_image(png, rows);
	png_read_end(png, nullptr);
	return true;
}

// A header claims any size up to 2^31 a side, in a file of a few bytes: the pixels are allocated
// only for sizes a texture can take, within a memory bound.
constexpr png_uint_32 kMaxSideWithoutContext = 16384; // what current GL drivers take
constexpr std::uint64_t kMaxImageBytes = std::uint64_t(256) << 20;

// Returns the side limit: the GL maximum texture size capped at 16384, or 16384 alone before any
// context exists. A driver reporting 8192 gives 8192; one reporting 32768 gives 16384.
png_uint_32 maxImageSide() {
	static GLint glMax = 0; // asked once a context exists; the same for the whole run
	// Queries only while glMax is still unset and a context exists, so later calls reuse the first
	// answer.
	if (glMax <= 0 && ofGLIsContextAvailable()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMax);
	return glMax > 0 ? std::min(static_cast<png_uint_32>(glMax), kMaxSideWithoutContext) : kMaxSideWithoutContext;
}

// Why an image of that size is refused; empty when it is not.
std::string sizeRefusal(png_uint_32 width, png_uint_32 height, int channels) {
	const std::string claimed = std::to_string(width) + " x " + std::to_string(height);
	const png_uint_32 side = maxImageSide();
	if (width > side || height > side) {
		return "its header claims " + claimed + " pixels, more than the largest texture (" + std::to_string(side) +
		       " a side)";
	}
	// Uses 64-bit products so the multiplication can't wrap. For example, 8000 × 8000 × 4 =
	// 256,000,000 bytes passes the 268,435,456-byte bound, while 10000 × 10000 × 4 is refused even
	// though both sides pass the side check.
	if (std::uint64_t(width) * height * std::uint64_t(std::max(channels, 1)) > kMaxImageBytes) {
		return "its header claims " + claimed + " pixels, more than " + std::to_string(kMaxImageBytes >> 20) + " MiB";
	}
	return "";
}

// Greyscale without alpha stays one channel; everything else becomes RGB or RGBA, 8 bits a
// channel. Sample values are taken as stored (no gamma conversion); 16-bit samples keep their high byte.
// why says what was wrong when the header could be read but the image is refused.
bool readPng(ofPixels& pixels, const std::string& file, std::string& why) {
	// A missing file, a bad signature or a libpng error returns false and leaves why untouched;
	// only a refused size fills it in.
	FILE* fp = std::fopen(file.c_str(), "rb");
	if (!fp) {
		return false;
	}
	unsigned char signature[8] = {};
	if (std::fread(signature, 1, 8, fp) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
		std::fclose(fp);
		return false;
	}
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	bool ok = info != nullptr;
	png_uint_32 width = 0, height = 0;
	int channels = 0;
	// ok short-circuits, so each later step runs only if all earlier ones succeeded, and the
	// struct cleanup below is reached on every path.
	ok = ok && readPngInfo(png, info, fp, &width, &height, &channels);
	if (ok) {
		why = sizeRefusal(width, height, channels);
		ok = why.empty();
	}
	// Decodes into a local buffer, so the caller's pixels are replaced only on success and keep
	// their old contents on any failure.
	ofPixels out;
	if (ok) {
		out.allocate(static_cast<int>(width), static_cast<int>(height), channels);
		ok = out.isAllocated();
	}
	if (ok) {
		// Builds one row pointer per image row, each offset y × width × channels into out's
		// buffer; the size_t cast keeps the offset out of int arithmetic.
		std::vector<png_bytep> rows(height);
		for (png_uint_32 y = 0; y < height; ++y) {
			rows[y] = out.getPixels() + static_cast<size_t>(y) * width * channels;
		}
		ok = readPngRows(png, rows.data());
	}
	// Runs on success and failure alike; info is passed only when it was created.
	png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
	std::fclose(fp);
	if (ok) {
		pixels = std::move(out);
	}
	return ok;
}

// Appends ": " and the reason only when why is non-empty.
void logLoadFailure(const std::string& path, const std::string& why) {
	ofLogError("ofImage") << "loadImage(): couldn't load image from \"" << path << "\"" << (why.empty() ? "" : ": ")
	                      << why;
}

// The channel count picks the format: 1 is grey, 2 is grey with alpha, 3 is RGB and any other
// count is RGBA. A row stride of 0 tells libpng the rows are tightly packed.
bool writePng(const ofPixels& pixels, const std::string& file) {
	png_image image;
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = static_cast<png_uint_32>(pixels.getWidth());
	image.height = static_cast<png_uint_32>(pixels.getHeight());
	switch (pixels.getNumChannels()) {
		case 1:
			image.format = PNG_FORMAT_GRAY;
			break;
		case 2:
			image.format = PNG_FORMAT_GA;
			break;
		case 3:
			image.format = PNG_FORMAT_RGB;
			break;
		default:
			image.format = PNG_FORMAT_RGBA;
			break;
	}
	return png_image_write_to_file(&image, file.c_str(), 0, pixels.getPixels(), 0, nullptr) != 0;
}

// Numbers the files written by ofSaveFrame, starting at 0 and rising by one per call for the whole
// run.
int saveFrameCounter = 0;

// Reads w × h RGB pixels from the framebuffer, with (x, y) as the top-left corner in the caller's
// coordinates; a non-positive size clears pixels instead.
void grabToPixels(ofPixels& pixels, int x, int y, int w, int h) {
	ofGLRenderer& r = ofGetGLRenderer();
	if (w <= 0 || h <= 0) {
		pixels.clear();
		return;
	}
	// When the renderer flips, y measured from the top is turned into GL's y of the region's
	// bottom edge. For example, on a 100-high surface, y 10 with h 20 reads from GL row 70.
	if (r.needsFlip()) {
		y = r.getSurfaceHeight() - y - h;
	}
	pixels.allocate(w, h, OF_IMAGE_COLOR);
	// Rows of w × 3 bytes need not be a multiple of 4, so alignment 1 stops GL from padding them
	// past the buffer; 4, GL's default, is restored afterwards.
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.getPixels());
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	// Window rows come bottom first; fbo rows are already top first.
	if (!r.isRenderingIntoFbo()) {
		pixels.mirror(true, false);
	}
}

} // namespace

bool ofLoadImage(ofPixels& pixels, const std::string& path) {
	std::string file = ofToDataPath(path);
	std::string why;
	// On failure, pixels keep their previous contents.
	if (!readPng(pixels, file, why)) {
		logLoadFailure(path, why);
		return false;
	}
	return true;
}

bool ofLoadImage(ofTexture& texture, const std::string& path) {
	ofPixels pixels;
	if (!ofLoadImage(pixels, path)) {
		return false;
	}
	// Allocates the texture to the pixels' size and format before uploading the data.
	texture.allocate(pixels);
	texture.loadData(pixels);
	return true;
}

bool ofSaveImage(const ofPixels& pixels, const std::string& path, ofImageQualityType quality) {
	if (!pixels.isAllocated()) {
		ofLogError("ofImage") << "saveImage(): couldn't save \"" << path << "\", pixels are not allocated";
		return false;
	}
	std::string file = ofToDataPath(path);
	std::string ext = lowerExtension(file);
	if (ext != ".png") {
		ofLogError("ofImage") << "saveImage(): couldn't save \"" << path << "\", only png files are supported";
		return false;
	}
	// Any quality other than best only logs a warning; the PNG written is the same.
	if (quality != OF_IMAGE_QUALITY_BEST) {
		ofLogWarning("ofImage") << "saveImage(): ignoring quality for \"" << path << "\", png is lossless";
	}
	std::error_code ec;
	std::filesystem::path parent = std::filesystem::path(file).parent_path();
	if (!parent.empty()) {
		// Errors land in ec and are ignored; a directory that can't be made shows up as a failed
		// write below.
		std::filesystem::create_directories(parent, ec);
	}
	if (!writePng(pixels, file)) {
		ofLogError("ofImage") << "saveImage(): couldn't save image to \"" << path << "\"";
		return false;
	}
	return true;
}

void ofSaveScreen(const std::string& path) {
	ofGLRenderer& r = ofGetGLRenderer();
	ofImage img;
	// Grabs the whole window from its top-left corner.
	img.grabScreen(0, 0, r.getWindowWidth(), r.getWindowHeight());
	img.saveImage(path);
}

void ofSaveViewport(const std::string& path) {
	ofRectangle vp = ofGetCurrentViewport();
	ofImage img;
	img.grabScreen(static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.width),
	               static_cast<int>(vp.height));
	img.saveImage(path);
}

void ofSaveFrame(bool useViewport) {
	// Each call takes the next number, giving 0.png, 1.png and so on, which ofSaveImage resolves
	// through ofToDataPath.
	std::string name = ofToString(saveFrameCounter++) + ".png";
	if (useViewport) {
		ofSaveViewport(name);
	} else {
		ofSaveScreen(name);
	}
}

bool ofImage::loadImage(const std::string& path) {
	ofPixels loaded;
	std::string why;
	if (!readPng(loaded, ofToDataPath(path), why)) {
		logLoadFailure(path, why);
		// Unlike ofLoadImage for pixels, a failed load leaves this image empty, texture included.
		clear();
		return false;
	}
	pixels = std::move(loaded);
	afterPixelsChanged();
	return true;
}

void ofImage::saveImage(const std::string& path, ofImageQualityType quality) const {
	ofSaveImage(pixels, path, quality);
}

void ofImage::allocate(int w, int h, ofImageType t) {
	pixels.allocate(w, h, t);
	afterPixelsChanged();
}

void ofImage::clear() {
	pixels.clear();
	tex.clear();
	width = height = bpp = 0;
	type = OF_IMAGE_UNDEFINED;
}

void ofImage::setFromPixels(const unsigned char* data, int w, int h, ofImageType t, bool isOrderRGB) {
	pixels.setFromPixels(data, w, h, t);
	// For BGR input, swapRgb exchanges channels 0 and 2 of each pixel.
	if (!isOrderRGB) {
		pixels.swapRgb();
	}
	afterPixelsChanged();
}

void ofImage::setFromPixels(const ofPixels& pix) {
	pixels = pix;
	afterPixelsChanged();
}

void ofImage::setUseTexture(bool use) {
	useTexture = use;
	// Turning the texture back on uploads nothing until update or draw runs.
	if (!use) {
		tex.clear();
	}
}

// Every ofImage method that changes pixels ends here, which keeps width, height, bpp and type
// equal to the pixels' and the texture in step with them.
void ofImage::afterPixelsChanged() {
	width = pixels.getWidth();
	height = pixels.getHeight();
	bpp = pixels.getBitsPerPixel();
	type = pixels.getImageType();
	update();
}

void ofImage::update() {
	// Without a context nothing is uploaded; draw tries again once the texture is still
	// unallocated.
	if (!useTexture || !pixels.isAllocated() || !ofGLIsContextAvailable()) {
		return;
	}
	const ofTextureData& d = tex.getTextureData();
	GLint wantFormat = ofGetGLInternalFormatFromChannels(pixels.getNumChannels());
	// Reallocates only when the size or internal format no longer match; otherwise the existing
	// texture just receives the new data.
	if (!tex.isAllocated() || d.tex_w != pixels.getWidth() || d.tex_h != pixels.getHeight() ||
	    d.glTypeInternal != wantFormat) {
		tex.allocate(pixels);
	}
	tex.loadData(pixels);
}

void ofImage::setImageType(ofImageType t) {
	pixels.setImageType(t);
	afterPixelsChanged();
}

void ofImage::resize(int w, int h) {
	pixels.resize(w, h);
	afterPixelsChanged();
}

void ofImage::crop(int x, int y, int w, int h) {
	pixels.crop(x, y, w, h);
	afterPixelsChanged();
}

void ofImage::mirror(bool vertical, bool horizontal) {
	pixels.mirror(vertical, horizontal);
	afterPixelsChanged();
}

void ofImage::grabScreen(int x, int y, int w, int h) {
	grabToPixels(pixels, x, y, w, h);
	afterPixelsChanged();
}

// Draws at the image's own size.
void ofImage::draw(float x, float y) { draw(x, y, 0, static_cast<float>(width), static_cast<float>(height)); }

void ofImage::draw(float x, float y, float w, float h) { draw(x, y, 0, w, h); }

void ofImage::draw(float x, float y, float z, float w, float h) {
	// An image loaded before the context existed gets its texture now.
	if (useTexture && !tex.isAllocated()) {
		update();
	}
	// With the texture turned off, nothing is drawn.
	if (useTexture) {
		tex.draw(x, y, z, w, h);
	}
}

void ofImage::setAnchorPercent(float xPct, float yPct) { tex.setAnchorPercent(xPct, yPct); }
void ofImage::setAnchorPoint(float x, float y) { tex.setAnchorPoint(x, y); }
void ofImage::resetAnchor() { tex.resetAnchor(); }
