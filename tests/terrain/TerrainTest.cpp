// The terrain without a GL context: rows, columns, heights, seams, physics chunks, the ground
// query, the canvas mapping and the break-apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "TerrainManager.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

namespace {

class TerrainTest : public ::testing::Test {
protected:
	void SetUp() override {
		ofSetElapsedTimeSource([this] { return micros; });
		world = std::make_shared<ofxBulletWorldRigid>();
		world->setup();
		terrain.setupParams();
		terrain.setup(world, 2, 2);
	}
	void TearDown() override {
		terrain.exit();
		ofSetElapsedTimeSource({});
	}

	int bodies() const { return world->world->getNumCollisionObjects(); }
	float minTileZ() const {
		float z = 1e9f;
		for (const TerrainTile& t : terrain.tiles) z = std::min(z, t.pos.z);
		return z;
	}

	uint64_t micros = 0;
	std::shared_ptr<ofxBulletWorldRigid> world;
	TerrainManager terrain;
};

TEST_F(TerrainTest, FirstCallFillsAheadOfTheFlockFarthestRowFirst) {
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	// 45 + 20 ahead: 32 rows of 60 tiles, the farthest (z 64) made first.
	ASSERT_EQ(terrain.tiles.size(), 32u * 60u);
	EXPECT_FLOAT_EQ(terrain.frontZ, 64);
	EXPECT_FLOAT_EQ(terrain.tiles.front().pos.z, 64);
	EXPECT_FLOAT_EQ(terrain.tiles.back().pos.z, 2);
	EXPECT_EQ(terrain.edgeTiles.size(), 60u);
	for (const TerrainTile& t : terrain.edgeTiles) EXPECT_FLOAT_EQ(t.pos.z, 64);
	for (const TerrainTile& t : terrain.tiles) {
		EXPECT_FLOAT_EQ(t.corners[2].x - t.corners[0].x, 2);
		EXPECT_FLOAT_EQ(t.corners[2].z - t.corners[0].z, 2);
	}
}

// Bounds that never passed through the panel's sliders (which hold them to 10..300 and 1..200):
// nothing is made for none, and no more than the grid's bound for absurdly many.
TEST_F(TerrainTest, AbsurdBoundsMakeNoTilesOrABoundedGrid) {
	struct Case {
		int width, depth;
		std::size_t tiles;
	};
	const Case cases[] = {
	        {-5, 45, 0},
	        {0, 45, 0},
	        {120, -5, 0},
	        {1000000000, 2, std::size_t(TerrainGrid::kMaxTilesAcross)},     // one row, 1024 across
	        {10, 1000000000, std::size_t(5 * TerrainGrid::kMaxTilesAhead)}, // 5 across, 1024 rows
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth));
		terrain.setup(world, 2, 2);
		terrain.boundingWidth = c.width;
		terrain.boundingDepth = c.depth;
		terrain.addTiles(ofVec3f(0, 0, 0), 0);
		EXPECT_EQ(terrain.tiles.size(), c.tiles);
	}
}

// A width below one tile (a settings-file value) makes rows without tiles: the front, the edge
// list and the row count move with the flock all the same, and five such rows make no chunk
// (Bullet cannot build one without a triangle). When the width comes back, the next frame paves
// only the row it owes, at the front, not the ground the flock crossed meanwhile.
TEST_F(TerrainTest, ANarrowWidthMovesTheFrontWithoutTilesAndTheWidthReturnsWithoutABurst) {
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	ASSERT_EQ(terrain.bulletShapes.size(), 1u);
	const size_t paved = terrain.tiles.size();

	terrain.boundingWidth = 1;
	for (int frame = 1; frame <= 5; ++frame) {
		SCOPED_TRACE(frame);
		terrain.addTiles(ofVec3f(0, 0, 20 + 2 * frame), 0);
		terrain.update(1 / 60.0f);
		EXPECT_FLOAT_EQ(terrain.frontZ, 64 + 2 * frame);
		EXPECT_TRUE(terrain.edgeTiles.empty());
		EXPECT_EQ(terrain.physRowCount, frame % 5);
		EXPECT_EQ(terrain.tiles.size(), paved);
	}
	EXPECT_EQ(terrain.bulletShapes.size(), 1u);
	EXPECT_EQ(bodies(), 1);

	terrain.boundingWidth = 120;
	terrain.addTiles(ofVec3f(0, 0, 32), 0);
	ASSERT_EQ(terrain.tiles.size(), paved + 60);
	EXPECT_FLOAT_EQ(terrain.frontZ, 76);
	for (size_t i = paved; i < terrain.tiles.size(); ++i) ASSERT_FLOAT_EQ(terrain.tiles[i].pos.z, 76);
	EXPECT_EQ(terrain.edgeTiles.size(), 60u);
	EXPECT_EQ(terrain.physRowCount, 1);
}

