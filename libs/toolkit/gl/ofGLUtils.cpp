/*
 * Converts between the toolkit's enums and GL's, and derives internal formats, upload formats,
 * channel counts and row alignment. An unknown input falls back to fill, triangles, RGBA8, RGBA or
 * 4 channels.
 */
#include "ofGLUtils.h"

GLenum ofGetGLPolyMode(ofPolyRenderMode mode) {
	switch (mode) {
		case OF_MESH_POINTS:
			return GL_POINT;
		case OF_MESH_WIREFRAME:
			return GL_LINE;
		case OF_MESH_FILL:
			return GL_FILL;
	}
	// Reached only for a value outside the enum's listed cases.
	return GL_FILL;
}

ofPolyRenderMode ofGetOFPolyMode(GLenum mode) {
	switch (mode) {
		case GL_POINT:
			return OF_MESH_POINTS;
		case GL_LINE:
			return OF_MESH_WIREFRAME;
		default:
			return OF_MESH_FILL;
	}
}

GLenum ofGetGLPrimitiveMode(ofPrimitiveMode mode) {
	switch (mode) {
		case OF_PRIMITIVE_TRIANGLES:
			return GL_TRIANGLES;
		case OF_PRIMITIVE_TRIANGLE_STRIP:
			return GL_TRIANGLE_STRIP;
		case OF_PRIMITIVE_TRIANGLE_FAN:
			return GL_TRIANGLE_FAN;
		case OF_PRIMITIVE_LINES:
			return GL_LINES;
		case OF_PRIMITIVE_LINE_STRIP:
			return GL_LINE_STRIP;
		case OF_PRIMITIVE_LINE_LOOP:
			return GL_LINE_LOOP;
		case OF_PRIMITIVE_POINTS:
			return GL_POINTS;
		default:
			return GL_TRIANGLES;
	}
}

ofPrimitiveMode ofGetOFPrimitiveMode(GLenum mode) {
	switch (mode) {
		case GL_TRIANGLE_STRIP:
			return OF_PRIMITIVE_TRIANGLE_STRIP;
		case GL_TRIANGLE_FAN:
			return OF_PRIMITIVE_TRIANGLE_FAN;
		case GL_LINES:
			return OF_PRIMITIVE_LINES;
		case GL_LINE_STRIP:
			return OF_PRIMITIVE_LINE_STRIP;
		case GL_LINE_LOOP:
			return OF_PRIMITIVE_LINE_LOOP;
		case GL_POINTS:
			return OF_PRIMITIVE_POINTS;
		default:
			return OF_PRIMITIVE_TRIANGLES;
	}
}

GLint ofGetGLInternalFormatFromChannels(int channels) {
	switch (channels) {
		case 1:
			return GL_LUMINANCE8;
		case 2:
			return GL_LUMINANCE8_ALPHA8;
		case 3:
			return GL_RGB8;
		default:
			// Any count other than 1 to 3, including 0, gives RGBA8.
			return GL_RGBA8;
	}
}

GLenum ofGetGLFormatFromInternal(GLint glInternalFormat) {
	// Each sized or unsized format maps to its base format. Formats that are not listed, such as
	// GL_RGBA8 or a float RGBA, give GL_RGBA.
	switch (glInternalFormat) {
		case GL_RGB:
		case GL_RGB8:
		case GL_RGB16:
		case GL_RGB32F_ARB:
			return GL_RGB;
		case GL_LUMINANCE:
		case GL_LUMINANCE8:
		case GL_LUMINANCE16:
		case GL_LUMINANCE32F_ARB:
			return GL_LUMINANCE;
		case GL_LUMINANCE_ALPHA:
		case GL_LUMINANCE8_ALPHA8:
		case GL_LUMINANCE16_ALPHA16:
			return GL_LUMINANCE_ALPHA;
		case GL_ALPHA:
		case GL_ALPHA8:
			return GL_ALPHA;
		case GL_DEPTH_COMPONENT:
		case GL_DEPTH_COMPONENT16:
		case GL_DEPTH_COMPONENT24:
		case GL_DEPTH_COMPONENT32:
			return GL_DEPTH_COMPONENT;
		case GL_DEPTH_STENCIL:
		case GL_DEPTH24_STENCIL8:
			return GL_DEPTH_STENCIL;
		default:
			return GL_RGBA;
	}
}

int ofGetNumChannelsFromGLFormat(GLenum glFormat) {
	switch (glFormat) {
		case GL_RGB:
		case GL_BGR:
			// GL_BGR counts as 3 and GL_RED as 1; GL_BGRA and any unlisted format count as 4.
			return 3;
		case GL_LUMINANCE:
		case GL_ALPHA:
		case GL_DEPTH_COMPONENT:
		case GL_RED:
			return 1;
		case GL_LUMINANCE_ALPHA:
			return 2;
		default:
			return 4;
	}
}

int ofGetAlignmentForStride(int strideBytes) {
	// Gives a value GL's pack and unpack alignment accept. Example: 30 RGB pixels make a 90-byte
	// stride, so 2; 3 RGBA pixels make 12 bytes, so 4. A stride of 0 gives 8.
	if (strideBytes % 8 == 0) return 8;
	if (strideBytes % 4 == 0) return 4;
	if (strideBytes % 2 == 0) return 2;
	return 1;
}
