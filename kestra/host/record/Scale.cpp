#include "host/record/Scale.h"

#include <algorithm>
#include <cstring>

namespace {

// Each pixel of rgb kx times across and each row ky times down.
void Repeat(const uint8_t* rgb, int width, int height, int kx, int ky, std::vector<uint8_t>* out) {
    size_t rowBytes = static_cast<size_t>(width) * kx * 3;
    out->resize(rowBytes * height * ky);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out->data() + rowBytes * y * ky;
        const uint8_t* source = rgb + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < kx; ++k)
                memcpy(row + (static_cast<size_t>(x) * kx + k) * 3, source + x * 3, 3);
        for (int k = 1; k < ky; ++k)
            memcpy(row + rowBytes * k, row, rowBytes);
    }
}

// An area filter from n samples down to m (m <= n < 2m): output i covers the source from
// i * n / m to (i + 1) * n / m, and each source sample counts by how much of it lies there
// (weights in 1/65536, summing to 65536; at most three samples).
struct Taps {
    int first, count;
    uint32_t weight[3];
};

std::vector<Taps> AreaTaps(int n, int m) {
    std::vector<Taps> taps(m);
    for (int i = 0; i < m; ++i) {
        // In units of 1 / m of a source sample: output i is [i n, (i + 1) n).
        int64_t start = static_cast<int64_t>(i) * n, end = start + n;
        Taps& t = taps[i];
        t.first = static_cast<int>(start / m);
        t.count = 0;
        uint32_t sum = 0;
        for (int64_t j = t.first; j * m < end && t.count < 3; ++j) {
            int64_t overlap = std::min(end, (j + 1) * m) - std::max(start, j * m);
            t.weight[t.count] = static_cast<uint32_t>(overlap * 65536 / n);
            sum += t.weight[t.count++];
        }
        t.weight[t.count - 1] += 65536 - sum;
    }
    return taps;
}

uint8_t Blend(const Taps& t, const uint8_t* sample, size_t step) {
    uint32_t v = 32768;
    for (int k = 0; k < t.count; ++k)
        v += t.weight[k] * sample[k * step];
    return static_cast<uint8_t>(v >> 16);
}

// Rows of rowBytes from n rows down to m, into out (rows of outStride bytes). Whole rows at
// a time with the weights fixed, which the compiler turns into vector code.
void ShrinkRows(const uint8_t* in, size_t rowBytes, int n, int m, uint8_t* out, size_t outStride) {
    std::vector<Taps> taps = AreaTaps(n, m);
    for (int i = 0; i < m; ++i) {
        const Taps& t = taps[i];
        const uint8_t* a = in + rowBytes * t.first;
        const uint8_t* b = t.count > 1 ? a + rowBytes : a;
        const uint8_t* c = t.count > 2 ? b + rowBytes : b;
        uint32_t wa = t.weight[0], wb = t.count > 1 ? t.weight[1] : 0,
                 wc = t.count > 2 ? t.weight[2] : 0;
        uint8_t* row = out + outStride * i;
        for (size_t x = 0; x < rowBytes; ++x)
            row[x] = static_cast<uint8_t>((wa * a[x] + wb * b[x] + wc * c[x] + 32768) >> 16);
    }
}

// Each row of rows from n pixels across down to m, into out.
void ShrinkColumns(const uint8_t* in, int n, int m, int rows, uint8_t* out, size_t outStride) {
    std::vector<Taps> taps = AreaTaps(n, m);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = in + static_cast<size_t>(y) * n * 3;
        uint8_t* target = out + outStride * y;
        for (int i = 0; i < m; ++i)
            for (int c = 0; c < 3; ++c)
                target[i * 3 + c] = Blend(taps[i], row + taps[i].first * 3 + c, 3);
    }
}

} // namespace

PictureArea PictureAreaIn(int width, int height) {
    PictureArea a;
    if (width * 3 > height * 4) {
        a.height = height;
        a.width = height * 4 / 3 / 2 * 2;
    } else {
        a.width = width;
        a.height = width * 3 / 4 / 2 * 2;
    }
    a.x = (width - a.width) / 4 * 2;
    a.y = (height - a.height) / 4 * 2;
    return a;
}

void ScalePicture(PictureScaler* scaler, const uint8_t* rgb, int width, int height, int outWidth,
                  int outHeight, std::vector<uint8_t>* out) {
    out->assign(static_cast<size_t>(outWidth) * outHeight * 3, 0);
    if (width <= 0 || height <= 0) return;
    PictureArea area = PictureAreaIn(outWidth, outHeight);
    int kx = (area.width + width - 1) / width, ky = (area.height + height - 1) / height;
    Repeat(rgb, width, height, kx, ky, &scaler->repeated);
    int rw = width * kx, rh = height * ky;
    uint8_t* target = out->data() + (static_cast<size_t>(area.y) * outWidth + area.x) * 3;
    int targetStride = outWidth * 3;
    if (rw == area.width && rh == area.height) {
        for (int y = 0; y < rh; ++y)
            memcpy(target + static_cast<size_t>(y) * targetStride,
                   scaler->repeated.data() + static_cast<size_t>(y) * rw * 3,
                   static_cast<size_t>(rw) * 3);
        return;
    }
    // The last step only ever shrinks, by less than half: down first, then across.
    if (rw == area.width) {
        ShrinkRows(scaler->repeated.data(), static_cast<size_t>(rw) * 3, rh, area.height, target,
                   targetStride);
        return;
    }
    scaler->shrunk.resize(static_cast<size_t>(rw) * 3 * area.height);
    ShrinkRows(scaler->repeated.data(), static_cast<size_t>(rw) * 3, rh, area.height,
               scaler->shrunk.data(), static_cast<size_t>(rw) * 3);
    ShrinkColumns(scaler->shrunk.data(), rw, area.width, area.height, target, targetStride);
}

void FreePictureScaler(PictureScaler* scaler) {
    scaler->repeated = {};
    scaler->shrunk = {};
}