TEST_F(TerrainTest, RowsAreAddedOnlyOnceTheFlockHasAdvancedATileDepth) {
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	struct Step {
		float z;
		size_t newRows;
	};
	// 20.9 is short of a tile depth; 21 owes one row; 31 owes five at once.
	for (Step s : {Step{20.9f, 0}, Step{21, 1}, Step{21.5f, 0}, Step{31, 5}}) {
		size_t before = terrain.tiles.size();
		terrain.addTiles(ofVec3f(0, 0, s.z), 0);
		EXPECT_EQ(terrain.tiles.size() - before, s.newRows * 60) << "flock at z " << s.z;
		// The far edge lies just beyond the bounding depth.
		float farEdge = terrain.frontZ + terrain.tileDepth;
		EXPECT_GT(farEdge, s.z + 45) << s.z;
		EXPECT_LE(farEdge, s.z + 45 + terrain.tileDepth) << s.z;
	}
}

// A flock that leaps far ahead (a speed from a settings file) gets its ground ahead of it, and no
// more rows than the next update keeps: those between are skipped, not made and dropped.
TEST_F(TerrainTest, AFlockThatLeapsGetsOnlyTheRowsThatAreKept) {
	terrain.addTiles(ofVec3f(0, 0, 0), 0);
	for (float z : {1e4f, 1e6f}) {
		SCOPED_TRACE(z);
		terrain.addTiles(ofVec3f(0, 0, z), 0);
		EXPECT_GT(terrain.frontZ + terrain.tileDepth, z + 45);
		terrain.update(1.0f / 60);
		EXPECT_LE(terrain.tiles.size(), std::size_t(2 * 45 / 2 + 1) * 60) << "rows kept 90 units behind, 60 across";
		EXPECT_FALSE(terrain.tiles.empty());
	}
}

TEST_F(TerrainTest, ColumnsStartOnAMultipleOfTheTileWidthNearTheFlock) {
	struct Case {
		float tileWidth;
		float x;
		float firstX;
	};
	const Case cases[] = {
	        {2, 0, -60}, {2, 3.7f, -56}, {2, -0.5f, -60}, {2, 121, 60}, {3, 0, -60}, {3, 1, -57}, {3, -1.5f, -60},
	};
	for (const Case& c : cases) {
		terrain.setup(world, c.tileWidth, 2);
		terrain.addTiles(ofVec3f(c.x, 0, 0), 0);
		ASSERT_FALSE(terrain.tiles.empty());
		EXPECT_FLOAT_EQ(terrain.tiles.front().pos.x, c.firstX) << "width " << c.tileWidth << " x " << c.x;
		EXPECT_EQ(terrain.edgeTiles.size(), static_cast<size_t>(120 / static_cast<int>(c.tileWidth)));
	}
}

TEST_F(TerrainTest, HeightsFollowTheAmount) {
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	for (const TerrainTile& t : terrain.tiles)
		for (const ofVec3f& c : t.corners) ASSERT_EQ(c.y, 0);

	terrain.setup(world, 2, 2);
	micros = 3'000'000;
	terrain.addTiles(ofVec3f(0, 0, 20), 1);
	float highest = 0;
	for (const TerrainTile& t : terrain.tiles)
		for (const ofVec3f& c : t.corners) {
			ASSERT_GE(c.y, 0);
			ASSERT_LE(c.y, 7);
			highest = std::max(highest, c.y);
		}
	EXPECT_GT(highest, 2) << "amount 1 should make visible swells";
}

