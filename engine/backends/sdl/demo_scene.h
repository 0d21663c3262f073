#pragma once
// A small scene that shows the renderer and the UI toolkit at work: a camera, a gradient backdrop drawn by a
// vertex shader, a few generated sprites, and an overlay canvas with a title, a rich-text counter, a
// progress bar and a button that counts its taps.

namespace engine {

class Runtime;

// Builds the scene's objects in the runtime's active scene.
void BuildDemoScene(Runtime& runtime);

}  // namespace engine
