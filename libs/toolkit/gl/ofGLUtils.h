#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include "ofConstants.h"

// Conversions between the toolkit's enums and GL's, and pixel-format helpers.
GLenum ofGetGLPolyMode(ofPolyRenderMode mode);
ofPolyRenderMode ofGetOFPolyMode(GLenum mode);
GLenum ofGetGLPrimitiveMode(ofPrimitiveMode mode);
ofPrimitiveMode ofGetOFPrimitiveMode(GLenum mode);

// Internal format for a channel count (1 LUMINANCE8, 2 LUMINANCE_ALPHA, 3 RGB8, 4 RGBA8).
GLint ofGetGLInternalFormatFromChannels(int channels);
// Upload format (GL_RGBA, GL_RGB, ...) matching an internal format.
GLenum ofGetGLFormatFromInternal(GLint glInternalFormat);
int ofGetNumChannelsFromGLFormat(GLenum glFormat);
// Largest of 8/4/2/1 that divides the row stride.
int ofGetAlignmentForStride(int strideBytes);

// Bumped each time a context becomes available, so GL names made in an earlier
// context are never deleted in a later one.
unsigned ofGLContextGeneration();