// Samples the ground on both sides of z and returns the largest height step.
float largestStepAcross(const TerrainManager& terrain, float z, float fromX, float toX) {
	float step = 0;
	for (float x = fromX; x < toX; x += 0.37f) {
		float below = terrain.getPointOnPlane(ofVec3f(x, 0, z - 1e-3f)).y;
		float above = terrain.getPointOnPlane(ofVec3f(x, 0, z)).y;
		step = std::max(step, std::fabs(above - below));
	}
	return step;
}

TEST_F(TerrainTest, NewRowsJoinThePreviousFarRowWithoutAStep) {
	terrain.addTiles(ofVec3f(0, 0, 20), 1);
	float seamZ = terrain.frontZ + terrain.tileDepth; // far edge of the first call
	micros = 40'000'000;                              // the noise has moved on
	terrain.addTiles(ofVec3f(0, 0, 30), 1);
	EXPECT_LT(largestStepAcross(terrain, seamZ, -60, 60), 0.02f);
}

TEST_F(TerrainTest, SidewaysDriftFallsBackToTheNoiseWhereNoColumnMatches) {
	terrain.addTiles(ofVec3f(0, 0, 20), 1);
	std::map<float, float> farC3; // x -> c3 height of the previous far row
	for (const TerrainTile& t : terrain.edgeTiles) farC3[t.pos.x] = t.corners[3].y;
	micros = 40'000'000;
	terrain.addTiles(ofVec3f(10, 0, 22), 1); // one row, shifted 10 units right
	ASSERT_EQ(terrain.tiles.size(), 33u * 60u);
	float t = ofGetElapsedTimef();
	for (size_t i = 32 * 60; i < terrain.tiles.size(); ++i) {
		const TerrainTile& tile = terrain.tiles[i];
		auto match = farC3.find(tile.pos.x);
		float expected = match != farC3.end()
		                         ? match->second
		                         : TerrainManager::cornerHeight(tile.corners[0].x, tile.corners[0].z, t, 1);
		EXPECT_FLOAT_EQ(tile.corners[0].y, expected) << "tile at x " << tile.pos.x;
	}
}

TEST_F(TerrainTest, ChunksCollectAtLeastFiveRowsAndAreKinematic) {
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	ASSERT_EQ(terrain.bulletShapes.size(), 1u);
	EXPECT_EQ(bodies(), 1);
	const auto& first = terrain.bulletShapes.front();
	EXPECT_EQ(first->shape->numIndices, 32 * 60 * 6);
	EXPECT_TRUE(first->shape->getRigidBody()->isKinematicObject());
	EXPECT_FLOAT_EQ(first->z, 64);

	for (int row = 1; row <= 4; ++row) {
		terrain.addTiles(ofVec3f(0, 0, 20 + 2 * row), 0);
		EXPECT_EQ(terrain.bulletShapes.size(), 1u) << "after " << row << " single rows";
	}
	terrain.addTiles(ofVec3f(0, 0, 30), 0);
	ASSERT_EQ(terrain.bulletShapes.size(), 2u);
	EXPECT_EQ(terrain.bulletShapes.back()->shape->numIndices, 5 * 60 * 6);
	EXPECT_EQ(terrain.physRowCount, 0);
	EXPECT_EQ(bodies(), 2);
}

TEST_F(TerrainTest, RaysHitTheChunksFromAbove) {
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	world->update(1 / 60.0f, 1);
	ofxBulletRaycastResult hit = world->raycastTest(ofVec3f(1.3f, 10, 30.2f), ofVec3f(1.3f, -10, 30.2f), -1);
	ASSERT_TRUE(hit.hit);
	EXPECT_NEAR(hit.hitPointWorld.y, 0, 1e-3);
}

