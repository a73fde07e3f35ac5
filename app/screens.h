// The five full-screen images and the operation that shows them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Three little-endian words (width 80, height 25, length 4000), then the 2000 cells.
constexpr std::size_t kScreenImageBytes = 4006;
using ScreenImage = std::array<std::uint8_t, kScreenImageBytes>;

const ScreenImage& Menu_Screen();
const ScreenImage& Courier_Screen();
const ScreenImage& Distro_Screen();
const ScreenImage& Util_Screen();
const ScreenImage& Closing_Screen();

// Copies the image's 4000 cell bytes to the colour text page in one block.
void Show_Screen(const ScreenImage& image);
