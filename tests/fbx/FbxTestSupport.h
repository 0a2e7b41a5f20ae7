/*
 * Helpers shared by the fbx tests: paths under the test data directory, raw fixture bytes, scene
 * loading, and a vector comparison that reports both vectors when it fails.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fbx/Scene.h"

namespace fbxtest {

inline std::string fixturePath(const std::string& name) { return std::string(KELVORY_TEST_DATA_DIR) + "/fbx/" + name; }

inline std::vector<uint8_t> readBytes(const std::string& name) {
	std::ifstream in(fixturePath(name), std::ios::binary);
	return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::unique_ptr<fbx::Scene> loadFixture(const std::string& name) {
	auto scene = std::make_unique<fbx::Scene>();
	// A failed load is a non-fatal failure carrying the scene's error text; the scene still comes
	// back, so the caller's later checks run and report too.
	EXPECT_TRUE(scene->load(fixturePath(name))) << scene->error();
	return scene;
}

inline ::testing::AssertionResult near(const fbx::Vector4& a, const fbx::Vector4& b, double tol = 1e-9) {
	// Only x, y and z are compared, each against the tolerance; w is ignored.
	for (int i = 0; i < 3; ++i)
		if (std::abs(a[i] - b[i]) > tol)
			return ::testing::AssertionFailure()
			       << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
	return ::testing::AssertionSuccess();
}

} // namespace fbxtest
