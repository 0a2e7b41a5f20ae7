// Mesh generators, faces from indices, and triangles back into a mesh (no GL needed).

#include <gtest/gtest.h>

#include "ofMesh.h"

namespace {

// vertices and indices are the counts each generator must produce. Normals and texture coordinates
// must match the vertex count.
struct GeneratorCase {
	const char* name;
	ofMesh mesh;
	ofPrimitiveMode mode;
	size_t vertices;
	size_t indices;
};

class Generators : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(Generators, CountsAndModes) {
	const GeneratorCase& c = GetParam();
	EXPECT_EQ(c.mesh.getMode(), c.mode);
	EXPECT_EQ(c.mesh.getNumVertices(), c.vertices);
	EXPECT_EQ(c.mesh.getNumNormals(), c.vertices);
	EXPECT_EQ(c.mesh.getNumTexCoords(), c.vertices);
	EXPECT_EQ(c.mesh.getNumIndices(), c.indices);
	// Every index must point at an existing vertex.
	for (ofIndexType i : c.mesh.getIndices()) ASSERT_LT(i, c.vertices);
}

// A box face with resolutions a × b has (a+1)(b+1) vertices. BoxDefault's 54 is 6 faces of 3 × 3
// vertices. For BoxUneven the face pairs give 2·3 + 4·3 + 2·4 = 26 vertices per side pair, and 11
// quads per side pair, each making 2 triangles of 3 indices.
INSTANTIATE_TEST_SUITE_P(
        Meshes, Generators,
        ::testing::Values(
                // 3 x 2 grid: 2 cells of 2 triangles; the strip is 2 x 3 indices for its one row.
                GeneratorCase{"PlaneTriangles", ofMesh::plane(30, 20, 3, 2, OF_PRIMITIVE_TRIANGLES),
                              OF_PRIMITIVE_TRIANGLES, 6, 12},
                GeneratorCase{"PlaneStrip", ofMesh::plane(30, 20, 3, 2), OF_PRIMITIVE_TRIANGLE_STRIP, 6, 6},
                // (res + 1)(2 res + 1) vertices; the strip pairs each of res ring gaps over 2 res + 1 segments.
                GeneratorCase{"SphereStrip", ofMesh::sphere(1, 12), OF_PRIMITIVE_TRIANGLE_STRIP, 13 * 25, 12 * 25 * 2},
                // Pole rows keep one triangle per quad: (2 res)(2 (res - 2) + 2) triangles.
                GeneratorCase{"SphereTriangles", ofMesh::sphere(1, 4, OF_PRIMITIVE_TRIANGLES), OF_PRIMITIVE_TRIANGLES,
                              5 * 9, 8 * 6 * 3},
                GeneratorCase{"BoxDefault", ofMesh::box(1, 1, 1), OF_PRIMITIVE_TRIANGLES, 54, 6 * 8 * 3},
                GeneratorCase{"BoxUneven", ofMesh::box(1, 2, 3, 1, 2, 3), OF_PRIMITIVE_TRIANGLES,
                              2 * (2 * 3 + 4 * 3 + 2 * 4), 2 * (1 * 2 + 3 * 2 + 1 * 3) * 2 * 3}),
        [](const ::testing::TestParamInfo<GeneratorCase>& info) { return info.param.name; });

TEST(MeshGenerators, SphereRingsRunFromTheBottomPole) {
	ofMesh s = ofMesh::sphere(2, 6);
	// The bottom pole comes first at y = -radius, with texture coordinate y of 0, and the last
	// vertex is the top pole. Every vertex lies at the radius.
	EXPECT_NEAR(s.getVertex(0).y, -2, 1e-5);
	EXPECT_NEAR(s.getVertex(s.getNumVertices() - 1).y, 2, 1e-5);
	EXPECT_NEAR(s.getTexCoord(0).y, 0, 1e-6);
	for (const ofVec3f& v : s.getVertices()) EXPECT_NEAR(v.length(), 2, 1e-4);
}

TEST(MeshGenerators, BoxIsCentredWithOutwardFrontFaceFirst) {
	ofMesh b = ofMesh::box(2, 4, 6);
	for (const ofVec3f& v : b.getVertices()) {
		EXPECT_LE(std::fabs(v.x), 1 + 1e-5);
		EXPECT_LE(std::fabs(v.y), 2 + 1e-5);
		EXPECT_LE(std::fabs(v.z), 3 + 1e-5);
	}
	// The half extents are 1, 2 and 3, and the first face faces +z.
	EXPECT_EQ(b.getNormal(0), ofVec3f(0, 0, 1));
	// Every triangle winds counter-clockwise seen from outside.
	for (const ofMeshFace& f : b.getUniqueFaces()) {
		// The normal computed from the winding must agree with the stored outward normal.
		EXPECT_GT(f.getFaceNormal().dot(f.getNormal(0)), 0.99f);
	}
}

TEST(MeshFaces, ComeOnlyFromIndicesInTrianglesMode) {
	ofMesh m;
	m.addVertex(ofVec3f(0, 0, 0));
	m.addVertex(ofVec3f(1, 0, 0));
	m.addVertex(ofVec3f(0, 1, 0));
	m.addVertex(ofVec3f(1, 1, 0));
	// Vertices alone give no faces; faces come only from indices.
	EXPECT_TRUE(m.getUniqueFaces().empty());

	m.addTriangle(0, 1, 2);
	ASSERT_EQ(m.getUniqueFaces().size(), 1u);
	m.addTriangle(1, 3, 2); // adding invalidates the cache
	const std::vector<ofMeshFace>& faces = m.getUniqueFaces();
	ASSERT_EQ(faces.size(), 2u);
	EXPECT_EQ(faces[1].getVertex(1), ofVec3f(1, 1, 0));
	// The vertices were added without normals. The face normal comes from the winding: (1,0,0) ×
	// (0,1,0) = (0,0,1).
	EXPECT_FALSE(faces[1].hasNormals());
	EXPECT_EQ(faces[0].getFaceNormal(), ofVec3f(0, 0, 1));

	ofMesh strip = m;
	// In strip mode no faces are built, even when indices are present.
	strip.setMode(OF_PRIMITIVE_TRIANGLE_STRIP);
	strip.addIndex(0);
	EXPECT_TRUE(strip.getUniqueFaces().empty());
}

TEST(MeshFaces, IndicesPastTheVerticesAreSkipped) {
	ofMesh m;
	m.addVertex(ofVec3f(0, 0, 0));
	m.addVertex(ofVec3f(1, 0, 0));
	m.addVertex(ofVec3f(0, 1, 0));
	m.addTriangle(0, 1, 2);
	// Index 7 is past the three vertices, so this triangle is dropped.
	m.addTriangle(0, 1, 7);
	EXPECT_EQ(m.getUniqueFaces().size(), 1u);
}

TEST(MeshFaces, SetFromTrianglesRoundTrips) {
	ofMesh sphere = ofMesh::sphere(1, 5, OF_PRIMITIVE_TRIANGLES);
	std::vector<ofMeshFace> faces = sphere.getUniqueFaces();
	ofMesh rebuilt;
	rebuilt.setFromTriangles(faces);
	// Faces are stored unindexed at 3 vertices each, so vertex 4 is face 1, corner 1.
	ASSERT_EQ(rebuilt.getNumVertices(), faces.size() * 3);
	EXPECT_EQ(rebuilt.getNumIndices(), faces.size() * 3);
	EXPECT_EQ(rebuilt.getNumNormals(), faces.size() * 3);
	EXPECT_EQ(rebuilt.getNumColors(), 0u);
	EXPECT_EQ(rebuilt.getVertex(4), faces[1].getVertex(1));
	EXPECT_EQ(rebuilt.getUniqueFaces().size(), faces.size());

	// Face normals without per-vertex normals still fill the normal array.
	ofMeshFace bare;
	bare.setVertex(0, ofVec3f(0, 0, 0));
	bare.setVertex(1, ofVec3f(1, 0, 0));
	bare.setVertex(2, ofVec3f(0, 1, 0));
	ofMesh flat;
	flat.setFromTriangles({bare}, true);
	ASSERT_EQ(flat.getNumNormals(), 3u);
	EXPECT_EQ(flat.getNormal(2), ofVec3f(0, 0, 1));

	ofMesh unchanged = ofMesh::box(1, 1, 1);
	// An empty face list leaves the existing mesh untouched.
	unchanged.setFromTriangles({});
	EXPECT_EQ(unchanged.getNumVertices(), 54u);
}

TEST(MeshData, AppendOffsetsIndicesAndChangeFlagsAreConsumed) {
	// A 2 × 2 plane has 4 vertices and 6 indices. After appending, b's first index sits at
	// position 6, shifted by a's 4 vertices.
	ofMesh a = ofMesh::plane(1, 1, 2, 2, OF_PRIMITIVE_TRIANGLES);
	ofMesh b = a;
	a.append(b);
	EXPECT_EQ(a.getNumVertices(), 8u);
	EXPECT_EQ(a.getIndex(6), b.getIndex(0) + 4);
	EXPECT_TRUE(a.haveVertsChanged());
	// Reading the flag clears it, and the non-const getVertices() sets it again.
	EXPECT_FALSE(a.haveVertsChanged());
	a.getVertices();
	EXPECT_TRUE(a.haveVertsChanged());
	EXPECT_EQ(ofMesh().getCentroid(), ofVec3f(0, 0, 0));
	EXPECT_EQ(a.getCentroid(), ofVec3f(0, 0, 0));
}

} // namespace