TEST_F(TerrainTest, TilesAndChunksFarBehindAreDropped) {
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	terrain.update(1 / 60.0f);
	EXPECT_EQ(terrain.tiles.size(), 32u * 60u);
	EXPECT_EQ(terrain.drawMesh.getNumVertices(), terrain.tiles.size() * 6);

	terrain.addTiles(ofVec3f(0, 0, 120), 0); // 50 new rows, frontZ 164
	terrain.update(1 / 60.0f);
	// Kept: z at least frontZ - 2 x 45 = 74.
	EXPECT_FLOAT_EQ(minTileZ(), 74);
	EXPECT_EQ(terrain.tiles.size(), static_cast<size_t>((164 - 74) / 2 + 1) * 60);
	ASSERT_EQ(terrain.bulletShapes.size(), 1u) << "the first chunk (z 64) lies behind 74";
	EXPECT_FLOAT_EQ(terrain.bulletShapes.front()->z, 164);
	EXPECT_EQ(bodies(), 1);
	ASSERT_EQ(terrain.drawMesh.getNumVertices(), terrain.tiles.size() * 6);
	EXPECT_EQ(terrain.drawMesh.getNumTexCoords(), terrain.tiles.size() * 6);
	// Tile by tile: c0 c1 c2 c0 c2 c3.
	const TerrainTile& last = terrain.tiles.back();
	const int order[6] = {0, 1, 2, 0, 2, 3};
	size_t base = terrain.drawMesh.getNumVertices() - 6;
	for (int k = 0; k < 6; ++k) {
		EXPECT_EQ(terrain.drawMesh.getVertex(base + k), last.corners[order[k]]);
		EXPECT_EQ(terrain.drawMesh.getTexCoord(base + k), last.tcoords[order[k]]);
	}
}

TEST_F(TerrainTest, SetupStartsAfreshAndParamsAreMadeOnce) {
	terrain.addTiles(ofVec3f(0, 0, 20), 1);
	terrain.breakApart();
	terrain.boundingWidth = 60;
	terrain.setupParams();
	EXPECT_EQ(terrain.boundingWidth.get(), 60);
	EXPECT_EQ(terrain.terrainGroup.size(), 1);
	terrain.setup(world, 2, 2);
	EXPECT_TRUE(terrain.tiles.empty());
	EXPECT_TRUE(terrain.edgeTiles.empty());
	EXPECT_TRUE(terrain.bulletShapes.empty());
	EXPECT_FALSE(terrain.bBreakApart);
	EXPECT_EQ(terrain.frontZ, 0);
	EXPECT_EQ(bodies(), 0);
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	EXPECT_EQ(terrain.edgeTiles.size(), 30u);
}

TEST_F(TerrainTest, ExitReleasesTheBodiesBeforeTheWorldGoes) {
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	terrain.addTiles(ofVec3f(0, 0, 30), 0);
	ASSERT_EQ(bodies(), 2);
	terrain.exit();
	EXPECT_EQ(bodies(), 0);
	EXPECT_TRUE(terrain.bulletShapes.empty());
	EXPECT_EQ(terrain.tiles.size(), 37u * 60u) << "the ground stays";
	std::weak_ptr<ofxBulletWorldRigid> watch = world;
	world.reset();
	EXPECT_TRUE(watch.expired()) << "the terrain must not keep the world alive";
	// Rows made afterwards have no world to go to: no chunk, no crash.
	terrain.addTiles(ofVec3f(0, 0, 60), 0);
	EXPECT_TRUE(terrain.bulletShapes.empty());
}

