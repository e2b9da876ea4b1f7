// The search for the three corner registration marks of a scanned page.
//
// A mark is a centre dot and two rings. Every pixel inside the margin is a
// candidate centre; eleven samples along each of four lines through it must
// follow the ink pattern of a mark with at most one wrong sample per line.
// A sample that expects ink finds it within one pixel of its place: a mark
// whose centre lies between pixels puts every sample half a pixel off, and a
// light print leaves rings of two pixels or less, which a sample rounded to
// the nearest pixel may just miss. A sample that expects paper must find
// paper on its very pixel, so a blot or a thick ring still fails.
// Hits that lie close together form one candidate, whose centre is the mean
// of its best-scoring hits (the best hits of a mark form a small plateau;
// any one of them would be off by up to its radius). Close is within the
// outer ring's radius: on a speckled page a mark's first hits may lie a few
// pixels off its plateau, and two marks always stand far further apart.
// The tolerance lets letters and specks fit the pattern here and there too,
// but only at a pixel or a short run, where a printed mark passes on a patch
// of neighbouring pixels: a candidate is a mark only with more hits than a
// stroke of the mark (0.01 in) is pixels wide.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/library/rasterimage.h"
#include "imaging/page/formimageprocessor.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"
#include "common/settings.h"
#include "common/strings.h"

namespace {

constexpr int kSamples = 11;
// Offsets along the line in inches, and the ink each expects (+1 ink, -1 paper).
constexpr std::array<double, kSamples> kOffsets = {0.08, 0.064, 0.05, 0.034, 0.02, 0, -0.02, -0.034, -0.05, -0.064, -0.08};
constexpr std::array<int, kSamples> kExpected = {-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1};
// A line passes with at most one wrong sample (score 9 of 11).
constexpr int kPassScore = 9;
// The radius of the outer ring and the pen of the circles, in inches.
constexpr double kOuterRadius = 0.07;
constexpr double kStroke = 0.01;
// Corner rules: how far a mark must lie to be clearly left, right, above or below.
constexpr int kCornerTolerance = 20;

// A cluster of hits: the box around all of them, which a later hit joins
// when it lies nearer than the reach to it in both x and y (the hits of one
// mark lie together, and the best of them in the middle), the number of
// hits, the best total of any of them, and the sum of the positions of the
// hits sharing that total, whose mean is the mark's centre.
struct Candidate {
    long left, top, right, bottom;
    int hits;
    int total;
    double sumX, sumY;
    int best;

    Candidate(long x, long y, int t)
        : left(x), top(y), right(x), bottom(y), hits(1), total(t), sumX(x), sumY(y), best(1)
    {}
    bool Near(long x, long y, long reach) const
    {
        return x > left - reach && x < right + reach && y > top - reach && y < bottom + reach;
    }
    void Add(long x, long y, int t)
    {
        ++hits;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        if (t > total) {
            total = t;
            sumX = static_cast<double>(x), sumY = static_cast<double>(y);
            best = 1;
        } else if (t == total) {
            sumX += static_cast<double>(x), sumY += static_cast<double>(y);
            ++best;
        }
    }
    double CentreX() const { return sumX / best; }
    double CentreY() const { return sumY / best; }
};

// The page as ink bits, sixty-four pixels a word with the leftmost in the
// top bit, rows from the top; bits past the right edge are paper.
class InkPlane {
public:
    explicit InkPlane(const CRasterImage& page)
        : m_words((page.Width() + 63) / 64), m_height(page.Height()),
          m_lastMask(page.Width() % 64 ? ~(~std::uint64_t{0} >> (page.Width() % 64)) : ~std::uint64_t{0}),
          m_bits(static_cast<std::size_t>(m_words) * static_cast<std::size_t>(m_height))
    {
        const std::uint64_t flip = page.InkIndex() == 1 ? 0 : ~std::uint64_t{0};
        const std::size_t stride = page.RowStride();
        for (long y = 0; y < m_height; ++y) {
            const BYTE* row = page.RowBits(m_height - 1 - y);
            std::uint64_t* out = Row(y);
            for (long w = 0; w < m_words; ++w) {
                // Rows are padded to 32 bits only: the last word may hold fewer bytes.
                BYTE bytes[8] = {};
                const std::size_t at = static_cast<std::size_t>(w) * 8;
                std::memcpy(bytes, row + at, std::min<std::size_t>(8, stride - at));
                std::uint64_t raw;
                std::memcpy(&raw, bytes, 8);
                out[w] = __builtin_bswap64(raw) ^ flip;
            }
            out[m_words - 1] &= m_lastMask;
        }
    }

