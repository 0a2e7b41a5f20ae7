#pragma once

#include "ofGLUtils.h"
#include "ofMatrix4x4.h"

// What a texture is: its GL name, target, format and the drawable fraction.
class ofTextureData {
public:
	unsigned int textureID = 0;
	int textureTarget = GL_TEXTURE_RECTANGLE_ARB;
	int glTypeInternal = GL_RGB8;
	float tex_t = 0; // drawable fraction (2D) or size in pixels (rectangle), horizontally
	float tex_u = 0; // same vertically
	float tex_w = 0; // allocated texture size
	float tex_h = 0;
	float width = 0; // size of the picture in it
	float height = 0;
	bool bFlipTexture = false;
	bool bAllocated = false;
	bool useTextureMatrix = false;
	ofMatrix4x4 textureMatrix;
	int minFilter = GL_LINEAR;
	int magFilter = GL_LINEAR;
	int wrapModeHorizontal = GL_CLAMP_TO_EDGE;
	int wrapModeVertical = GL_CLAMP_TO_EDGE;
};
