/*
 * Applies a material's colours and shininess to both front and back faces for the span between
 * begin() and end(). begin() first reads each face's current material into savedFront and
 * savedBack, and end() writes those values back, so begin() must come first; calling begin() twice
 * on one object overwrites its saved state.
 */
#include "ofMaterial.h"

#include "ofGLUtils.h"

void ofMaterial::setColors(const ofFloatColor& d, const ofFloatColor& a, const ofFloatColor& s, const ofFloatColor& e) {
	diffuse = d;
	ambient = a;
	specular = s;
	emissive = e;
}

void ofMaterial::begin() {
	// Index 0 is the front face and index 1 the back face in both arrays.
	Saved* saved[] = {&savedFront, &savedBack};
	const GLenum faces[] = {GL_FRONT, GL_BACK};
	for (int i = 0; i < 2; ++i) {
		glGetMaterialfv(faces[i], GL_DIFFUSE, saved[i]->diffuse);
		glGetMaterialfv(faces[i], GL_AMBIENT, saved[i]->ambient);
		glGetMaterialfv(faces[i], GL_SPECULAR, saved[i]->specular);
		glGetMaterialfv(faces[i], GL_EMISSION, saved[i]->emissive);
		glGetMaterialfv(faces[i], GL_SHININESS, saved[i]->shininess);
		// Each colour is passed as the four consecutive floats starting at r.
		glMaterialfv(faces[i], GL_DIFFUSE, &diffuse.r);
		glMaterialfv(faces[i], GL_SPECULAR, &specular.r);
		glMaterialfv(faces[i], GL_AMBIENT, &ambient.r);
		glMaterialfv(faces[i], GL_EMISSION, &emissive.r);
		glMaterialf(faces[i], GL_SHININESS, shininess);
	}
}

void ofMaterial::end() {
	const Saved* saved[] = {&savedFront, &savedBack};
	const GLenum faces[] = {GL_FRONT, GL_BACK};
	for (int i = 0; i < 2; ++i) {
		glMaterialfv(faces[i], GL_DIFFUSE, saved[i]->diffuse);
		glMaterialfv(faces[i], GL_AMBIENT, saved[i]->ambient);
		glMaterialfv(faces[i], GL_SPECULAR, saved[i]->specular);
		glMaterialfv(faces[i], GL_EMISSION, saved[i]->emissive);
		glMaterialf(faces[i], GL_SHININESS, saved[i]->shininess[0]);
	}
}
