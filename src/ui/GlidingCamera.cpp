/*
 * Each frame, the position starts at restPosition and is blended toward every waypoint in queue
 * order by that waypoint's progress and easing, so later waypoints pull from wherever earlier ones
 * left it. Waypoints still in their delay are skipped. The look-at follows at its own depth, and a
 * decaying shake offset is updated.
 */
#include "ui/GlidingCamera.h"

#include <cmath>

#include "ui/CameraWaypoint.h"

GlidingCamera::GlidingCamera() { restPosition = position; }

void GlidingCamera::jumpTo(float x, float y, float z) {
    restPosition = Vector3(x, y, z);
    position = restPosition;
    // Keeps the look-at's depth, as postUpdate does.
    target = Vector3(x, y, target.z);
    while (lastChild) static_cast<QelBase*>(lastChild)->release();
    Camera::update(0.0, 0.0);
}

CameraWaypoint* GlidingCamera::addWaypoint(float x, float y, float z, double duration) {
    auto* w = new CameraWaypoint(x, y, z);
    w->duration = duration;
    addChild(w);
    return w;
}

void GlidingCamera::postUpdate(double time, double dt) {
    Vector3 p = restPosition;
    for (BasicLink* l = firstChild; l;) {
        BasicLink* next = l->next;
        auto* w = static_cast<CameraWaypoint*>(l);
        if (w->delay > 0) {
            w->delay -= dt;
            l = next;
            continue;
        }
        w->update(time, dt);
        p = interpolateVector(p, w->position, w->progress, w->easing);
        if (w->progress >= 1.0f && w->prev) {
            // The earlier waypoint no longer affects the result.
            auto* earlier = static_cast<QelBase*>(w->prev);
            removeChild(earlier);
            earlier->release();
        }
        l = next;
    }
    position = p;
    target = Vector3(p.x, p.y, target.z);
    if (shakeTime < shakeDuration) {
        shakeTime += dt;
        if (shakeTime < 0) shakeTime = 0;
        if (shakeTime > shakeDuration) shakeTime = shakeDuration;
        // The offset oscillates as cos(32 t) and shrinks linearly to 0 at shakeDuration: a
        // duration of 0.5 and an amplitude of 2 give 1.0 at t = 0.
        shakeOffset = float(std::cos(shakeTime * 32.0) * (shakeDuration - shakeTime) * shakeAmplitude);
    }
    Camera::update(time, dt);
}
