// Blobs: connected groups of ink pixels of an engine image, each with its own
// raster and bounding box, found by tracing horizontal runs.
#pragma once

#include <cstdint>
#include <vector>

#include "icrengine/support.h"

namespace icr {

// Attribute flags: which derived values a blob keeps current.
constexpr int AttrPosition = 0x01;
constexpr int AttrCorner = 0x02;
constexpr int AttrCentre = 0x04;
constexpr int AttrSize = 0x08;
constexpr int AttrArea = 0x10;
constexpr int AttrPixels = 0x20;
constexpr int AttrAll = 0x3F;

struct Blob {
    std::vector<std::uint8_t> raster;   // w x h, 1 for the blob's pixels
    int x = 0, y = 0;                   // top-left corner in the field image
    int x2 = 0, y2 = 0;                 // inclusive far corner
    int cx = 0, cy = 0;                 // x + w / 2, y + h / 2
    int w = 0, h = 0;
    int area = 0;
    int pixels = 0;

    std::uint8_t at(int col, int row) const { return raster[static_cast<std::size_t>(row) * w + col]; }
};

// A list owns its blobs; every list of the recognition paths keeps all attributes.
using BlobList = std::vector<Blob>;

void recomputeAttributes(Blob& b, int flags);
Blob makeBlob(std::vector<std::uint8_t> raster, int x, int y, int w, int h, int flags = AttrAll);
// Removes entry i (the later ones move down); out of range is an error.
void removeBlob(BlobList& list, int i);
// Index of the first blob whose box holds b's box (all sides inclusive), else -1.
int containingBlob(const BlobList& list, const Blob& b);
// Integer attributes a list can be sorted or searched by.
enum class BlobKey { Height, Width, CentreX, CentreY, Area, Pixels };
int blobAttribute(const Blob& b, BlobKey key);
// Reorders the list by one attribute (SortAscending or SortDescending).
void sortBlobs(BlobList& list, BlobKey key, int order);
// Index of the first blob with the greatest value of the attribute (stored in
// *value when given); -1 for an empty list.
int largestAttribute(const BlobList& list, BlobKey key, int* value = nullptr);
// Greatest height in the list; 0 when empty.
int tallestHeight(const BlobList& list);

// One horizontal run of ink: row, start and end (exclusive) column.
struct Run {
    std::uint16_t row = 0;
    int start = 0;
    int end = 0;
};

constexpr int Connect4 = 44;
constexpr int Connect8 = 88;
constexpr std::size_t RunListMaxSize = 0x800000;

// Traces the blob at the first ink pixel found scanning column by column from
// (scanX, scanY): the rest of that column, then whole columns. Clears the
// blob's pixels in the image, fills the box-sized raster, its position and its
// runs, and moves the scan position to the seed pixel. Returns false when no
// ink remains from the scan position on.
bool findBlob(Image& img, int& scanX, int& scanY, int connectivity, Blob& blob, std::vector<Run>& runs);

// Every blob of the rectangle, in the order of discovery, with the lengths of
// all their runs. False (and an empty list) when the rectangle holds no ink.
struct FieldBlobs {
    BlobList blobs;
    std::vector<int> runLengths;
};
bool findFieldBlobs(const Image& img, const Rect& rect, FieldBlobs& out);
// The same for a field or cell that may be blank: false (and an empty list)
// as well when the whole image holds fewer than 20 ink pixels.
bool getCharsFromImage(const Image& img, const Rect& rect, FieldBlobs& out);

} // namespace icr
