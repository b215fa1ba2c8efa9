// Golden screenshots: compare an image of palette indices, pixel for pixel, with a PNG committed
// in tests/golden.
//
// On a mismatch NAME-ACTUAL.png is written beside the golden and the check fails; a missing
// golden is written from the image and the check fails too, so that a new golden is always looked
// at before it is committed (tests/golden/README.md).
//
//   EXPECT_TRUE(screenMatchesGolden("explorer_panel"));
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/textscreen.h"

inline std::string goldenPath(const std::string& name) {
    return std::string(DORV_GOLDEN_DIR) + "/" + name + ".png";
}

// Reads a PNG as 8-bit RGB; false when it cannot be read.
inline bool readRgbPng(const std::string& path, std::vector<uint8_t>& rgb, int& width,
                       int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

// Compares palette indices through their colours (the 16 colours of a palette are distinct).
inline ::testing::AssertionResult matchesGolden(const std::string& name, const uint8_t* pixels,
                                                int width, int height,
                                                const uint8_t colours[16][3]) {
    const std::string path = goldenPath(name);
    if (!std::filesystem::exists(path)) {
        writeIndexedPngWithColours(path, pixels, width, height, colours);
        return ::testing::AssertionFailure()
               << "no golden image " << path << ": written now; look at it, then commit it";
    }
    std::vector<uint8_t> golden;
    int goldenWidth = 0, goldenHeight = 0;
    if (!readRgbPng(path, golden, goldenWidth, goldenHeight))
        return ::testing::AssertionFailure() << "cannot read " << path;
    long differing = 0;
    int firstX = -1, firstY = -1;
    if (goldenWidth == width && goldenHeight == height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * width + x;
                if (std::memcmp(&golden[at * 3], colours[pixels[at] & 0x0F], 3) == 0) continue;
                if (differing++ == 0) firstX = x, firstY = y;
            }
        if (differing == 0) return ::testing::AssertionSuccess();
    }
    const std::string actual = std::string(DORV_GOLDEN_DIR) + "/" + name + "-ACTUAL.png";
    writeIndexedPngWithColours(actual, pixels, width, height, colours);
    auto failure = ::testing::AssertionFailure() << name << " differs from its golden image";
    if (differing == 0)
        failure << ": size " << width << " x " << height << ", golden " << goldenWidth << " x "
                << goldenHeight;
    else
        failure << " in " << differing << " pixels, the first at (" << firstX << ", " << firstY
                << ")";
    return failure << "; see " << actual;
}

// The graphics surface with the current palette (no mouse cursor).
inline ::testing::AssertionResult screenMatchesGolden(const std::string& name) {
    uint8_t colours[16][3];
    for (int i = 0; i < 16; ++i)
        paletteIndexToRgb(i, colours[i]);
    return matchesGolden(name, framebufferPixels(), SCREEN_WIDTH, SCREEN_HEIGHT, colours);
}

// The active text screen as renderTextScreen draws it.
inline ::testing::AssertionResult textScreenMatchesGolden(const std::string& name) {
    std::vector<uint8_t> pixels(SCREEN_WIDTH * SCREEN_HEIGHT);
    const int height = renderTextScreen(pixels.data(), static_cast<int>(pixels.size()));
    uint8_t colours[16][3];
    for (int i = 0; i < 16; ++i)
        textPaletteIndexToRgb(i, colours[i]);
    return matchesGolden(name, pixels.data(), SCREEN_WIDTH, height, colours);
}
