// Interleaved 2 of 5: pairs of digits, the first in the bars and the second
// in the spaces of the same ten elements, between a narrow start pattern and
// a wide-narrow-narrow stop. The reader records what it reads but never
// reports a find, so the readers after it still try the same position.
#include <string>

#include "debuglog.h"
#include "params.h"
#include "rowreader.h"

namespace stavik {
namespace {

class ItfReader final : public RowReader {
public:
    explicit ItfReader(const ReaderContext& c) : m_c(c) {}

    bool Decode(const RunRow& runs, int i, int startX) override
    {
        const int* w = runs.w;
        const int m = runs.m;
        DebugLog& log = m_c.log;
        if (!(i + 4 < m))
            return false;
        log.Printf("Start of Code 2 of 5: %d %d %d %d\n", w[i], w[i + 1], w[i + 2], w[i + 3]);
        const float narrow = static_cast<float>(SumRuns(w, i, i + 3)) * 0.25f;
        // Wide spaces inside a symbol of large modules pass for a quiet zone;
        // four narrow elements after one would start a shortened read (the
        // symbology has no check digit). A start after the row's first run
        // needs five narrow widths of white before it.
        if (!WhiteBeforeStart(w, i, 5.0f * narrow))
            return false;
        // A pixel of slack on top of a fifth of the narrow width: at 200 dpi a
        // narrow element is two or three pixels, and the common 3:1 print
        // ratio puts wide elements on the very edge of a tighter test.
        const float tol = 0.2f * narrow + 1.0f;
        for (int k = 0; k < 4; ++k)
            if (!IsNarrow(w[i + k], narrow, tol))
                return false;
        log.Printf("Found start pattern\n");

        std::string text;
        int p = i + 4;
        for (;;) {
            const int digit = ReadDigit(w, m, p, narrow, tol);
            if (digit < 0)
                break;
            log.Printf("Read char %d\n", digit);
            text += static_cast<char>('0' + digit);
            p += text.size() % 2 == 1 ? 1 : 9;
        }
        if (text.empty() || text.size() % 2 != 0)
            return false;
        log.Printf("Check for stop pattern against %d %d %d\n", p < m ? w[p] : 0, p + 1 < m ? w[p + 1] : 0, p + 2 < m ? w[p + 2] : 0);
        if (!(p + 2 < m))
            return false;
        if (!(IsWideOnly(w[p], narrow, tol) && IsNarrow(w[p + 1], narrow, tol) && IsNarrow(w[p + 2], narrow, tol)))
            return false;
        log.Printf("Code25: Found %s\n", text.c_str());
        // As before the start: a spoiled pair can look like a stop, and a
        // wide space after it passes for the quiet zone of small modules.
        if (p + 3 < m - 1 && (w[p + 3] < runs.quiet || static_cast<float>(w[p + 3]) < 5.0f * narrow))
            return false;
        const int endX = startX + SumRuns(w, i, p + 2);
        m_c.sink.Record(text.c_str(), "CODE25", runs.row, startX, endX);
        return false;
    }

private:
    static bool IsWide(int width, float narrow, float tol)
    {
        return WithinTolerance(static_cast<float>(width) / 2.5f, narrow, tol);
    }
    static bool IsNarrow(int width, float narrow, float tol)
    {
        return WithinTolerance(static_cast<float>(width), narrow, tol);
    }
    // Wide (2 to 3 narrow widths, with the slack) and not narrow: an element
    // that passes both tests counts as narrow.
    static bool IsWideOnly(int width, float narrow, float tol)
    {
        return !IsNarrow(width, narrow, tol) && IsWide(width, narrow, tol);
    }

    // The digit in the five elements p, p + 2, ... p + 8, or -1.
    static int ReadDigit(const int* w, int m, int p, float narrow, float tol)
    {
        int e[5];
        for (int k = 0; k < 5; ++k) {
            const int at = p + 2 * k;
            if (at >= m)
                return -1;
            if (IsNarrow(w[at], narrow, tol))
                e[k] = 0;
            else if (IsWide(w[at], narrow, tol))
                e[k] = 1;
            else
                return -1;
        }
        const int value = e[0] + 2 * e[1] + 4 * e[2] + 7 * e[3];
        if (value == 0 || value == 10 || value > 11)
            return -1;
        if ((e[0] + e[1] + e[2] + e[3]) % 2 != e[4])
            return -1;
        return value == 11 ? 0 : value;
    }

    ReaderContext m_c;
};

} // namespace

std::unique_ptr<RowReader> MakeItfReader(const ReaderContext& context)
{
    return std::make_unique<ItfReader>(context);
}

} // namespace stavik