TEST_F(TerrainTest, BreakApartDropsTheChunksAndLiftsTheFarEnd) {
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	terrain.breakApart();
	EXPECT_EQ(bodies(), 0);
	EXPECT_TRUE(terrain.bulletShapes.empty());

	const size_t n = terrain.tiles.size();
	const TerrainTile lastBefore = terrain.tiles.back();
	terrain.update(1 / 60.0f);
	ASSERT_EQ(terrain.tiles.size(), n);
	EXPECT_NEAR(terrain.tiles.front().corners[0].y, 0, 1e-4) << "the first 80 % barely move";
	EXPECT_NEAR(terrain.tiles[n * 3 / 4].corners[2].y, 0, 1e-4);
	// The last tile rises fastest: 0.55 per 1/60 s at the very end of the list.
	const float lastRise = terrain.tiles.back().corners[0].y;
	EXPECT_GT(lastRise, 0.54f);
	EXPECT_LE(lastRise, 0.55f);
	EXPECT_GT(lastRise, terrain.tiles[n - 60].corners[0].y) << "later in the list, faster";

	// The query finds the raised tile, with the normal it was made with.
	ofVec3f q = lastBefore.pos + ofVec3f(0.5f, 0, 1.5f);
	ofVec3f point, normal;
	ofVec2f tcoord;
	terrain.getPointOnPlane(q, point, normal, tcoord);
	EXPECT_NEAR(point.y, lastRise, 1e-5);
	EXPECT_NEAR(normal.y, 1, 1e-5);

	// The rising band moves down the list; below 400 tiles the rest goes in one update.
	size_t previous = n;
	int updates = 0;
	while (!terrain.tiles.empty() && updates < 10000) {
		terrain.update(1 / 60.0f);
		++updates;
		ASSERT_LE(terrain.tiles.size(), previous);
		if (previous < 400) {
			ASSERT_TRUE(terrain.tiles.empty()) << "below 400 the rest goes in one update";
		}
		previous = terrain.tiles.size();
	}
	EXPECT_TRUE(terrain.tiles.empty());
	EXPECT_EQ(terrain.drawMesh.getNumVertices(), 0u);
}

TEST_F(TerrainTest, ASmallTerrainVanishesAtTheFirstUpdateAfterBreakApart) {
	terrain.boundingWidth = 10;
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	ASSERT_EQ(terrain.tiles.size(), 32u * 5u);
	terrain.update(1 / 60.0f);
	ASSERT_EQ(terrain.tiles.size(), 32u * 5u);
	terrain.breakApart();
	terrain.update(1 / 60.0f);
	EXPECT_TRUE(terrain.tiles.empty());
}

// A hand-made fixture: two tiles side by side along x and one beyond along z, with distinct
// heights so the answer shows which tile and face took the query.
class GroundQueryTest : public ::testing::Test {
protected:
	void SetUp() override {
		terrain.tileWidth = 2;
		terrain.tileDepth = 2;
		// Tile A at (0, 0): heights 0, 2, 4, 6 on c0..c3; y = x + z on the first face,
		// y = -x + 3z on the second.
		add(0, 0, {0, 2, 4, 6});
		add(2, 0, {10, 10, 10, 10});
		add(0, 2, {20, 20, 20, 20});
	}
	void add(float x, float z, std::array<float, 4> h) {
		TerrainTile t;
		t.corners[0].set(x, h[0], z);
		t.corners[1].set(x + 2, h[1], z);
		t.corners[2].set(x + 2, h[2], z + 2);
		t.corners[3].set(x, h[3], z + 2);
		for (int k = 0; k < 4; ++k) t.tcoords[k].set(t.corners[k].x / 10, t.corners[k].z / 100);
		t.pos.set(x, 0, z);
		t.makeFaces();
		terrain.tiles.push_back(t);
	}
	TerrainManager terrain;
};

