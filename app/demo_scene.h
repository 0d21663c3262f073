#pragma once
// A small scene that shows the renderer and the UI toolkit at work: a camera, a gradient backdrop drawn by a
// vertex shader, a few generated sprites, and an overlay canvas with a title, a rich-text counter, a
// progress bar and a button that counts its taps. It stands in for the game's scenes until they exist.

#include <string>

// Builds the scene's objects in the current runtime's active scene, headed by `heading`.
void BuildDemoScene(const std::string& heading);
