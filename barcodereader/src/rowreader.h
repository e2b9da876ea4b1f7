// The small interface every symbology reader implements: one run list of a
// scanned row, a start position in it, and a sink that takes decoded hits.
//
// Run lists alternate white and black, starting with white (index 0, maybe
// of length 0); every odd index is a bar. Widths are pixels. A reader
// measures the widths from a bar, decides whether they form a whole symbol,
// and hands at most one hit to the sink.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

namespace stavik {

struct Params;
class DebugLog;

// One row's runs as the readers see them.
struct RunRow {
    int row = 0;              // page row counted from the top, as stored in rectangles
    const int* w = nullptr;   // the run widths
    int m = 0;                // even length of the list the readers may use
    int quiet = 0;            // least width of the white run before and after a symbol
    bool reversed = false;    // the list is the row read from its right end
};

// Takes decoded hits; x are pixels from the left of the row as the reader
// saw it (the sink mirrors them back for reversed rows). Returns 0 when the
// hit is taken, -1 when it is ignored; readers do not look at the answer.
class HitSink {
public:
    virtual ~HitSink() = default;
    virtual int Record(const char* text, const char* type, int row, int startX, int endX) = 0;
};

struct ReaderContext {
    const Params& params;
    DebugLog& log;
    HitSink& sink;
};

class RowReader {
public:
    virtual ~RowReader() = default;
    // Tries a symbol that begins with the bar at index i (odd), at pixel
    // startX. True when the reader reports a find: the row scan then tries
    // no further reader at this position.
    virtual bool Decode(const RunRow& runs, int i, int startX) = 0;
};

// |a - b| <= t in 32-bit floating point, as every reader compares widths.
inline bool WithinTolerance(float a, float b, float t)
{
    return std::fabs(a - b) <= t;
}

// Sum of w[from] .. w[to] inclusive.
inline int SumRuns(const int* w, int from, int to)
{
    int s = 0;
    for (int k = from; k <= to; ++k)
        s += w[k];
    return s;
}

// Whether the white before a start at index i is wide enough: at least
// width, or whatever it is before the row's first bar. The edge of the image
// then stands for the rest of the quiet zone, as it does after a symbol that
// ends there, so a bitmap cut close round a symbol still reads.
inline bool WhiteBeforeStart(const int* w, int i, float width)
{
    return i == 1 || static_cast<float>(w[i - 1]) >= width;
}

// EAN/UPC decoding modes.
enum class EanMode { Ean13 = 2, Ean8 = 3, UpcE = 5 };

std::unique_ptr<RowReader> MakeCode39Reader(const ReaderContext& context);
std::unique_ptr<RowReader> MakeEanUpcReader(const ReaderContext& context, EanMode mode);
std::unique_ptr<RowReader> MakeCode128Reader(const ReaderContext& context);
std::unique_ptr<RowReader> MakeItfReader(const ReaderContext& context);
std::unique_ptr<RowReader> MakePatchReader(const ReaderContext& context);

// The enabled readers in the order a row scan tries them.
std::vector<std::unique_ptr<RowReader>> MakeEnabledReaders(const ReaderContext& context);

} // namespace stavik