TEST_F(GroundQueryTest, FindsThePointNormalAndTexCoordOfTheFaceUnderneath) {
	struct Case {
		const char* where;
		float x, z;
		float y;
		ofVec3f normal;
	};
	const float s = 1 / std::sqrt(3.0f);
	const float r = 1 / std::sqrt(11.0f);
	const Case cases[] = {
	        {"first face", 1.5f, 0.5f, 2, {-s, s, -s}},
	        {"second face", 0.5f, 1.5f, 4, {r, r, -3 * r}},
	        {"on the diagonal", 1, 1, 2, {-s, s, -s}},
	        {"corner c0", 0, 0, 0, {-s, s, -s}},
	        {"x edge belongs to the next tile", 2, 0.5f, 10, {0, 1, 0}},
	        {"z edge belongs to the next row", 0.5f, 2, 20, {0, 1, 0}},
	};
	for (const Case& c : cases) {
		ofVec3f point, normal;
		ofVec2f tcoord(-7, -7);
		terrain.getPointOnPlane(ofVec3f(c.x, 99, c.z), point, normal, tcoord);
		EXPECT_NEAR(point.x, c.x, 1e-5) << c.where;
		EXPECT_NEAR(point.z, c.z, 1e-5) << c.where;
		EXPECT_NEAR(point.y, c.y, 1e-4) << c.where;
		EXPECT_NEAR(normal.distance(c.normal), 0, 1e-4) << c.where;
		EXPECT_NEAR(tcoord.x, c.x / 10, 1e-5) << c.where;
		EXPECT_NEAR(tcoord.y, c.z / 100, 1e-5) << c.where;
		EXPECT_EQ(terrain.getPointOnPlane(ofVec3f(c.x, 99, c.z)), point) << c.where;
	}
}

TEST_F(GroundQueryTest, OffTheTerrainGivesThePositionBack) {
	const ofVec3f outside[] = {{-0.01f, 5, 1}, {4, 5, 1}, {3, 5, 3}, {1, 5, 4}, {1, 5, -0.5f}};
	for (const ofVec3f& q : outside) {
		ofVec3f point(9, 9, 9), normal(9, 9, 9);
		ofVec2f tcoord(0.25f, 0.75f);
		terrain.getPointOnPlane(q, point, normal, tcoord);
		EXPECT_EQ(point, q);
		EXPECT_EQ(normal, ofVec3f(0, 1, 0));
		EXPECT_EQ(tcoord, ofVec2f(0.25f, 0.75f)) << "the caller's coordinate stays";
		EXPECT_EQ(terrain.getFboTCoordFromWorldPos(q), ofVec2f(0, 0));
	}
}

TEST_F(TerrainTest, CanvasMappingIs48PixelsPerUnitAndWraps) {
	terrain.addTiles(ofVec3f(0, 0, 20), 0);
	const float W = static_cast<float>(terrain.getCanvasWidth());
	const float H = static_cast<float>(terrain.getCanvasHeight());
	const float periodX = W / 48;
	const float periodZ = H / 48;

	ofVec2f p = terrain.getFboTCoordFromWorldPos(ofVec3f(1, 0, 10));
	EXPECT_NEAR(p.x, 48, 0.05f);
	EXPECT_NEAR(p.y, 480, 0.05f);
	// Left of x 0 the canvas wraps to its right edge.
	p = terrain.getFboTCoordFromWorldPos(ofVec3f(-1, 0, 10));
	EXPECT_NEAR(p.x, W - 48, 0.05f);

	const ofVec3f points[] = {{3.3f, 0, 6.1f}, {-17.25f, 0, 30.7f}, {0.01f, 0, 2.2f}};
	for (const ofVec3f& w : points) {
		ofVec2f here = terrain.getFboTCoordFromWorldPos(w);
		EXPECT_LT(here.distance(terrain.getFboTCoordFromWorldPos(w + ofVec3f(periodX, 0, 0))), 0.1f) << w;
		if (w.z + periodZ < terrain.frontZ) {
			EXPECT_LT(here.distance(terrain.getFboTCoordFromWorldPos(w + ofVec3f(0, 0, periodZ))), 0.1f) << w;
		}
		EXPECT_GE(here.x, 0);
		EXPECT_LT(here.x, W);
		EXPECT_GE(here.y, 0);
		EXPECT_LT(here.y, H);
	}
	EXPECT_EQ(terrain.getMeshTcoordInFboSpace(ofVec2f(1.25f, -0.25f)), ofVec2f(0.25f * W, 0.75f * H));
}

} // namespace
