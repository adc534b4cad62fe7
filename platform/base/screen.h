// The Screen of the 320x200 mode and the video modes that every layer speaks of.
#pragma once

#include <cstdint>

namespace base {

inline constexpr uint8_t GraphicsMode13h = 0x13;  // 320x200, 256 colours
inline constexpr uint8_t TextMode03h = 0x03;      // 80x25 colour text
inline constexpr int Mode13hRefreshHz = 70;       // the VGA's refresh in the 320x200 mode

inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 200;
inline constexpr int ScreenBytes = ScreenWidth * ScreenHeight;

}  // namespace base
