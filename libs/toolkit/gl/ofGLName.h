#pragma once

#include <memory>

#include "ofGLUtils.h"

// Owns one GL object name. It is deleted only while the context that created it
// is still available; after ofGLSetContextAvailable(false) (or in a later
// context) the name is just forgotten, so late destructors never touch GL.
class ofGLName {
public:
	enum Kind { Texture, Framebuffer, Renderbuffer, Buffer, Query };

	ofGLName(Kind kind, GLuint id);
	~ofGLName();
	ofGLName(const ofGLName&) = delete;
	ofGLName& operator=(const ofGLName&) = delete;

	GLuint get() const { return id; }
	// Creates a fresh name of the given kind, shared by reference count.
	static std::shared_ptr<ofGLName> make(Kind kind);

private:
	Kind kind;
	GLuint id;
	unsigned generation;
};
