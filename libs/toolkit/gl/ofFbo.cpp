/*
 * Wraps a GL framebuffer with colour textures and an optional depth/stencil attachment. allocate()
 * builds everything while saving and restoring the caller's framebuffer binding. With numSamples >
 * 0 it draws into multisampled renderbuffers on fbo and keeps the textures on a second
 * framebuffer, fboTextures. bind() and unbind() keep a stack of the bindings they replaced, and
 * unbind() marks the contents dirty. getTextureReference() then calls resolve(), which blits each
 * multisampled buffer into its texture once per dirty period. releaseObjects() drops every GL
 * object and runs before each reallocation.
 */
#include "ofFbo.h"

#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofLog.h"

// The default target follows the global ARB-texture setting at construction time.
ofFbo::Settings::Settings() : textureTarget(ofGetUsingArbTex() ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D) {}

int ofFbo::maxSamples() {
	GLint samples = 0;
	glGetIntegerv(GL_MAX_SAMPLES, &samples);
	return samples;
}

void ofFbo::allocate(int width, int height, int internalformat, int numSamples) {
	Settings s;
	s.width = width;
	s.height = height;
	s.internalformat = internalformat;
	s.numSamples = numSamples;
	s.useDepth = true;
	s.useStencil = true;
	// Depth and stencil are both requested here, so attachDepthStencil takes its combined
	// depth-stencil branch.
	s.textureTarget = ofGetUsingArbTex() ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D;
	allocate(s);
}

void ofFbo::attachDepthStencil(int samples) {
	// Each renderbuffer is attached to whichever framebuffer is bound and is kept in renderbuffers
	// until releaseObjects() clears the list.
	auto makeBuffer = [&](GLenum format, GLenum attachment) {
		std::shared_ptr<ofGLName> rb = ofGLName::make(ofGLName::Renderbuffer);
		glBindRenderbuffer(GL_RENDERBUFFER, rb->get());
		if (samples > 0) {
			glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, settings.width, settings.height);
		} else {
			glRenderbufferStorage(GL_RENDERBUFFER, format, settings.width, settings.height);
		}
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, rb->get());
		renderbuffers.push_back(rb);
	};
	// A depth texture is possible only without multisampling; the stencil-only case below also
	// forces a renderbuffer.
	bool asTexture = settings.depthStencilAsTexture && samples == 0;
	GLenum format = 0;
	GLenum attachment = 0;
	if (settings.useDepth && settings.useStencil) {
		format = GL_DEPTH24_STENCIL8;
		attachment = GL_DEPTH_STENCIL_ATTACHMENT;
	} else if (settings.useDepth) {
		// Depth alone uses the configurable format; the combined and stencil-only cases use fixed
		// formats.
		format = settings.depthStencilInternalFormat;
		attachment = GL_DEPTH_ATTACHMENT;
	} else if (settings.useStencil) {
		format = GL_STENCIL_INDEX8;
		attachment = GL_STENCIL_ATTACHMENT;
		asTexture = false;
	} else {
		// With neither depth nor stencil requested, nothing is attached.
		return;
	}
	if (asTexture) {
		depthTexture.allocate(settings.width, settings.height, format,
		                      settings.textureTarget == GL_TEXTURE_RECTANGLE_ARB);
		const ofTextureData& d = depthTexture.getTextureData();
		glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, d.textureTarget, d.textureID, 0);
	} else {
		makeBuffer(format, attachment);
	}
}

