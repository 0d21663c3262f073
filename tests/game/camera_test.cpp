/*
 * Drives the pinch zoom and drag pan components against a real orthographic camera, frame by
 * frame, with made-up pointer events. A test adds a component to the camera's object, sets its
 * fields and steps one frame before any finger touches. It then pushes events, steps again and
 * compares the camera's size or position with a value worked out by hand. The events go to the
 * touch object of the test's own runtime, and the frame step is what lets the components act on
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/touch.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "game/drag_pan_camera.h"
#include "game/pinch_zoom_camera.h"
#include "game/screen_utils.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// The numbers in the tests come from this camera: size 20 shows 40 units over 1920 pixels, so one
// pixel is 40 / 1920, about 0.0208 units, and the 1080 pixels of width show 22.5 units.
class CameraTest : public testsupport::EngineTest {
  protected:
    CameraTest() : _object(SceneObject::Create("Main Camera")) {
        _object.GetTransform().SetPosition({0, 0, -10});
        _camera = &_object.AddComponent<engine::Camera>();
        _camera->SetMain();
        _camera->SetPixelSize(1080, 1920);
        _camera->SetOrthographicSize(20);
    }
    void Push(const engine::PointerEvent& e) { engine::Touch::Of(Rt()).Push(e); }
    // Two fingers about the screen centre, `spread` pixels from it.
    void Pinch(float from, float to, int steps) {
        // Both fingers go down within one frame and stand still for it, so the first move is
        // measured from the spread `from`.
        Push(engine::MakePointerDown(1, {540 - from, 960}));
        Push(engine::MakePointerDown(2, {540 + from, 960}));
        StepFrame();
        for (int i = 1; i <= steps; ++i) {
            // The multiplication by a float comes first, so i / steps is not an integer division.
            // From 100 to 200 in 4 steps gives 125, 150, 175 and 200.
            float s = from + (to - from) * i / steps;
            Push(engine::MakePointerMove(1, {540 - s, 960}));
            Push(engine::MakePointerMove(2, {540 + s, 960}));
            StepFrame();
        }
    }
    // Pinch() leaves both fingers down; this ends the gesture, and its frame also advances any
    // glide still under way.
    void Release() {
        Push(engine::MakePointerUp(1, {0, 0}));
        Push(engine::MakePointerUp(2, {0, 0}));
        StepFrame();
    }

    // A reference into the scene, which owns the object. Once a test destroys it, neither this nor
    // _camera may be used again.
    SceneObject& _object;
    engine::Camera* _camera = nullptr;
};

TEST_F(CameraTest, ScreenSizeInUnitsFollowsTheOrthographicSizeAndAspect) {
    // The height is twice the orthographic size, 2 * 20 = 40, and the width is that times the
    // aspect, 40 * 1080 / 1920 = 22.5.
    Vector2 s = ScreenUtils::ScreenSizeInUnits(_camera);
    EXPECT_FLOAT_EQ(s.y, 40);
    EXPECT_FLOAT_EQ(s.x, 40 * 1080.0f / 1920.0f);
    // A null camera stands for the main one, which the fixture's SetMain() has made this same
    // camera.
    EXPECT_EQ(ScreenUtils::ScreenSizeInUnits(nullptr), s);
}

// The other tests set just the fields they are about and lean on these defaults for the rest, such
// as the damping of -1 that makes a pinch act at once.
TEST_F(CameraTest, NewComponentsCarryTheirDefaults) {
    auto& pinch = _object.AddComponent<PinchZoomCamera>();
    EXPECT_FLOAT_EQ(pinch.zoom, 50);
    EXPECT_FLOAT_EQ(pinch.damping, -1);
    EXPECT_FALSE(pinch.clamp);
    EXPECT_FLOAT_EQ(pinch.clampMin, 10);
    EXPECT_FLOAT_EQ(pinch.clampMax, 60);
    EXPECT_FALSE(pinch.relative);
    EXPECT_FALSE(pinch.ignoreZ);
    EXPECT_TRUE(pinch.Use.IgnoreStartedOverUI);
    auto& drag = _object.AddComponent<DragPanCamera>();
    EXPECT_FLOAT_EQ(drag.sensitivity, 1);
    EXPECT_FLOAT_EQ(drag.damping, -1);
    EXPECT_FLOAT_EQ(drag.inertia, 0);
    EXPECT_TRUE(drag.Use.IgnoreStartedOverUI);
    EXPECT_EQ(drag.ScreenDepth.Mode, engine::ScreenDepth::Conversion::WorldPlane);
    EXPECT_FALSE(drag.GetBottomShiftValue);
}

TEST_F(CameraTest, PinchWithoutDampingZoomsAtOnceWithinTheClamp) {
    auto& pinch = _object.AddComponent<PinchZoomCamera>();
    pinch.zoom = 20;
    pinch.clamp = true;
    pinch.clampMin = 20.0f / 3;
    pinch.clampMax = 20;
    StepFrame();
    EXPECT_FLOAT_EQ(pinch.currentZoom, 20);
    // The size scales by the old spread over the new one: 20 * 100 / 200 = 10.
    Pinch(100, 200, 4);  // spreading the fingers halves the size
    EXPECT_NEAR(pinch.zoom, 10, 1e-3);
    EXPECT_NEAR(_camera->OrthographicSize(), 10, 1e-3);
    // Unclamped, this would ask for 10 * 100 / 800 = 1.25, so the result stops at clampMin, about
    // 6.67.
    Pinch(100, 800, 4);  // far past the closest zoom
    EXPECT_FLOAT_EQ(pinch.zoom, 20.0f / 3);
    Release();
    // Closing to a tenth of the spread asks for about 66.7, so the result stops at clampMax.
    Pinch(200, 20, 4);  // and back out past the widest
    EXPECT_FLOAT_EQ(pinch.zoom, 20);
}

TEST_F(CameraTest, PinchWithDampingGlidesTheCurrentZoom) {
    auto& pinch = _object.AddComponent<PinchZoomCamera>();
    pinch.zoom = 20;
    pinch.damping = 10;
    StepFrame();
    // One step moves the target `zoom` straight to 10, while currentZoom starts its way down from
    // 20.
    Pinch(100, 200, 1);
    Release();
    EXPECT_NEAR(pinch.zoom, 10, 1e-3);
    // Each frame closes 1 - e^(-10 / 60) of the gap.
    float previous = pinch.currentZoom;
    EXPECT_GT(previous, 10.5f);
    EXPECT_LT(previous, 20);
    for (int i = 0; i < 5; ++i) {
        StepFrame();
        // The factor is about 0.154 for a frame of 1/60 second, so a gap of 10 shrinks to about
        // 8.46 in one frame.
        float expected = previous + (10 - previous) * (1 - std::exp(-10.0f / 60.0f));
        EXPECT_NEAR(pinch.currentZoom, expected, 1e-3);
        EXPECT_FLOAT_EQ(_camera->OrthographicSize(), pinch.currentZoom);
        previous = pinch.currentZoom;
    }
    // Three seconds at damping 10 leave e^-30 of the gap, far below the tolerance.
    Driver().AdvanceSeconds(3);
    EXPECT_NEAR(pinch.currentZoom, 10, 1e-3);
}

TEST_F(CameraTest, RelativeZoomKeepsThePointUnderTheFingersInPlace) {
    auto& pinch = _object.AddComponent<PinchZoomCamera>();
    pinch.zoom = 20;
    pinch.relative = true;
    pinch.ignoreZ = true;
    StepFrame();
    // Fingers about a point right of the centre.
    Vector2 centre{840, 960};
    // This point is 300 pixels right of the centre, 6.25 units at size 20 but 3.125 at size 10. To
    // keep it under the fingers the camera has to move 3.125 units right.
    Vector3 before = _camera->ScreenToWorldOnPlane(centre, 0);
    Push(engine::MakePointerDown(1, {centre.x - 50, 960}));
    Push(engine::MakePointerDown(2, {centre.x + 50, 960}));
    StepFrame();
    Push(engine::MakePointerMove(1, {centre.x - 100, 960}));
    Push(engine::MakePointerMove(2, {centre.x + 100, 960}));
    StepFrame();
    EXPECT_NEAR(_camera->OrthographicSize(), 10, 1e-3);
    Vector3 after = _camera->ScreenToWorldOnPlane(centre, 0);
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    // With ignoreZ the correction moves the camera in x and y and leaves its depth alone.
    EXPECT_FLOAT_EQ(_camera->GetTransform().Position().z, -10);
}

TEST_F(CameraTest, WithoutAnyCameraTheZoomLogsTheErrorAndChangesNothing) {
    auto& o = SceneObject::Create("Rig");
    auto& pinch = o.AddComponent<PinchZoomCamera>();
    // The only camera goes before the first frame, and the rig carries none of its own, so there
    // is nothing to fall back on.
    SceneObject::Destroy(&_object);
    StepFrame();
    EXPECT_TRUE(Logs().Contains(PinchZoomCamera::NO_CAMERA_ERROR));
    EXPECT_FLOAT_EQ(pinch.currentZoom, 50);
}

TEST_F(CameraTest, ThePinchDrivesItsOwnCameraBeforeTheMainOne) {
    auto& other = SceneObject::Create("Other").AddComponent<engine::Camera>();
    auto& pinch = _object.AddComponent<PinchZoomCamera>();
    pinch.zoom = 12;
    // A camera set here wins over the main one, even though the component sits on the main
    // camera's own object.
    pinch._camera = &other;
    StepFrame();
    EXPECT_FLOAT_EQ(other.OrthographicSize(), 12);
    EXPECT_FLOAT_EQ(_camera->OrthographicSize(), 20);
}

TEST_F(CameraTest, DragFollowsTheFingersAndInertiaCarriesOnAfterTheyLift) {
    auto& drag = _object.AddComponent<DragPanCamera>();
    // The limits are wide enough that they do not cut off the drag or the glide.
    drag.minXPosition = -1000;
    drag.maxXPosition = 1000;
    drag.minYPosition = -1000;
    drag.maxYPosition = 1000;
    StepFrame();
    float unitsPerPixel = 40.0f / 1920.0f;
    Push(engine::MakePointerDown(1, {500, 900}));
    StepFrame();
    Push(engine::MakePointerMove(1, {400, 900}));
    StepFrame();
    // The finger goes 100 pixels left, so the camera goes about 2.08 units right.
    EXPECT_NEAR(_object.GetTransform().Position().x, 100 * unitsPerPixel, 1e-4);  // the picture follows
    Push(engine::MakePointerUp(1, {400, 900}));
    StepFrame();
    float stopped = _object.GetTransform().Position().x;
    StepFrames(10);
    EXPECT_FLOAT_EQ(_object.GetTransform().Position().x, stopped);  // no inertia without damping

    drag.damping = 8;
    drag.inertia = 0.9f;
    Push(engine::MakePointerDown(1, {500, 900}));
    StepFrame();
    Push(engine::MakePointerMove(1, {400, 900}));
    StepFrame();
    Push(engine::MakePointerUp(1, {400, 900}));
    StepFrame();
    // Gives the distance moved in one frame, which stands for the speed of the glide.
    auto step = [&] {
        float before = _object.GetTransform().Position().x;
        StepFrame();
        return _object.GetTransform().Position().x - before;
    };
    float first = step();
    EXPECT_GT(first, 0);  // it glides on
    StepFrames(300);
    float later = step();
    // After 300 more frames the camera still creeps forward, so the glide fades out and does not
    // stop dead or turn back.
    EXPECT_GT(later, 0);
    EXPECT_LT(later, first * 0.1f);  // ever slower
}

}  // namespace
