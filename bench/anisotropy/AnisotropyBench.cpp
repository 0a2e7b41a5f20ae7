// The driver case behind the terrain's software-GL stalls, on its own: a 2048 x 4096 texture
// without mipmaps, like the terrain's canvas, on a ground quad seen at a grazing angle in a
// 1400 x 868 window, drawn with and without 4x anisotropic filtering, each frame timed until
// glFinish. Mesa's llvmpipe filters anisotropically with an elliptical filter bounded only by the
// texture, so with anisotropy a frame takes seconds where it takes milliseconds without.
// Run under tests/support/with-xvfb; --repeat N repeats the texture N times over the quad.

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchGLWindow.h"

namespace {

double drawMillis(GLuint texture, float repeat) {
	const auto start = std::chrono::steady_clock::now();
	glClear(GL_COLOR_BUFFER_BIT);
	glBindTexture(GL_TEXTURE_2D, texture);
	glBegin(GL_QUADS);
	glTexCoord2f(0, 0);
	glVertex3f(-2000, 0, -5000);
	glTexCoord2f(repeat, 0);
	glVertex3f(2000, 0, -5000);
	glTexCoord2f(repeat, repeat);
	glVertex3f(2000, 0, 0);
	glTexCoord2f(0, repeat);
	glVertex3f(-2000, 0, 0);
	glEnd();
	glFinish();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
	float repeat = 1;
	for (int i = 1; i + 1 < argc; ++i) {
		if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1.0f, static_cast<float>(std::atof(argv[++i])));
	}
	BenchGLWindow window(1400, 868, "anisotropy bench");
	if (!window.ok()) {
		std::fprintf(stderr, "bench_anisotropy: no window (is DISPLAY set?)\n");
		return 1;
	}
	glViewport(0, 0, 1400, 868);
	std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

	const int w = 2048, h = 4096;
	std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
	std::mt19937 random(7);
	for (unsigned char& p : pixels) p = static_cast<unsigned char>(random());
	GLuint texture = 0;
	glGenTextures(1, &texture);
	glBindTexture(GL_TEXTURE_2D, texture);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
	glEnable(GL_TEXTURE_2D);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glFrustum(-0.1, 0.1, -0.062, 0.062, 0.1, 10000);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glRotatef(5, 1, 0, 0); // the camera 5 degrees above the ground
	glTranslatef(0, -10, 0);

	for (float anisotropy : {1.0f, 4.0f}) {
		glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
		drawMillis(texture, repeat); // the first frame compiles the pipeline
		double slowest = 0;
		for (int frame = 0; frame < 2; ++frame) slowest = std::max(slowest, drawMillis(texture, repeat));
		std::printf("anisotropy %.0f: %.1f ms per frame (slowest of 2, texture repeated %.0f times)\n", anisotropy,
		            slowest, repeat);
	}
	glDeleteTextures(1, &texture);
	return 0;
}