void ofFbo::allocate(Settings s) {
	if (!ofGLIsContextAvailable()) {
		ofLogError("ofFbo") << "allocate(): no GL context";
		return;
	}
	ofGLRenderer& r = ofGetGLRenderer();
	// A zero size means the window's current size; any result that is still not positive is
	// rejected.
	if (s.width == 0) s.width = r.getWindowWidth();
	if (s.height == 0) s.height = r.getWindowHeight();
	if (s.width <= 0 || s.height <= 0) {
		ofLogError("ofFbo") << "allocate(): width and height must be positive, got " << s.width << "x" << s.height;
		return;
	}
	int maxS = maxSamples();
	// Too many samples are clamped rather than failing: 16 requested with a maximum of 8 allocates
	// 8.
	if (s.numSamples > maxS) {
		ofLogWarning("ofFbo") << "allocate(): clamping numSamples " << s.numSamples << " to maxSamples " << maxS;
		s.numSamples = maxS;
	}
	settings = s;
	// releaseObjects leaves settings alone, so the new settings stored above survive it.
	releaseObjects(); // reallocating drops the previous objects

	GLint previous = 0;
	// Saved so the caller's binding comes back at the end, and allocating inside another fbo's
	// begin/end does not redirect its drawing.
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

	fbo = ofGLName::make(ofGLName::Framebuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, fbo->get());
	attachDepthStencil(settings.numSamples);

	std::vector<GLint> formats = settings.colorFormats;
	if (formats.empty()) {
		// Without explicit colorFormats, the fbo gets numColorbuffers copies of internalformat,
		// and at least one.
		formats.assign(std::max(1, settings.numColorbuffers), settings.internalformat);
	}
	bool useArb = settings.textureTarget == GL_TEXTURE_RECTANGLE_ARB;
	// Multisampled: colour renderbuffers go on fbo, then fboTextures is bound so the textures
	// below attach there instead.
	if (settings.numSamples > 0) {
		for (size_t i = 0; i < formats.size(); ++i) {
			std::shared_ptr<ofGLName> rb = ofGLName::make(ofGLName::Renderbuffer);
			glBindRenderbuffer(GL_RENDERBUFFER, rb->get());
			glRenderbufferStorageMultisample(GL_RENDERBUFFER, settings.numSamples, formats[i], settings.width,
			                                 settings.height);
			glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, rb->get());
			renderbuffers.push_back(rb);
		}
		fboTextures = ofGLName::make(ofGLName::Framebuffer);
		glBindFramebuffer(GL_FRAMEBUFFER, fboTextures->get());
	}
	for (size_t i = 0; i < formats.size(); ++i) {
		ofTexture tex;
		tex.allocate(settings.width, settings.height, formats[i], useArb);
		tex.setTextureWrap(settings.wrapModeHorizontal, settings.wrapModeVertical);
		tex.setTextureMinMagFilter(settings.minFilter, settings.maxFilter);
		// Attachment i matches textures[i], which is the index getTextureReference takes.
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, tex.getTextureData().textureTarget,
		                       tex.getTextureData().textureID, 0);
		textures.push_back(tex);
	}
	// Checks whichever framebuffer is bound, fboTextures when multisampled and fbo otherwise; the
	// second check below covers fbo.
	bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
	std::vector<GLenum> drawBuffers;
	for (size_t i = 0; i < formats.size(); ++i) {
		drawBuffers.push_back(GL_COLOR_ATTACHMENT0 + i);
	}
	glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
	if (fboTextures) {
		glBindFramebuffer(GL_FRAMEBUFFER, fbo->get());
		complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
		glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
	}
	glBindRenderbuffer(GL_RENDERBUFFER, 0);
	glBindFramebuffer(GL_FRAMEBUFFER, previous);
	if (!complete) {
		ofLogError("ofFbo") << "allocate(): framebuffer incomplete";
	}
	// An incomplete framebuffer leaves bIsAllocated false, so begin, bind and draw do nothing,
	// though its objects stay alive.
	bIsAllocated = complete;
}

void ofFbo::clear() {
	releaseObjects();
	settings = Settings();
}

void ofFbo::releaseObjects() {
	fbo.reset();
	fboTextures.reset();
	renderbuffers.clear();
	textures.clear();
	depthTexture.clear();
	bIsAllocated = false;
	dirty = false;
}

