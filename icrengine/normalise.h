// Size normalisation and slant correction of character blobs into 32 x 32
// image-set entries of 0 and 1 bytes.
#pragma once

#include <vector>

#include "icrengine/blobs.h"
#include "icrengine/support.h"

namespace icr {

constexpr int CharSize = 32;          // entry width and height
constexpr int CharInkWidth = 20;      // columns the character fills

// Zooms the columns (or rows) of an image by the factor f, the way the
// normalisation does: new size = integer part of (size x f + 0.5).
Image zoomColumns(const Image& src, double f);
Image zoomRows(const Image& src, double f);

// One 32 x 32 entry per blob, in list order: the ink box zoomed to 20 x 32,
// centred, then its stroke thickness evened out by erosion or dilation. The
// factors 20 / ink width and 32 / ink height go to fx and fy when given.
// An empty list gives a set without entries.
ImgSet normBlobs8(const BlobList& blobs, std::vector<float>* fx = nullptr, std::vector<float>* fy = nullptr);

// Removes the slant of one w x h entry by shifting each row; returns the slope
// (0 when the entry is copied unchanged).
float shearChar8(const std::uint8_t* in, std::uint8_t* out, int w, int h);
ImgSet shearSet8(const ImgSet& set, std::vector<float>* slopes = nullptr);

} // namespace icr
