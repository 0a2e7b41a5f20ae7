/*
 * Turns each model path into PNG pictures before the app loop ever runs: setup renders every model
 * and then calls ofExit. renderModel loads and poses a PreviewModel, then for each turn angle asks
 * renderView for pixels drawn off-screen, saves them and rejects any picture isBlank finds empty.
 * renderView places camera and light from the posed vertices, so pose must come before it.
 */
#include "PreviewApp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "PreviewModel.h"
#include "ofAppRunner.h"
#include "ofCamera.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofLight.h"
#include "ofTexture.h"

namespace {

const ofColor kBackground(38, 42, 50);
// Each angle also names its file, so two pictures are written per model.
const float kTurns[] = {30.0f, 150.0f}; // degrees about model Z, 0 = seen from the front (-Y)
constexpr float kFov = 32.0f;
constexpr float kElevation = 18.0f;

} // namespace

PreviewApp::PreviewApp(Options options) : options_(std::move(options)) {}

void PreviewApp::setup() {
	ofDisableArbTex(); // the models' UVs are normalised
	int status = 0;
	std::filesystem::create_directories(options_.outputDir);
	for (const std::string& path : options_.models)
		if (!renderModel(path)) status = 1;
	// Status is 1 when any model failed, after all models have been tried.
	ofExit(status);
}

bool PreviewApp::renderModel(const std::string& path) {
	PreviewModel model;
	if (!model.load(path)) {
		std::fprintf(stderr, "model_preview: %s: %s\n", path.c_str(), model.error().c_str());
		return false;
	}
	model.pose(options_.frame);
	bool ok = true;
	const std::string stem = std::filesystem::path(path).stem().string();
	for (float turn : kTurns) {
		ofPixels pixels = renderView(model, turn);
		char turnName[8];
		// The angle is zero-padded to three digits: 30 gives "dog-030.png" beside "dog-150.png".
		std::snprintf(turnName, sizeof turnName, "%03d", static_cast<int>(turn));
		const std::string out = (std::filesystem::path(options_.outputDir) / (stem + "-" + turnName + ".png")).string();
		if (!ofSaveImage(pixels, out)) {
			std::fprintf(stderr, "model_preview: cannot write %s\n", out.c_str());
			ok = false;
		} else if (isBlank(pixels, kBackground)) {
			std::fprintf(stderr, "model_preview: %s is blank\n", out.c_str());
			ok = false;
		} else {
			std::printf("wrote %s\n", out.c_str());
		}
	}
	return ok;
}

ofPixels PreviewApp::renderView(PreviewModel& model, float turnDegrees) {
	const std::vector<ofVec3f> vertices = model.vertices();

	// Frame the posed model: its bounding sphere fills the picture.
	ofVec3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
	for (const ofVec3f& v : vertices) {
		lo.set(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
		hi.set(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
	}
	// With no vertices the view falls back to the origin and radius 1, so the camera still gets a
	// finite distance.
	const ofVec3f centre = vertices.empty() ? ofVec3f() : (lo + hi) * 0.5f;
	// The floor keeps a single-point model from giving zero radius and zero distance.
	const float radius = vertices.empty() ? 1.0f : std::max((hi - lo).length() * 0.5f, 1e-4f);
	// For radius 1 and a 32° field: 1 / sin 16° ≈ 3.63, times 0.85 ≈ 3.08 from the centre.
	const float distance = radius / std::sin(kFov * 0.5f * static_cast<float>(M_PI) / 180.0f) * 0.85f;
	const float az = turnDegrees * static_cast<float>(M_PI) / 180.0f;
	const float el = kElevation * static_cast<float>(M_PI) / 180.0f;
	const ofVec3f up(0, 0, 1);
	// Turn 0 puts the eye on -Y; 30° swings it towards +X, and the elevation lifts it above the
	// model.
	const ofVec3f eyeDir(std::sin(az) * std::cos(el), -std::cos(az) * std::cos(el), std::sin(el));

	ofCamera camera;
	camera.setFov(kFov);
	// The sphere's nearest point is at distance − radius. The 1% floor keeps the near plane
	// positive.
	camera.setNearClip(std::max(distance - radius * 1.5f, distance * 0.01f));
	camera.setFarClip(distance + radius * 1.5f);
	camera.setPosition(centre + eyeDir * distance);
	camera.lookAt(centre, up);

	// Key light from above and to the left of the camera.
	ofLight light;
	light.setDirectional();
	light.setDiffuseColor(ofFloatColor(0.85f, 0.85f, 0.82f));
	light.setAmbientColor(ofFloatColor(0.35f, 0.35f, 0.38f));
	light.setSpecularColor(ofFloatColor(0, 0, 0));
	// side is the camera's right (+X at turn 0), so subtracting it moves the light to the left.
	const ofVec3f side = up.getCrossed(eyeDir).getNormalized();
	light.setPosition(centre + (eyeDir + up * 0.9f - side * 0.6f).getNormalized() * distance);
	light.lookAt(centre, up);

	ofFbo fbo;
	ofFbo::Settings settings;
	settings.width = settings.height = options_.size;
	settings.useDepth = true;
	settings.numSamples = 4;
	fbo.allocate(settings);
	fbo.begin();
	ofClear(kBackground);
	ofEnableDepthTest();
	camera.begin();
	light.enable();
	ofEnableLighting();
	// Meshes without a material of their own show in clay.
	ofSetColor(205, 196, 186);
	model.draw();
	ofDisableLighting();
	light.disable();
	camera.end();
	ofDisableDepthTest();
	fbo.end();

	ofPixels pixels;
	fbo.readToPixels(pixels);
	return pixels;
}

bool PreviewApp::isBlank(const ofPixels& pixels, const ofColor& background) {
	const int w = pixels.getWidth(), h = pixels.getHeight();
	// An empty read counts as blank, so it is reported rather than saved silently.
	if (w <= 0 || h <= 0) return true;
	long drawn = 0;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			const ofColor c = pixels.getColor(x, y);
			if (std::abs(c.r - background.r) + std::abs(c.g - background.g) + std::abs(c.b - background.b) > 24)
				++drawn;
		}
	// For 512×512 (262144 pixels) a picture is blank with 1310 or fewer drawn pixels.
	return drawn * 200L < static_cast<long>(w) * h; // under half a percent
}
