#pragma once

#include <QColor>
#include <filesystem>

namespace tessivar {

// Draws a picture of one colour and saves it in the format its extension names.
void DrawPicture(const std::filesystem::path& file, int width, int height, QColor color);

// The tree the publishing tests start from ("name" in name order):
//   人物/肖像/0坏.png    not a picture at all (bytes that decode to nothing)
//   人物/肖像/a.jpeg     640 x 480
//   人物/空/             no pictures: left out
//   风景/城市/三.png     120 x 400
//   风景/城市/说明.txt   not a picture file: left out
//   风景/山水/一.png     300 x 200
//   风景/山水/二.jpg     50 x 60
//   .hidden/x/y.png      hidden: left out
void WriteSampleTree(const std::filesystem::path& source);

}  // namespace tessivar
