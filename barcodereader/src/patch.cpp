// Patch codes: four bars and three spaces, two of the bars wide (2.5 narrow
// widths); which two names the code. Recorded but never reported as a find.
// The bars carry no reading direction (Type I read backwards is Type VI,
// Type T is Type III), so a code is named as it reads from left to right,
// or top to bottom, on the page as given: a reversed row is turned back first.
#include "debuglog.h"
#include "params.h"
#include "rowreader.h"

namespace stavik {
namespace {

struct PatchCode {
    int pattern; // wide elements, first element weight 64
    const char* text;
};

constexpr PatchCode kPatchCodes[] = {
    {80, "Type I"}, {65, "Type II"}, {68, "Type III"}, {20, "Type IV"}, {5, "Type VI"}, {17, "Type T"},
};

class PatchReader final : public RowReader {
public:
    explicit PatchReader(const ReaderContext& c) : m_c(c) {}

    bool Decode(const RunRow& runs, int i, int startX) override
    {
        const int* w = runs.w;
        const int m = runs.m;
        if (!(i + 6 < m))
            return false;
        m_c.log.Printf("Start of Patch Code: %d %d %d %d %d %d %d\n", w[i], w[i + 1], w[i + 2], w[i + 3], w[i + 4], w[i + 5], w[i + 6]);
        const float narrow = static_cast<float>(SumRuns(w, i, i + 6)) * 0.1f;
        const float tol = 0.2f * narrow + 1.0f;
        // Spaces of three and four modules inside a Code 128 symbol of large
        // modules pass for a quiet zone, and seven elements between two of
        // them can have a patch code's widths. A code after the row's first
        // run needs five narrow widths of white before it, and as much after
        // it unless it ends at the row's end.
        const float white = 5.0f * narrow;
        if (!WhiteBeforeStart(w, i, white))
            return false;
        int pattern = 0;
        for (int k = 0; k < 7; ++k) {
            const float v = static_cast<float>(w[i + k]);
            int wide = 0;
            if (WithinTolerance(v / 2.5f, narrow, tol))
                wide = 1;
            else if (!WithinTolerance(v, narrow, tol))
                return false;
            pattern = (pattern << 1) | wide;
        }
        if (runs.reversed) {
            int forward = 0;
            for (int k = 0; k < 7; ++k)
                forward |= ((pattern >> k) & 1) << (6 - k);
            pattern = forward;
        }
        const char* text = nullptr;
        for (const PatchCode& code : kPatchCodes)
            if (code.pattern == pattern)
                text = code.text;
        if (!text)
            return false;
        m_c.log.Printf("Patch: Found %s\n", text);
        if (i + 7 < m && (w[i + 7] < runs.quiet || static_cast<float>(w[i + 7]) < white))
            return false;
        m_c.sink.Record(text, "PATCH", runs.row, startX, startX + SumRuns(w, i, i + 6));
        return false;
    }

private:
    ReaderContext m_c;
};

} // namespace

std::unique_ptr<RowReader> MakePatchReader(const ReaderContext& context)
{
    return std::make_unique<PatchReader>(context);
}

} // namespace stavik
