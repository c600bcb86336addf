// The picture of the screen enlarged to the video's size the way the window shows it: at
// 4:3 in the middle of the frame (black around it when the frame is not 4:3), first
// repeated by whole numbers of pixels across and down until it is at least as large as
// that area, then scaled smoothly down to it. At the default size of 1280 x 960 a 640-wide
// mode is repeated exactly twice across, so that every pixel of it is two columns of the
// video: the colour planes of yuv420p, half as wide, then hold one pixel's colour each and
// coloured text keeps its edges.
#pragma once

#include <cstdint>
#include <vector>

// Its buffers, kept from one picture to the next.
struct PictureScaler {
    std::vector<uint8_t> repeated, shrunk;
};

// rgb: width x height pixels, 3 bytes each; out receives outWidth x outHeight, 3 bytes
// each. Both output sizes are even.
void ScalePicture(PictureScaler* scaler, const uint8_t* rgb, int width, int height, int outWidth,
                  int outHeight, std::vector<uint8_t>* out);
void FreePictureScaler(PictureScaler* scaler);

// The 4:3 area of the picture in a frame of width x height: even position and size.
struct PictureArea {
    int x, y, width, height;
};
PictureArea PictureAreaIn(int width, int height);
