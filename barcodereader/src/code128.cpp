// Code 128: symbols of six elements in eleven modules (the stop has seven),
// three code sets, a weighted modulo-103 check symbol.
#include <algorithm>
#include <string>

#include "code128.h"
#include "debuglog.h"
#include "params.h"
#include "rowreader.h"

namespace stavik {

// Element widths in modules of the values 0 to 106 (the symbology's table);
// only the stop, 106, has a seventh element.
const std::array<std::array<std::uint8_t, 7>, 107> kCode128Patterns = {{
    {2,1,2,2,2,2}, {2,2,2,1,2,2}, {2,2,2,2,2,1}, {1,2,1,2,2,3}, {1,2,1,3,2,2},
    {1,3,1,2,2,2}, {1,2,2,2,1,3}, {1,2,2,3,1,2}, {1,3,2,2,1,2}, {2,2,1,2,1,3},
    {2,2,1,3,1,2}, {2,3,1,2,1,2}, {1,1,2,2,3,2}, {1,2,2,1,3,2}, {1,2,2,2,3,1},
    {1,1,3,2,2,2}, {1,2,3,1,2,2}, {1,2,3,2,2,1}, {2,2,3,2,1,1}, {2,2,1,1,3,2},
    {2,2,1,2,3,1}, {2,1,3,2,1,2}, {2,2,3,1,1,2}, {3,1,2,1,3,1}, {3,1,1,2,2,2},
    {3,2,1,1,2,2}, {3,2,1,2,2,1}, {3,1,2,2,1,2}, {3,2,2,1,1,2}, {3,2,2,2,1,1},
    {2,1,2,1,2,3}, {2,1,2,3,2,1}, {2,3,2,1,2,1}, {1,1,1,3,2,3}, {1,3,1,1,2,3},
    {1,3,1,3,2,1}, {1,1,2,3,1,3}, {1,3,2,1,1,3}, {1,3,2,3,1,1}, {2,1,1,3,1,3},
    {2,3,1,1,1,3}, {2,3,1,3,1,1}, {1,1,2,1,3,3}, {1,1,2,3,3,1}, {1,3,2,1,3,1},
    {1,1,3,1,2,3}, {1,1,3,3,2,1}, {1,3,3,1,2,1}, {3,1,3,1,2,1}, {2,1,1,3,3,1},
    {2,3,1,1,3,1}, {2,1,3,1,1,3}, {2,1,3,3,1,1}, {2,1,3,1,3,1}, {3,1,1,1,2,3},
    {3,1,1,3,2,1}, {3,3,1,1,2,1}, {3,1,2,1,1,3}, {3,1,2,3,1,1}, {3,3,2,1,1,1},
    {3,1,4,1,1,1}, {2,2,1,4,1,1}, {4,3,1,1,1,1}, {1,1,1,2,2,4}, {1,1,1,4,2,2},
    {1,2,1,1,2,4}, {1,2,1,4,2,1}, {1,4,1,1,2,2}, {1,4,1,2,2,1}, {1,1,2,2,1,4},
    {1,1,2,4,1,2}, {1,2,2,1,1,4}, {1,2,2,4,1,1}, {1,4,2,1,1,2}, {1,4,2,2,1,1},
    {2,4,1,2,1,1}, {2,2,1,1,1,4}, {4,1,3,1,1,1}, {2,4,1,1,1,2}, {1,3,4,1,1,1},
    {1,1,1,2,4,2}, {1,2,1,1,4,2}, {1,2,1,2,4,1}, {1,1,4,2,1,2}, {1,2,4,1,1,2},
    {1,2,4,2,1,1}, {4,1,1,2,1,2}, {4,2,1,1,1,2}, {4,2,1,2,1,1}, {2,1,2,1,4,1},
    {2,1,4,1,2,1}, {4,1,2,1,2,1}, {1,1,1,1,4,3}, {1,1,1,3,4,1}, {1,3,1,1,4,1},
    {1,1,4,1,1,3}, {1,1,4,3,1,1}, {4,1,1,1,1,3}, {4,1,1,3,1,1}, {1,1,3,1,4,1},
    {1,1,4,1,3,1}, {3,1,1,1,4,1}, {4,1,1,1,3,1}, {2,1,1,4,1,2}, {2,1,1,2,1,4},
    {2,1,1,2,3,2}, {2,3,3,1,1,1,2},
}};

// Measures the seven runs from p in modules and scores each candidate value as the sum, over its
// elements, of the larger of expected/measured and measured/expected. A perfect match scores 7,
// the lowest score wins, and a tie keeps the lower value. Example: with module 2, runs
// 4,2,4,4,4,4,x are 2,1,2,2,2,2 modules, and value 0 scores 6 + 1 = 7.
int MatchCode128Symbol(const int* w, int m, int p, float module, bool startOnly)
{
    // Seven runs are needed even for six-element values, because the stop has seven and every
    // value is scored on seven.
    if (p + 7 > m)
        return -1;
    float q[7];
    float six = 0;
    for (int k = 0; k < 7; ++k) {
        // A run of zero or less has no width in modules; the seventh run is tested too, although
        // six-element values ignore its width.
        if (w[p + k] <= 0)
            return -1;
        q[k] = static_cast<float>(w[p + k]) / module;
        if (k < 6)
            six += q[k];
    }
    // The first six elements of every value span eleven modules. A sum outside 10 to 12 fails
    // before any pattern is scored.
    if (six < 10.0f || six > 12.0f)
        return -1;
    int best = -1;
    float bestScore = 0;
    for (int v = startOnly ? 103 : 0; v <= (startOnly ? 105 : 106); ++v) {
        const auto& pattern = kCode128Patterns[static_cast<std::size_t>(v)];
        float score = 0;
        bool kept = true;
        for (int k = 0; k < 7; ++k) {
            const float pw = pattern[static_cast<std::size_t>(k)];
            // A zero seventh width adds a fixed 1, the score of a perfect element, so six- and
            // seven-element values are compared on the same scale.
            score += pw == 0 ? 1.0f : std::max(pw / q[k], q[k] / pw);
            // After element k a perfect match has k + 1. A candidate more than 3.5 above that is
            // dropped without reading its remaining elements.
            if (score > 4.5f + static_cast<float>(k)) {
                kept = false;
                break;
            }
        }
        if (kept && (best < 0 || score < bestScore)) {
            best = v;
            bestScore = score;
        }
    }
    if (best < 0 || bestScore > 11.5f)
        return -1;
    return best;
}

namespace {

// Code sets A, B and C, which decide how a data value becomes text.
enum Set { A, B, C };

// Reads one symbol from the start run i: a start value, then values six runs apart up to the stop,
// then the check symbol and the quiet zone after the stop.
class Code128Reader final : public RowReader {
public:
    explicit Code128Reader(const ReaderContext& c) : m_c(c) {}

