// Shared base of the recognition engine: the error type every routine raises,
// the engine image, image sets with their descriptive header, the index sort,
// the selection median, histograms, bit packing, padding, the line rasteriser
// and the one-dimensional minimiser.
//
// No routine here ends the process or shows anything: a failed check throws
// icr::EngineError, whose text is what the caller finally gets from
// icrGetLastError. Everything works on caller-owned values; nothing is
// thread-safe and nothing keeps state between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace icr {

class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "ERROR: routine", "ERROR: routine: message" or "ERROR: routine: message: detail".
std::string fatalText(const char* routine, const char* message, const char* detail);
// "ERROR: routine: call: detail (errno; system text)", the detail and the text optional.
std::string systemErrorText(const char* routine, const char* call, const char* detail, int err);
[[noreturn]] void fatal(const char* routine, const char* message = nullptr, const char* detail = nullptr);
[[noreturn]] void fatal(const char* routine, const std::string& message, const char* detail = nullptr);
[[noreturn]] void systemError(const char* routine, const char* call, const char* detail, int err);

// One byte per pixel, rows top to bottom, no padding. In the recognition paths
// a pixel is 1 for ink and 0 for background.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint8_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

// Inclusive rectangle of an engine image.
struct Rect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};
inline Rect wholeImage(const Image& img) { return Rect{0, 0, img.width - 1, img.height - 1}; }

// A cleared image; width, height and depth must be positive and the pixels
// countable in an int ("Invalid dimension").
// Only depth 8 is kept in an Image; other depths are refused.
Image allocateImage(int width, int height, int depth = 8);
// Bytes of an image of any depth: ceil(width / pixels per byte) x height.
std::size_t imageBytes(int width, int height, int depth);

int countInk(const Image& img);
int firstInkRow(const Image& img);                 // -1 when none
int lastInkRow(const Image& img);                  // -1 when none
int firstInkColumn(const Image& img, int row);     // -1 when none
// Copies (or ORs) the w x h region at (x, y) of src to (dx, dy) of dst.
void copyRegion(const Image& src, int x, int y, int w, int h, Image& dst, int dx, int dy);
void orRegion(const Image& src, int x, int y, int w, int h, Image& dst, int dx, int dy);
// From (x, y) itself onward in one direction, the row (north, south) or column
// (east, west) of the first pixel of the value; -1 when none.
int findPixNorth(const Image& img, int x, int y, int value);
int findPixSouth(const Image& img, int x, int y, int value);
int findPixEast(const Image& img, int x, int y, int value);
int findPixWest(const Image& img, int x, int y, int value);
// Whether the len pixels of row y from x (or of column x from y) all have the value.
bool subRowEq(const Image& img, int x, int y, int len, int value);
bool subColumnEq(const Image& img, int x, int y, int len, int value);
// Sets rows top..bottom of column x to the value.
void drawSliceHori(Image& img, int x, int top, int bottom, int value);
// Copies one row (column) between images of equal row (column) length.
void copyRow(const Image& src, int srcRow, Image& dst, int dstRow);
void copyCol(const Image& src, int srcCol, Image& dst, int dstCol);
// Quarter turn clockwise, and back.
Image turnRight(const Image& img);
Image turnLeft(const Image& img);
// A larger image with the old one at its top-left and fill elsewhere.
Image imagePad(const Image& img, int newWidth, int newHeight, std::uint8_t fill);
// Each output pixel is 1 when any pixel of its n x n block is non-zero.
Image reduceBy(const Image& img, int n);

// Bits, most significant first, to bytes of 0 and 1, and back.
void bits2bytes(std::span<const std::uint8_t> bits, std::span<std::uint8_t> bytes);
void bytes2bits(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> bits);

// Descriptive header of an image set: decimal text fields, nothing reads them back.
struct SetHead {
    std::string id, created, width, height, depth, density, compression, complen, align, unitsize;
    std::string sigbit, byte_order, pix_offset, whitepix, issigned, rm_cm, tb_bt, lr_rl;
    std::string parent, par_x, par_y;
};
// The one-character fields take 0 or 1 (also '0' or '1'); anything else is an error.
void setSigbit(SetHead& head, int value);
void setByteOrder(SetHead& head, int value);
void setIssigned(SetHead& head, int value);
void setRmCm(SetHead& head, int value);
void setTbBt(SetHead& head, int value);
void setLrRl(SetHead& head, int value);
// 0 to 6; false (field unchanged) otherwise.
bool setCompression(SetHead& head, int value);
// Keeps the longest "/"-cut tail of the name shorter than 80 characters.
void setParent(SetHead& head, const std::string& name);
SetHead buildSetHead(const std::string& name, int width, int height, int depth, int density, int entw, int enth);

// Equal-sized entries stacked in one cleared image: entry k occupies rows
// k x enth onward.
struct ImgSet {
    SetHead head;
    int width = 0;
    int height = 0;
    int depth = 8;
    int entw = 0;
    int enth = 0;
    int entries = 0;     // in use
    int allocated = 0;
    std::vector<std::uint8_t> data;

    std::uint8_t* entry(int k) { return data.data() + static_cast<std::size_t>(k) * entw * enth; }
    const std::uint8_t* entry(int k) const { return data.data() + static_cast<std::size_t>(k) * entw * enth; }
};
ImgSet allocImgSet(const std::string& name, int depth, int density, int entw, int enth, int count);

// Index sort: a permutation of 0..n-1 ordered by the first key, and within equal
// first keys by the second. Orders: 1 ascending, 2 descending, 0 unused.
constexpr int SortAscending = 1;
constexpr int SortDescending = 2;
std::vector<int> indexSort(std::span<const int> key1, int order1, std::span<const int> key2 = {}, int order2 = 0);

// Value of rank n / 2 in ascending order (the upper median for even n); the list is left as it was.
int intListMedian(std::span<const int> values);
// Counts of the values 0..max; negative values are refused.
std::vector<int> intHistogram(std::span<const int> values, int max);

// The points of a line between two end points, both included.
std::vector<std::pair<int, int>> bresLine(int x1, int y1, int x2, int y2);

// Brent's one-dimensional minimisation from a bracketing triple a < b < c
// (f(b) below f(a) and f(c)) to within the absolute tolerance tol; returns
// the minimum and sets xmin.
double brent(double a, double b, double c, const std::function<double(double)>& f, double tol, double* xmin);

} // namespace icr
