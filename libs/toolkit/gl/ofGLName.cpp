/*
 * Creates one GL name of a given kind and deletes it later with the matching call, but only if the
 * context generation recorded at creation is still the current, available one.
 */
#include "ofGLName.h"

#include "ofGLRenderer.h"

ofGLName::ofGLName(Kind k, GLuint i) : kind(k), id(i), generation(ofGLContextGeneration()) {}

ofGLName::~ofGLName() {
	// Id 0 means no object, so nothing is deleted.
	if (id == 0 || !ofGLIsContextAvailable() || generation != ofGLContextGeneration()) {
		return;
	}
	switch (kind) {
		case Texture:
			glDeleteTextures(1, &id);
			break;
		case Framebuffer:
			glDeleteFramebuffers(1, &id);
			break;
		case Renderbuffer:
			glDeleteRenderbuffers(1, &id);
			break;
		case Buffer:
			glDeleteBuffers(1, &id);
			break;
		case Query:
			glDeleteQueries(1, &id);
			break;
	}
}

std::shared_ptr<ofGLName> ofGLName::make(Kind kind) {
	GLuint id = 0;
	switch (kind) {
		case Texture:
			glGenTextures(1, &id);
			break;
		case Framebuffer:
			glGenFramebuffers(1, &id);
			break;
		case Renderbuffer:
			glGenRenderbuffers(1, &id);
			break;
		case Buffer:
			glGenBuffers(1, &id);
			break;
		case Query:
			glGenQueries(1, &id);
			break;
	}
	return std::make_shared<ofGLName>(kind, id);
}