void ofFbo::begin(bool setupScreen) {
	if (!bIsAllocated) {
		return;
	}
	ofGLRenderer& r = ofGetGLRenderer();
	// begin pushes the view and the renderer's fbo surface; end pops them in reverse order.
	ofPushView();
	r.beginFboSurface(settings.width, settings.height);
	ofViewport();
	if (setupScreen) {
		ofSetupScreenPerspective();
	}
	bind();
}

void ofFbo::end() {
	// end without a matching bind returns before touching the view stack.
	if (!bIsAllocated || savedFramebuffers.empty()) {
		return;
	}
	unbind();
	ofGetGLRenderer().endFboSurface();
	ofPopView();
}

void ofFbo::bind() {
	if (!bIsAllocated) {
		return;
	}
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	// The stack of replaced bindings lets fbos nest: each unbind restores exactly what its bind
	// replaced.
	savedFramebuffers.push_back(previous);
	glBindFramebuffer(GL_FRAMEBUFFER, fbo->get());
}

void ofFbo::unbind() {
	if (savedFramebuffers.empty()) {
		return;
	}
	glBindFramebuffer(GL_FRAMEBUFFER, savedFramebuffers.back());
	savedFramebuffers.pop_back();
	// Every unbind marks new content to resolve, even on single-sample fbos, where resolve returns
	// at once.
	dirty = true;
}

void ofFbo::resolve() {
	// Nothing to do without a multisample pair, or when no unbind has happened since the last
	// resolve.
	if (!fboTextures || !dirty) {
		return;
	}
	GLint readPrev = 0;
	GLint drawPrev = 0;
	glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readPrev);
	glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawPrev);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo->get());
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fboTextures->get());
	for (size_t i = 0; i < textures.size(); ++i) {
		// One blit per attachment, since a blit copies only the current read buffer into the
		// selected draw buffer.
		glReadBuffer(GL_COLOR_ATTACHMENT0 + i);
		glDrawBuffer(GL_COLOR_ATTACHMENT0 + i);
		glBlitFramebuffer(0, 0, settings.width, settings.height, 0, 0, settings.width, settings.height,
		                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
	}
	std::vector<GLenum> drawBuffers;
	for (size_t i = 0; i < textures.size(); ++i) {
		drawBuffers.push_back(GL_COLOR_ATTACHMENT0 + i);
	}
	// Restores all colour attachments as draw buffers on fboTextures, which the per-attachment
	// glDrawBuffer calls had narrowed.
	glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
	glBindFramebuffer(GL_READ_FRAMEBUFFER, readPrev);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawPrev);
	dirty = false;
}

ofTexture& ofFbo::getTextureReference() { return getTextureReference(defaultTextureIndex); }

ofTexture& ofFbo::getTextureReference(int i) {
	// Out-of-range indices return one shared empty texture, cleared on each such call so earlier
	// use leaves nothing in it.
	static ofTexture empty;
	if (i < 0 || i >= static_cast<int>(textures.size())) {
		empty.clear();
		return empty;
	}
	resolve();
	return textures[i];
}

ofTexture& ofFbo::getDepthTexture() { return depthTexture; }

void ofFbo::readToPixels(ofPixels& pixels, int attachmentPoint) {
	if (!bIsAllocated) {
		// An unallocated fbo yields empty pixels.
		pixels.clear();
		return;
	}
	getTextureReference(attachmentPoint).readToPixels(pixels);
}

void ofFbo::draw(float x, float y) {
	// Draws at the allocated size.
	draw(x, y, static_cast<float>(settings.width), static_cast<float>(settings.height));
}

void ofFbo::draw(float x, float y, float w, float h) {
	if (!bIsAllocated) {
		return;
	}
	getTextureReference().draw(x, y, w, h);
}

void ofFbo::setAnchorPercent(float xPct, float yPct) {
	for (ofTexture& t : textures) t.setAnchorPercent(xPct, yPct);
}

void ofFbo::setAnchorPoint(float x, float y) {
	for (ofTexture& t : textures) t.setAnchorPoint(x, y);
}

void ofFbo::resetAnchor() {
	for (ofTexture& t : textures) t.resetAnchor();
}