    // Ink grown by one pixel every way: a pixel is ink when it or any of its
    // eight neighbours is.
    InkPlane Grown() const
    {
        InkPlane g(*this);
        for (long y = 0; y < m_height; ++y) {
            const std::uint64_t* above = Row(y > 0 ? y - 1 : y);
            const std::uint64_t* here = Row(y);
            const std::uint64_t* below = Row(y + 1 < m_height ? y + 1 : y);
            std::uint64_t* out = g.Row(y);
            std::uint64_t previous = 0;
            for (long w = 0; w < m_words; ++w) {
                const std::uint64_t column = above[w] | here[w] | below[w];
                const std::uint64_t next =
                    w + 1 < m_words ? (above[w + 1] | here[w + 1] | below[w + 1]) : std::uint64_t{0};
                out[w] = column | (column >> 1) | (column << 1) | (previous << 63) | (next >> 63);
                previous = column;
            }
            out[m_words - 1] &= m_lastMask;
        }
        return g;
    }

    std::uint64_t Word(long y, long w) const { return Row(y)[w]; }
    bool Ink(long x, long y) const { return (Row(y)[x >> 6] >> (63 - (x & 63))) & 1; }

private:
    std::uint64_t* Row(long y) { return m_bits.data() + static_cast<std::size_t>(y) * m_words; }
    const std::uint64_t* Row(long y) const { return m_bits.data() + static_cast<std::size_t>(y) * m_words; }

    long m_words;
    long m_height;
    std::uint64_t m_lastMask; // the pixels of the last word that lie on the page
    std::vector<std::uint64_t> m_bits;
};

} // namespace

std::string RegistrationTipsText(int markCount, double dpi)
{
    std::string t = "Unable to properly register the form!\n\n";
    t += "Expected 3 registration marks, actual was " + std::to_string(markCount) + "\n";
    t += "Expected an image resolution of 200-600, actual was " + FormatFixed(dpi, 1) + "\n\n";
    t += "Tips:\n";
    t += "1) Insure the form exists in the forms directory specified in\n";
    t += "   the application preferences dialog under the edit menu.\n";
    t += "2) Insure you are only trying to scan a single form per page.\n";
    t += "   If you printed multiple forms on a single page then cut\n";
    t += "   the paper so there is only one form per piece of paper\n";
    t += "   before scanning the form in.\n";
    t += "3) Only scan forms printed from the application in color.\n";
    t += "4) Insure all 3 corner registration marks are clearly visible image.\n";
    t += "   Set the check menu \"Scanner/Show Scanned Image\" to view the image\n";
    t += "5) Calibrate the application for your printer/scanner. See the Help.\n";
    t += "6) Use a scanner resolution of 300 DPI for best results.\n";
    t += "7) Insure your scanner brightness setting is properly adjusted.\n";
    t += "   If set to dark the registration marks may not be readable.\n";
    t += "8) Try using your scanners native interface.\n";
    t += "   Set the check menu \"Scanner/Show Scanned Image\"\n";
    return t;
}

void CFormImageProcessor::ClearRegistration() noexcept
{
    // A page that fails keeps no geometry of an earlier one.
    m_registered = FALSE;
    m_tlX = m_tlY = m_trX = m_trY = m_blX = m_blY = 0;
    m_originX = m_originY = m_skewX = m_skewY = 0;
}

void CFormImageProcessor::FailRegistration(int markCount)
{
    ClearRegistration();
    if (GetSettingInt(Setting::ShowProcessWarnings) != 0)
        ShowMessage(RegistrationTipsText(markCount, m_dpi), MB_OK | MB_ICONEXCLAMATION);
}

