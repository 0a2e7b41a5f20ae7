/*
 * Manages a GL texture's storage, uploads, screen grabs, readback and fixed-function drawing, with
 * module-wide switches for rectangle targets and normalized coordinates. allocate() fills texData,
 * which every other method reads: the load methods reallocate when needed and then set the picture
 * size and drawable fraction, and drawSubsection() turns pixel rectangles into texture coordinates
 * and draws between bind() and unbind(). These two must be paired, since only the next unbind()
 * pops a pushed texture matrix.
 */
#include "ofTexture.h"

#include <algorithm>

#include "ofGLFrameProfile.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofLog.h"

namespace {

bool usingArbTex = true;
bool usingNormalizedTexCoords = false;

// Pixel type for the null-data allocation: packed 24/8 for depth-stencil, float for depth and
// float formats, unsigned bytes for everything else.
GLenum uploadTypeFor(GLint internalFormat) {
	switch (internalFormat) {
		case GL_DEPTH_STENCIL:
		case GL_DEPTH24_STENCIL8:
			return GL_UNSIGNED_INT_24_8;
		case GL_DEPTH_COMPONENT:
		case GL_DEPTH_COMPONENT16:
		case GL_DEPTH_COMPONENT24:
		case GL_DEPTH_COMPONENT32:
		case GL_RGBA32F_ARB:
		case GL_RGB32F_ARB:
		case GL_RGBA16F_ARB:
		case GL_RGB16F_ARB:
		case GL_LUMINANCE32F_ARB:
			return GL_FLOAT;
		default:
			return GL_UNSIGNED_BYTE;
	}
}

// Any channel count other than 1, 2 or 3, including 0, gives RGBA.
GLenum formatFromChannels(int channels) {
	switch (channels) {
		case 1:
			return GL_LUMINANCE;
		case 2:
			return GL_LUMINANCE_ALPHA;
		case 3:
			return GL_RGB;
		default:
			return GL_RGBA;
	}
}

} // namespace

void ofEnableArbTex() { usingArbTex = true; }
void ofDisableArbTex() { usingArbTex = false; }
bool ofGetUsingArbTex() { return usingArbTex; }
void ofEnableNormalizedTexCoords() { usingNormalizedTexCoords = true; }
void ofDisableNormalizedTexCoords() { usingNormalizedTexCoords = false; }
bool ofGetUsingNormalizedTexCoords() { return usingNormalizedTexCoords; }

// The global rectangle switch is read now, so changing it later does not affect a texture already
// allocated.
void ofTexture::allocate(int w, int h, int glInternalFormat) { allocate(w, h, glInternalFormat, ofGetUsingArbTex()); }

void ofTexture::allocate(int w, int h, int glInternalFormat, bool useArb) {
	if (w <= 0 || h <= 0) {
		ofLogError("ofTexture") << "allocate(): width and height must be positive, got " << w << "x" << h;
		return;
	}
	if (!ofGLIsContextAvailable()) {
		ofLogError("ofTexture") << "allocate(): no GL context";
		return;
	}
	// Rectangle textures are addressed in pixels, so full-texture coordinates equal the size, e.g.
	// 640x480 gives tex_t 640 and tex_u 480; 2D textures span 0..1.
	texData.textureTarget = useArb ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D;
	texData.glTypeInternal = glInternalFormat;
	texData.tex_w = static_cast<float>(w);
	texData.tex_h = static_cast<float>(h);
	texData.width = static_cast<float>(w);
	texData.height = static_cast<float>(h);
	texData.tex_t = useArb ? static_cast<float>(w) : 1.0f;
	texData.tex_u = useArb ? static_cast<float>(h) : 1.0f;
	texData.bFlipTexture = false;
	texData.minFilter = GL_LINEAR;
	texData.magFilter = GL_LINEAR;
	texData.wrapModeHorizontal = GL_CLAMP_TO_EDGE;
	texData.wrapModeVertical = GL_CLAMP_TO_EDGE;

	// Replacing the shared name drops this object's hold on the previous GL texture; copies still
	// sharing it keep it.
	name = ofGLName::make(ofGLName::Texture);
	texData.textureID = name->get();
	GLenum target = texData.textureTarget;
	glBindTexture(target, texData.textureID);
	glTexImage2D(target, 0, glInternalFormat, w, h, 0, ofGetGLFormatFromInternal(glInternalFormat),
	             uploadTypeFor(glInternalFormat), nullptr);
	glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	// Modulate multiplies texels by the current colour, which lets the drawing colour tint the
	// texture.
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
	glBindTexture(target, 0);
	// Set only at the end, so the early returns leave the flag as it was and callers test it
	// afterwards.
	texData.bAllocated = true;
}

