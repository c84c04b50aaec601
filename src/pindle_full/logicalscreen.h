#pragma once
// The game's logical screen: every screen place of the game (menus, boxes, the camera's view,
// the canvas strokes are drawn on) is in these units, whatever the window's size; the graphics
// task scales the whole to the window.

namespace pindle {

constexpr int kLogicalScreenWidth = 1024;
constexpr int kLogicalScreenHeight = 768;

}  // namespace pindle
