/*
 * Tests camera motion at three levels: the progress clock of a single CameraWaypoint, a
 * GlidingCamera that eases through its queued waypoints on each postUpdate and can also jump,
 * clear its queue or shake, and a ContextBlender that owns a GlidingCamera and moves it after the
 * screen's tick within update. Each test drives time by hand through the dt argument, so every
 * expected position follows from the durations and delays set on the waypoints.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/CameraWaypoint.h"
#include "ui/ContextBlender.h"
#include "ui/GlidingCamera.h"

TEST(CameraWaypointTest, ProgressClampsAndTheClockStops) {
    CameraWaypoint w(0, 100, -400);
    w.duration = 0.5;
    // A duration of 0.5 with steps of 0.2 adds 0.4 progress per update, giving 0.4 and 0.8, then
    // 1.2 clamped to 1.0, then 1.0 again.
    const float expected[] = {0.4f, 0.8f, 1.0f, 1.0f};
    for (float e : expected) {
        w.update(0, 0.2);
        EXPECT_FLOAT_EQ(w.progress, e);
    }
    // The clock stops once progress reaches 1, so three steps make 0.6 and the fourth step adds
    // nothing.
    EXPECT_NEAR(w.waypointTime, 0.6, 1e-12);
}

TEST(CameraWaypointTest, ZeroDurationJumpsAtOnce) {
    CameraWaypoint w(0, 100, -400);
    w.duration = 0.0;
    // A zero duration still finishes on the first step, which here is only 10 ms.
    w.update(0, 0.01);
    EXPECT_FLOAT_EQ(w.progress, 1.0f);
}

TEST(GlidingCameraTest, EasesTowardsTheFirstThenRestsAtTheSecond) {
    GlidingCamera camera;
    camera.jumpTo(0, 0, -400);
    auto* first = camera.addWaypoint(0, 100, -400, 1.0);
    first->easing = INTERPOLATE_LINEAR;
    auto* second = camera.addWaypoint(0, 300, -400, 2.0);
    second->easing = INTERPOLATE_LINEAR;
    // At 0.5 s the first waypoint is at progress 0.5, which is y 50, and the second is at 0.25, so
    // y is 50 + 250 × 0.25 = 112.5.
    camera.postUpdate(0, 0.5);
    // Halfway to the first (50), and from there a quarter of the way to the second.
    EXPECT_FLOAT_EQ(camera.position.y, 50.0f + (300.0f - 50.0f) * 0.25f);
    EXPECT_EQ(camera.countChildren(), 2);
    // A total of 2.0 s brings the second waypoint to progress 1, which ends the camera at its
    // point.
    camera.postUpdate(0, 1.5);
    EXPECT_FLOAT_EQ(camera.position.y, 300.0f);
    // The second completed: the first is gone.
    EXPECT_EQ(camera.countChildren(), 1);
    EXPECT_EQ(camera.firstChild, second);
    camera.postUpdate(0, 1.0);
    EXPECT_FLOAT_EQ(camera.position.y, 300.0f);
    EXPECT_FLOAT_EQ(camera.target.y, 300.0f);
}

TEST(GlidingCameraTest, DelayedWaypointHoldsTheCameraUntilItsTurn) {
    GlidingCamera camera;
    camera.jumpTo(0, 0, -400);
    auto* first = camera.addWaypoint(0, 100, -400, 0.0);
    auto* later = camera.addWaypoint(0, 500, -400, 1.0);
    later->delay = 0.5;
    later->easing = INTERPOLATE_LINEAR;
    // The first waypoint has zero duration, so y is 100 at once, and the later waypoint's 0.5 s
    // delay holds its progress at 0 through the first two steps.
    camera.postUpdate(0, 0.25);
    EXPECT_FLOAT_EQ(camera.position.y, 100.0f);
    camera.postUpdate(0, 0.25);
    EXPECT_FLOAT_EQ(camera.position.y, 100.0f);
    EXPECT_FLOAT_EQ(later->progress, 0.0f);
    // The later waypoint's clock then runs 0.5 of its 1.0 s, giving 100 + 400 × 0.5 = 300, and the
    // finished first waypoint stays queued while the later one is still moving.
    camera.postUpdate(0, 0.5);
    EXPECT_FLOAT_EQ(camera.position.y, 300.0f);
    EXPECT_EQ(camera.firstChild, first);
}

TEST(GlidingCameraTest, JumpToEmptiesTheQueue) {
    GlidingCamera camera;
    camera.addWaypoint(0, 100, -400, 1.0);
    camera.addWaypoint(0, 200, -400, 1.0);
    camera.jumpTo(0, 424, -400);
    EXPECT_EQ(camera.countChildren(), 0);
    camera.postUpdate(0, 1.0);
    EXPECT_FLOAT_EQ(camera.position.y, 424.0f);
    EXPECT_FLOAT_EQ(camera.position.z, -400.0f);
}

TEST(GlidingCameraTest, ShakeDecaysToNothing) {
    GlidingCamera camera;
    camera.shakeDuration = 0.5;
    camera.shakeAmplitude = 10.0f;
    camera.postUpdate(0, 0.25);
    // With a shakeTime of 0.25 the expected offset is cos(8) × 0.25 × 10, about -0.36.
    EXPECT_FLOAT_EQ(camera.shakeOffset, float(std::cos(0.25 * 32.0) * 0.25 * 10.0));
    camera.postUpdate(0, 1.0);
    EXPECT_FLOAT_EQ(camera.shakeOffset, 0.0f);
    // The overshooting step leaves shakeTime at shakeDuration rather than at 1.25, and it leaves
    // the offset at zero.
    EXPECT_DOUBLE_EQ(camera.shakeTime, 0.5);
}

TEST(ContextBlenderTest, HasAGlidingCamera) {
    ContextBlender blender;
    ASSERT_NE(blender.getGlidingCamera(), nullptr);
    // pCamera is the same object, so code that holds the base Camera pointer moves together with
    // the gliding camera.
    EXPECT_EQ(static_cast<Camera*>(blender.getGlidingCamera()), blender.pCamera);
}

namespace {

// A screen that, in the tick of its first frame, sends its camera to y = 200 at once.
struct SendingBlender : ContextBlender {
    void tickContents(double total, double dt) override {
        ContextBlender::tickContents(total, dt);
        // The test ticks++ == 0 holds only on the first tick, and keeping z with a zero duration
        // makes the move a pure jump in y.
        if (ticks++ == 0) getGlidingCamera()->addWaypoint(0, 200, getGlidingCamera()->position.z, 0.0);
    }
    int ticks = 0;
};

}  // namespace

// The camera moves after the screen's tick: a waypoint queued in a tick moves it in that frame,
// and the view drawn in that frame is the moved one.
TEST(ContextBlenderTest, AWaypointQueuedInATickCountsFromThatFrame) {
    SendingBlender blender;
    GlidingCamera* camera = blender.getGlidingCamera();
    camera->jumpTo(0, 0, -400);
    // Even with a dt of 0 the zero-duration waypoint completes, and eye and lookAt, which are
    // checked only to within 1 unit, already show the move in this frame.
    blender.update(0, 0);
    EXPECT_EQ(blender.ticks, 1);
    EXPECT_FLOAT_EQ(camera->position.y, 200.0f);
    EXPECT_FLOAT_EQ(camera->target.y, 200.0f);
    EXPECT_NEAR(camera->eye.y, 200.0f, 1.0f);
    EXPECT_NEAR(camera->lookAt.y, 200.0f, 1.0f);
}