void ofTexture::allocate(const ofPixels& pix) { allocate(pix, ofGetUsingArbTex()); }

void ofTexture::allocate(const ofPixels& pix, bool useArb) {
	allocate(pix.getWidth(), pix.getHeight(), ofGetGLInternalFormatFromChannels(pix.getNumChannels()), useArb);
}

void ofTexture::clear() {
	name.reset();
	texData = ofTextureData();
}

void ofTexture::loadData(const unsigned char* data, int w, int h, int glFormat) {
	if (w <= 0 || h <= 0 || !data) {
		return;
	}
	// Larger data than the allocation reallocates, with the data's format.
	if (!texData.bAllocated || w > texData.tex_w || h > texData.tex_h) {
		// Reallocation reads the global rectangle switch, so the target can differ from the one
		// used before.
		allocate(w, h, glFormat);
		if (!texData.bAllocated) return;
	}
	texData.width = static_cast<float>(w);
	texData.height = static_cast<float>(h);
	bool arb = texData.textureTarget == GL_TEXTURE_RECTANGLE_ARB;
	// For 2D textures the drawable fraction is picture over allocation, e.g. 200x100 in 256x256
	// gives 0.78125 and 0.390625.
	texData.tex_t = arb ? w : w / texData.tex_w;
	texData.tex_u = arb ? h : h / texData.tex_h;
	texData.bFlipTexture = false;

	int channels = ofGetNumChannelsFromGLFormat(glFormat);
	// Rows of w * channels bytes need not be multiples of four, e.g. 101 RGB pixels make 303-byte
	// rows, so unpack alignment follows the stride and returns to GL's default of 4 afterwards.
	glPixelStorei(GL_UNPACK_ALIGNMENT, ofGetAlignmentForStride(w * channels));
	glBindTexture(texData.textureTarget, texData.textureID);
	glTexSubImage2D(texData.textureTarget, 0, 0, 0, w, h, glFormat, GL_UNSIGNED_BYTE, data);
	glBindTexture(texData.textureTarget, 0);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void ofTexture::loadData(const ofPixels& pix) {
	if (!pix.isAllocated()) {
		return;
	}
	// Allocating from the pixels first uses the channel-based internal format; the call below
	// would otherwise use the upload format as internal format.
	if (!texData.bAllocated) {
		allocate(pix);
	}
	loadData(pix.getPixels(), pix.getWidth(), pix.getHeight(), formatFromChannels(pix.getNumChannels()));
}

void ofTexture::loadScreenData(int x, int y, int w, int h) {
	if (w <= 0 || h <= 0) {
		return;
	}
	ofGLRenderer& r = ofGetGLRenderer();
	// Converts a top-left y to GL's bottom-left origin, e.g. surface height 600, y 100, h 200
	// gives 300.
	if (r.needsFlip()) {
		y = r.getSurfaceHeight() - y - h;
	}
	// Any size change reallocates, keeping the internal format once one exists, so the allocation
	// then matches the copied rectangle.
	if (!texData.bAllocated || w != texData.tex_w || h != texData.tex_h) {
		allocate(w, h, texData.bAllocated ? texData.glTypeInternal : GL_RGBA);
		if (!texData.bAllocated) return;
	}
	texData.width = static_cast<float>(w);
	texData.height = static_cast<float>(h);
	glBindTexture(texData.textureTarget, texData.textureID);
	glCopyTexSubImage2D(texData.textureTarget, 0, 0, 0, x, y, w, h);
	glBindTexture(texData.textureTarget, 0);
	// Window rows come bottom first; inside an fbo they are already top first.
	texData.bFlipTexture = r.needsFlip();
}

void ofTexture::readToPixels(ofPixels& pixels) const {
	if (!texData.bAllocated) {
		pixels.clear();
		return;
	}
	GLenum format = ofGetGLFormatFromInternal(texData.glTypeInternal);
	// Depth formats are refused since the readback asks for unsigned colour bytes.
	if (format == GL_DEPTH_COMPONENT || format == GL_DEPTH_STENCIL) {
		ofLogError("ofTexture") << "readToPixels(): cannot read a depth texture into pixels";
		pixels.clear();
		return;
	}
	int channels = ofGetNumChannelsFromGLFormat(format);
	// The whole allocation is read and the picture cropped out below when smaller, e.g. 200x100
	// inside 256x256.
	int tw = static_cast<int>(texData.tex_w);
	int th = static_cast<int>(texData.tex_h);
	ofPixels whole;
	whole.allocate(tw, th, channels);
	// Alignment 1 makes GL write rows with no padding between them.
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glBindTexture(texData.textureTarget, texData.textureID);
	glGetTexImage(texData.textureTarget, 0, format, GL_UNSIGNED_BYTE, whole.getPixels());
	glBindTexture(texData.textureTarget, 0);
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	int w = static_cast<int>(texData.width);
	int h = static_cast<int>(texData.height);
	if (w == tw && h == th) {
		pixels = std::move(whole);
	} else {
		whole.cropTo(pixels, 0, 0, w, h);
	}
}

void ofTexture::bind() {
	if (!texData.bAllocated) {
		return;
	}
	glEnable(texData.textureTarget);
	glBindTexture(texData.textureTarget, texData.textureID);
	bool arb = texData.textureTarget == GL_TEXTURE_RECTANGLE_ARB;
	// With normalized coordinates on a rectangle texture the texture matrix is scaled by the pixel
	// size, so s 0.5 on a 640-wide texture samples x 320; a user texture matrix is multiplied on
	// after.
	if ((ofGetUsingNormalizedTexCoords() && arb) || texData.useTextureMatrix) {
		// The caller's matrix mode is saved and restored so only the texture stack changes.
		GLint mode;
		glGetIntegerv(GL_MATRIX_MODE, &mode);
		glMatrixMode(GL_TEXTURE);
		glPushMatrix();
		glLoadIdentity();
		if (ofGetUsingNormalizedTexCoords() && arb) {
			glScalef(texData.tex_t, texData.tex_u, 1.0f);
		}
		if (texData.useTextureMatrix) {
			glMultMatrixf(texData.textureMatrix.getPtr());
		}
		glMatrixMode(mode);
		pushedTextureMatrix = true;
	}
}

void ofTexture::unbind() {
	if (!texData.bAllocated) {
		return;
	}
	if (pushedTextureMatrix) {
		GLint mode;
		glGetIntegerv(GL_MATRIX_MODE, &mode);
		glMatrixMode(GL_TEXTURE);
		glPopMatrix();
		glMatrixMode(mode);
		pushedTextureMatrix = false;
	}
	glBindTexture(texData.textureTarget, 0);
	glDisable(texData.textureTarget);
}

void ofTexture::draw(float x, float y) {
	drawSubsection(x, y, 0, texData.width, texData.height, 0, 0, texData.width, texData.height);
}

void ofTexture::draw(float x, float y, float w, float h) {
	drawSubsection(x, y, 0, w, h, 0, 0, texData.width, texData.height);
}

void ofTexture::draw(float x, float y, float z, float w, float h) {
	drawSubsection(x, y, z, w, h, 0, 0, texData.width, texData.height);
}

void ofTexture::drawSubsection(float x, float y, float w, float h, float sx, float sy) {
	// Source size equals destination size, so texels map 1:1 onto pixels.
	drawSubsection(x, y, 0, w, h, sx, sy, w, h);
}

void ofTexture::drawSubsection(float x, float y, float w, float h, float sx, float sy, float sw, float sh) {
	drawSubsection(x, y, 0, w, h, sx, sy, sw, sh);
}

void ofTexture::drawSubsection(float x, float y, float z, float w, float h, float sx, float sy, float sw, float sh) {
	if (!texData.bAllocated || texData.width <= 0 || texData.height <= 0) {
		return;
	}
	if (ofGetRectMode() == OF_RECTMODE_CENTER) {
		x -= w / 2;
		y -= h / 2;
	}
	// A percentage anchor scales with the drawn size, e.g. 0.5 with w 200 shifts left by 100; a
	// point anchor is in pixels.
	float ax = bAnchorIsPct ? anchor.x * w : anchor.x;
	float ay = bAnchorIsPct ? anchor.y * h : anchor.y;
	float px0 = x - ax;
	float py0 = y - ay;
	float px1 = px0 + w;
	float py1 = py0 + h;
	// Texel row 0 lands at the top of the picture: at y in y-down 2D, at y + h in a y-up world.
	if (texData.bFlipTexture == ofIsVFlipped()) {
		std::swap(py0, py1);
	}
	// Source pixels scale by tex_t / width, e.g. a 2D picture 200 wide with tex_t 0.78125, sx 100
	// and sw 100 gives 0.390625 to 0.78125; rectangle textures keep tex_t equal to the width, so
	// coordinates stay in pixels.
	float tx0 = sx / texData.width * texData.tex_t;
	float tx1 = (sx + sw) / texData.width * texData.tex_t;
	float ty0 = sy / texData.height * texData.tex_u;
	float ty1 = (sy + sh) / texData.height * texData.tex_u;

	// Corners go round the quad in order so the triangle fan covers it with two triangles.
	const float verts[] = {px0, py0, z, px1, py0, z, px1, py1, z, px0, py1, z};
	const float coords[] = {tx0, ty0, tx1, ty0, tx1, ty1, tx0, ty1};
	bind();
	glEnableClientState(GL_VERTEX_ARRAY);
	glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	glTexCoordPointer(2, GL_FLOAT, 0, coords);
	glVertexPointer(3, GL_FLOAT, 0, verts);
	ofGLCountDraw();
	glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	unbind();
}

void ofTexture::setAnchorPercent(float xPct, float yPct) {
	anchor.set(xPct, yPct, 0);
	bAnchorIsPct = true;
}

void ofTexture::setAnchorPoint(float x, float y) {
	anchor.set(x, y, 0);
	bAnchorIsPct = false;
}

void ofTexture::resetAnchor() {
	anchor.set(0, 0, 0);
	bAnchorIsPct = false;
}

// Leaves target 0 bound afterwards, which also unbinds any texture the caller had bound there.
void ofTexture::setParameters(GLenum pname1, GLint value1, GLenum pname2, GLint value2) {
	glBindTexture(texData.textureTarget, texData.textureID);
	glTexParameteri(texData.textureTarget, pname1, value1);
	glTexParameteri(texData.textureTarget, pname2, value2);
	glBindTexture(texData.textureTarget, 0);
}

void ofTexture::setTextureWrap(GLint wrapS, GLint wrapT) {
	// Without allocation there is no GL texture, and the stored modes stay unchanged too.
	if (!texData.bAllocated) return;
	setParameters(GL_TEXTURE_WRAP_S, wrapS, GL_TEXTURE_WRAP_T, wrapT);
	texData.wrapModeHorizontal = wrapS;
	texData.wrapModeVertical = wrapT;
}

void ofTexture::setTextureMinMagFilter(GLint minFilter, GLint magFilter) {
	if (!texData.bAllocated) return;
	setParameters(GL_TEXTURE_MIN_FILTER, minFilter, GL_TEXTURE_MAG_FILTER, magFilter);
	texData.minFilter = minFilter;
	texData.magFilter = magFilter;
}

ofPoint ofTexture::getCoordFromPoint(float xPos, float yPos) const {
	if (!texData.bAllocated || texData.width <= 0 || texData.height <= 0) return ofPoint();
	// E.g. a 2D picture 200 wide with tex_t 0.78125 maps x 100 to 0.390625.
	return ofPoint(xPos / texData.width * texData.tex_t, yPos / texData.height * texData.tex_u);
}

ofPoint ofTexture::getCoordFromPercent(float xPct, float yPct) const {
	// An unallocated texture has tex_t and tex_u of 0 and so gives (0, 0).
	return ofPoint(xPct * texData.tex_t, yPct * texData.tex_u);
}

void ofDrawTexturedTriangles(ofTexture& texture, const std::vector<float>& xy, const std::vector<float>& st) {
	// Both arrays hold two floats per vertex and must be the same length.
	if (xy.empty() || st.size() != xy.size() || !texture.isAllocated()) {
		return;
	}
	texture.bind();
	glEnableClientState(GL_VERTEX_ARRAY);
	glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	glVertexPointer(2, GL_FLOAT, 0, xy.data());
	glTexCoordPointer(2, GL_FLOAT, 0, st.data());
	ofGLCountDraw();
	// The vertex count is xy.size() / 2, so 12 floats draw 6 vertices, which GL_TRIANGLES groups
	// into 2 triangles.
	glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(xy.size() / 2));
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	texture.unbind();
}
