// The five full-screen images and the operation that shows them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"

// A header of three little-endian words (width 80, height 25, length 4000), then the 2000
// cells as they stand in video memory.
constexpr std::size_t kScreenImageHeader = 6;
constexpr std::size_t kScreenImageBytes = kScreenImageHeader + pc::kPageBytes;
using ScreenImage = std::array<std::uint8_t, kScreenImageBytes>;

// The image's cells: pc::kPageBytes bytes, laid out as the text page.
inline const std::uint8_t* Image_Cells(const ScreenImage& image) { return image.data() + kScreenImageHeader; }

const ScreenImage& Menu_Screen();
const ScreenImage& Courier_Screen();
const ScreenImage& Distro_Screen();
const ScreenImage& Util_Screen();
const ScreenImage& Closing_Screen();

// Copies the image's 4000 cell bytes to the colour text page in one block.
void Show_Screen(const ScreenImage& image);