    bool Decode(const RunRow& runs, int i, int startX) override
    {
        const int* w = runs.w;
        const int m = runs.m;
        if (!(i + 7 < m))
            return false;
        // An eleventh of the start symbol's six runs is the module that every later symbol is
        // measured against.
        const float module = static_cast<float>(SumRuns(w, i, i + 5)) * 0.09090909f;
        // A symbol's own spaces are at most four modules wide, and at 12.5 mil
        // and more four modules pass for a quiet zone: a data character that
        // looks like a start would then begin a shortened read whose check
        // symbol holds one time in a hundred. A start after the row's first
        // run needs five modules of white before it.
        if (!WhiteBeforeStart(w, i, 5.0f * module))
            return false;
        const int start = MatchCode128Symbol(w, m, i, module, true);
        if (start < 103)
            return false;
        m_c.log.Printf("\n\n\nFound start character %d\n", start);
        Set set = start == 103 ? A : start == 104 ? B : C;
        // The start value counts with weight 1 and each later value with its position. The check
        // value is added like data, with the highest weight, and taken out again at the end.
        long checksum = start;
        long weight = 0;
        int last = -1;
        bool shift = false;
        std::string text;
        std::size_t lastAppend = 0; // characters the last value appended
        int p = i + 6;
        bool stopped = false;
        // The loop has no bound of its own: MatchCode128Symbol returns -1 once fewer than seven
        // runs remain, which ends it.
        for (;; p += 6) {
            const int v = MatchCode128Symbol(w, m, p, module, false);
            if (v < 0)
                return false;
            m_c.log.Printf("Found character %d\n", v);
            if (v == 106) {
                stopped = true;
                break;
            }
            ++weight;
            checksum += v * weight;
            last = v;
            // A shift applies to the one value that follows it, so it is cleared before that value
            // is read.
            const bool shifted = shift;
            shift = false;
            const std::size_t before = text.size();
            if (set == C && v < 100) {
                text += static_cast<char>('0' + v / 10);
                text += static_cast<char>('0' + v % 10);
                m_c.log.Printf("Code128 Append\n");
            } else if (!shifted && set == A && v == 100) {
                set = B;
            } else if (!shifted && set == A && v == 99) {
                set = C;
            } else if (!shifted && set == B && v == 101) {
                set = A;
            } else if (!shifted && set == B && v == 99) {
                set = C;
            } else if (set == C && v == 101) {
                set = A;
            } else if (set == C && v == 100) {
                set = B;
            } else if (!shifted && v == 98 && set != C) {
                shift = true;
            } else if (v >= 103) {
                set = v == 103 ? A : v == 104 ? B : C;
            } else {
                // After a shift the value is read in the other of sets A and B.
                const Set from = shifted ? (set == A ? B : A) : set;
                text += Character(from, v);
            }
            // The last value before the stop is the check symbol, decoded as if it were data.
            // lastAppend keeps how many characters it added so they can be cut off; a set switch
            // adds none.
            lastAppend = text.size() - before;
        }
        if (!stopped || text.empty() || last < 0)
            return false;
        text.resize(text.size() - lastAppend);
        // Example: start 104, data 33, check 34. The checksum is 104 + 33 + 68 = 205; taking out 2
        // * 34 leaves 137, and 137 % 103 = 34 matches. The text "AB" then becomes "A".
        if (((checksum - weight * last) % 103) != last)
            return false;
        const int after = p + 7;
        // Only an existing run after the stop is tested, so a stop that ends at the row's last run
        // needs no quiet zone.
        if (after < m && w[after] < runs.quiet)
            return false;
        m_c.log.Printf("Barcode found is <%s>\n", text.c_str());
        const int endX = startX + SumRuns(w, i, p + 6);
        m_c.sink.Record(text.c_str(), "CODE128", runs.row, startX, endX);
        return true;
    }

private:
    // Sets A and B map a value to ASCII from 32 (space). Values past 63 in A and past 94 in B
    // become a space, as does every value that reaches here in set C.
    static char Character(Set set, int v)
    {
        if (set == A)
            return v <= 63 ? static_cast<char>(32 + v) : ' ';
        if (set == B)
            return v <= 94 ? static_cast<char>(32 + v) : ' ';
        return ' ';
    }

    ReaderContext m_c;
};

} // namespace

std::unique_ptr<RowReader> MakeCode128Reader(const ReaderContext& context)
{
    return std::make_unique<Code128Reader>(context);
}

} // namespace stavik
