#pragma once
// Draws what Bullet's debug drawing hands over (lines, spheres, boxes, triangles, contact points,
// text) with the toolkit's primitives in the current transform.

#include "LinearMath/btIDebugDraw.h"

class GLDebugDrawer : public btIDebugDraw {
public:
	GLDebugDrawer();
	~GLDebugDrawer() override;

	void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
	// The whole line takes the end colour.
	void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
	              const btVector3& toColor) override;
	using btIDebugDraw::drawSphere;
	void drawSphere(const btVector3& p, btScalar radius, const btVector3& color) override;
	using btIDebugDraw::drawTriangle;
	void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
	                  btScalar alpha) override;
	void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
	                      const btVector3& color) override;
	void reportErrorWarning(const char* warningString) override;
	void draw3dText(const btVector3& location, const char* textString) override;
	void setDebugMode(int mode) override;
	int getDebugMode() const override;

	using btIDebugDraw::drawBox;
	virtual void drawBox(const btVector3& bbMin, const btVector3& bbMax, const btVector3& color, btScalar alpha);

private:
	int debugMode = 0;
};