BOOL CFormImageProcessor::FindRegistrationMarks(const CRasterImage* page)
{
    ClearRegistration();
    m_pageImage = page;
    if (!page || !page->IsValid() || !page->RowBits(0))
        return FALSE;
    if (page->BitsPerPixel() != 1) {
        ShowMessage("Error:Image is not a black and white image", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const long W = page->Width(), H = page->Height();
    m_dpi = RoundToInt(page->Header().biXPelsPerMeter * 0.025380710659898477);

    // Diagonal offsets are rounded from the exact distance, not from the
    // rounded straight offset: at 300 dpi the outer ring's diagonal sample
    // then lies 14 pixels out along each axis, on the ring, where 13 would
    // fall inside a ring printed a few per cent large.
    std::array<int, kSamples> o{}, d{};
    for (int k = 0; k < kSamples; ++k) {
        o[k] = RoundToInt(kOffsets[k] * m_dpi);
        d[k] = RoundToInt(kOffsets[k] * m_dpi * std::sqrt(0.5));
    }
    const long m = o[0];
    const long reach = RoundToInt(kOuterRadius * m_dpi);

    std::vector<Candidate> candidates;
    // Score of one line: 11 minus two per wrong sample; stops at the second
    // wrong one, which no line can pass with. Ink samples read the grown
    // plane, paper samples the page's own.
    auto line = [&](const InkPlane& ink, const InkPlane& grown, long x, long y, int dxSel, int dySel) -> int {
        int wrong = 0;
        for (int k = 0; k < kSamples; ++k) {
            const long sx = x + (dxSel == 1 ? o[k] : dxSel == 2 ? d[k] : 0);
            const long sy = y + (dySel == 1 ? o[k] : dySel == 2 ? d[k] : dySel == -2 ? -d[k] : 0);
            const bool right = kExpected[k] > 0 ? grown.Ink(sx, sy) : !ink.Ink(sx, sy);
            if (!right && ++wrong > 1)
                return kSamples - 2 * wrong;
        }
        return kSamples - 2 * wrong;
    };

    if (m_dpi > 0 && m > 0 && W - m - 1 >= m) {
        const InkPlane ink(*page);
        const InkPlane grown = ink.Grown();
        // Sixty-four candidates at a time: the vertical line is tested for
        // the whole word at once, and only pixels that pass it are tried on
        // the other three lines. Any pixel that passes has at least two of
        // the line's three ink samples at 0 and +-0.034 in near ink, so a word
        // without such a pixel (blank paper, most of a page) costs three reads.
        const long near = o[3];
        const long xFirst = m, xLast = W - m - 1;
        const long firstWord = xFirst / 64, lastWord = xLast / 64;
        for (long y = m; y <= H - m - 1; ++y) {
            for (long wi = firstWord; wi <= lastWord; ++wi) {
                const std::uint64_t c = grown.Word(y, wi), up = grown.Word(y - near, wi),
                                    down = grown.Word(y + near, wi);
                std::uint64_t live = (c & up) | (c & down) | (up & down);
                if (!live)
                    continue;
                if (wi == firstWord)
                    live &= ~std::uint64_t{0} >> (xFirst % 64);
                if (wi == lastWord)
                    live &= ~std::uint64_t{0} << (63 - xLast % 64);
                if (!live)
                    continue;
                // At most one wrong sample along the vertical line.
                std::uint64_t oneWrong = 0, twoWrong = 0;
                for (int k = 0; k < kSamples; ++k) {
                    const std::uint64_t wrong =
                        kExpected[k] > 0 ? ~grown.Word(y + o[k], wi) : ink.Word(y + o[k], wi);
                    twoWrong |= oneWrong & wrong;
                    oneWrong |= wrong;
                }
                live &= ~twoWrong;
                for (int bit = 0; live; ++bit) {
                    const std::uint64_t mask = std::uint64_t{1} << (63 - bit);
                    if (!(live & mask))
                        continue;
                    live &= ~mask;
                    const long x = wi * 64 + bit;
                    const int v = (oneWrong & mask) ? kSamples - 2 : kSamples;
                    const int hz = line(ink, grown, x, y, 1, 0);
                    if (hz < kPassScore)
                        continue;
                    const int d1 = line(ink, grown, x, y, 2, 2);
                    if (d1 < kPassScore)
                        continue;
                    const int d2 = line(ink, grown, x, y, 2, -2);
                    if (d2 < kPassScore)
                        continue;
                    const int total = v + hz + d1 + d2;
                    bool found = false;
                    for (Candidate& cand : candidates) {
                        if (cand.Near(x, y, reach)) {
                            found = true;
                            cand.Add(x, y, total);
                        }
                    }
                    if (!found)
                        candidates.emplace_back(x, y, total);
                }
            }
        }
    }

    // A light print passes on four neighbouring pixels at 200 dpi and on some
    // fifteen at 400; letters and specks that fit by chance on one to four.
    const int fewestHits = static_cast<int>(kStroke * m_dpi) + 1;
    std::erase_if(candidates, [&](const Candidate& c) { return c.hits < fewestHits; });
    const int count = static_cast<int>(candidates.size());
    if (count != 3) {
        FailRegistration(count);
        return FALSE;
    }

    const Candidate& m1 = candidates[0];
    const Candidate& m2 = candidates[1];
    const Candidate& m3 = candidates[2];
    auto dist = [](const Candidate& a, const Candidate& b) {
        return static_cast<long long>(std::hypot(a.CentreX() - b.CentreX(), a.CentreY() - b.CentreY()));
    };
    const long long d12 = dist(m1, m2), d13 = dist(m1, m3), d23 = dist(m2, m3);
    const Candidate *k, *p, *q;
    if (d12 > d13 && d12 > d23) {
        k = &m3, p = &m1, q = &m2;
    } else if (d13 > d12 && d13 > d23) {
        k = &m2, p = &m1, q = &m3;
    } else if (d23 > d12 && d23 > d13) {
        k = &m1, p = &m2, q = &m3;
    } else {
        // No strictly longest side: the corners cannot be told apart.
        FailRegistration(count);
        return FALSE;
    }

    const double kx = k->CentreX(), ky = k->CentreY();
    auto clearlyLeft = [&](const Candidate& c) { return kx - c.CentreX() >= kCornerTolerance; };
    auto clearlyRight = [&](const Candidate& c) { return c.CentreX() - kx >= kCornerTolerance; };
    auto clearlyAbove = [&](const Candidate& c) { return ky - c.CentreY() >= kCornerTolerance; };
    auto clearlyBelow = [&](const Candidate& c) { return c.CentreY() - ky >= kCornerTolerance; };
    const Candidate* tr = nullptr;
    if (!clearlyLeft(*p) && !clearlyLeft(*q))
        tr = p->CentreY() > q->CentreY() ? q : p;
    else if (!clearlyRight(*p) && !clearlyRight(*q))
        tr = p->CentreY() < q->CentreY() ? q : p;
    else if (!clearlyAbove(*p) && !clearlyAbove(*q))
        tr = p->CentreX() < q->CentreX() ? q : p;
    else if (!clearlyBelow(*p) && !clearlyBelow(*q))
        tr = p->CentreX() > q->CentreX() ? q : p;
    if (!tr) {
        // No corner rule places the other two marks.
        FailRegistration(count);
        return FALSE;
    }
    const Candidate* bl = tr == p ? q : p;

    m_tlX = k->CentreX();
    m_tlY = k->CentreY();
    m_trX = tr->CentreX();
    m_trY = tr->CentreY();
    m_blX = bl->CentreX();
    m_blY = bl->CentreY();
    m_registered = TRUE;
    m_skewX = std::atan2(m_tlY - m_trY, m_trX - m_tlX);
    m_skewY = std::atan2(m_blX - m_tlX, m_blY - m_tlY);
    m_originX = m_tlX / m_dpi;
    m_originY = m_tlY / m_dpi;

    if (m_identification)
        m_identification->IdentifyForm(*this, *page);
    return TRUE;
}
