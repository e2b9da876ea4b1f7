// Code 39: nine elements per character (five bars, four spaces), three of
// them wide, characters separated by a gap whose width is not tested.
#include <string>
#include <utility>

#include "debuglog.h"
#include "params.h"
#include "rowreader.h"

namespace stavik {
namespace {

struct Code39Char {
    char c;
    unsigned pattern; // nine elements, bar first, first element most significant; 1 = wide
};

// The 44 characters of the symbology's table.
constexpr Code39Char kTable[] = {
    {'0', 0b000110100}, {'1', 0b100100001}, {'2', 0b001100001}, {'3', 0b101100000},
    {'4', 0b000110001}, {'5', 0b100110000}, {'6', 0b001110000}, {'7', 0b000100101},
    {'8', 0b100100100}, {'9', 0b001100100}, {'A', 0b100001001}, {'B', 0b001001001},
    {'C', 0b101001000}, {'D', 0b000011001}, {'E', 0b100011000}, {'F', 0b001011000},
    {'G', 0b000001101}, {'H', 0b100001100}, {'I', 0b001001100}, {'J', 0b000011100},
    {'K', 0b100000011}, {'L', 0b001000011}, {'M', 0b101000010}, {'N', 0b000010011},
    {'O', 0b100010010}, {'P', 0b001010010}, {'Q', 0b000000111}, {'R', 0b100000110},
    {'S', 0b001000110}, {'T', 0b000010110}, {'U', 0b110000001}, {'V', 0b011000001},
    {'W', 0b111000000}, {'X', 0b010010001}, {'Y', 0b110010000}, {'Z', 0b011010000},
    {'-', 0b010000101}, {'.', 0b110000100}, {' ', 0b011000100}, {'*', 0b010010100},
    {'$', 0b010101000}, {'/', 0b010100010}, {'+', 0b010001010}, {'%', 0b000101010},
};

// The pattern of the same nine elements read from the other end. Every
// character's pattern read so is another character of the table.
unsigned Flipped(unsigned pattern)
{
    unsigned flipped = 0;
    for (int k = 0; k < 9; ++k)
        flipped |= ((pattern >> k) & 1u) << (8 - k);
    return flipped;
}

char CharOf(unsigned pattern)
{
    for (const Code39Char& e : kTable)
        if (e.pattern == pattern)
            return e.c;
    return 0;
}

bool FramedByStars(const std::string& text)
{
    return text.size() >= 2 && text.front() == '*' && text.back() == '*';
}

class Code39Reader final : public RowReader {
public:
    explicit Code39Reader(const ReaderContext& c) : m_c(c) {}

    bool Decode(const RunRow& runs, int i, int startX) override
    {
        const int* w = runs.w;
        const int m = runs.m;
        DebugLog& log = m_c.log;
        const bool startStop = m_c.params.code39StartStop != 0;
        log.Printf("Check for barcode\n");
        if (m < i + 9)
            return false;

        float threshold = 0;
        if (startStop) {
            const float narrow = static_cast<float>(w[i] + w[i + 2] + w[i + 3] + w[i + 5] + w[i + 7] + w[i + 8]) / 6.0f;
            const float wide = static_cast<float>(w[i + 1] + w[i + 4] + w[i + 6]) / 3.0f;
            log.Printf("Runs are %d %d %d %d %d %d\n", w[i], w[i + 1], w[i + 2], w[i + 3], w[i + 4], w[i + 5]);
            const float ratio = narrow > 0 ? wide / narrow : 0.0f;
            if (!(ratio >= m_c.params.code39MinRatio && ratio <= m_c.params.code39MaxRatio)) {
                log.Printf("Ratio is out of limits\n");
                return false;
            }
            threshold = (narrow + wide) / 2.0f;
        } else {
            threshold = static_cast<float>(SumRuns(w, i, i + 8)) * 0.074074075f * 1.75f;
        }

        std::string text;
        std::string backwards; // without start/stop mode: the characters read from the other end, last first
        int characters = 0;
        bool closed = false;
        int lastEnd = -1; // index of the last character's ninth element
        for (int p = i;; p += 10) {
            const unsigned pattern = PatternAt(w, m, p, threshold);
            const char c = CharOf(pattern);
            if (!c)
                break;
            log.Printf("Found char %c\n", c);
            LogNextRuns(w, m, p + 10);
            ++characters;
            lastEnd = p + 8;
            if (startStop) {
                if (characters == 1) {
                    if (c != '*')
                        break;
                    continue;
                }
                if (c == '*') {
                    closed = true;
                    break;
                }
            }
            text += c;
            if (!startStop)
                backwards += CharOf(Flipped(pattern));
        }

        if (startStop) {
            if (!closed)
                return characters > 2;
        } else if (characters < 3) {
            return false;
        } else {
            text = PageReading(std::move(text), {backwards.rbegin(), backwards.rend()}, runs.reversed);
        }
        const int endX = startX + SumRuns(w, i, lastEnd);
        if (lastEnd + 1 < m && w[lastEnd + 1] < runs.quiet)
            return true;
        if (!startStop)
            log.Printf("Found string %s at %d %d %d\n", text.c_str(), runs.row, startX, endX);
        m_c.sink.Record(text.c_str(), "CODE39", runs.row, startX, endX);
        return true;
    }

private:
    // The nine elements from p as a pattern, or one that is no character
    // when the list ends first.
    static unsigned PatternAt(const int* w, int m, int p, float threshold)
    {
        if (p + 9 > m)
            return 0;
        unsigned pattern = 0;
        for (int k = 0; k < 9; ++k)
            pattern = (pattern << 1) | (static_cast<float>(w[p + k]) > threshold ? 1u : 0u);
        return pattern;
    }

    // Without start/stop mode any three characters are a symbol, and the bars
    // read from their other end are another valid text. Of the two readings
    // the one framed by start/stop characters is the symbol (so one printed
    // upside down reads as printed); otherwise the page's reading from the
    // left, so that a row read from its right end adds hits to the same text.
    static std::string PageReading(std::string asListed, std::string fromOtherEnd, bool listReversed)
    {
        std::string fromLeft = listReversed ? std::move(fromOtherEnd) : std::move(asListed);
        std::string fromRight = listReversed ? std::move(asListed) : std::move(fromOtherEnd);
        if (!FramedByStars(fromLeft) && FramedByStars(fromRight))
            return fromRight;
        return fromLeft;
    }

    void LogNextRuns(const int* w, int m, int p)
    {
        if (!m_c.log.IsOpen())
            return;
        const int left = p < m ? m - p : 0;
        m_c.log.Printf("Next runs length = %d.... ", left);
        for (int k = 0; k < 9 && k < left; ++k)
            m_c.log.Printf("%d ", w[p + k]);
        m_c.log.Printf("\n");
    }

    ReaderContext m_c;
};

} // namespace

std::unique_ptr<RowReader> MakeCode39Reader(const ReaderContext& context)
{
    return std::make_unique<Code39Reader>(context);
}

} // namespace stavik
