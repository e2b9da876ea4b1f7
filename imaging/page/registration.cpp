// The search for the three corner registration marks of a scanned page.
//
// A mark is a centre dot and two rings. Every pixel inside the margin is a
// candidate centre; eleven samples along each of four lines through it must
// follow the ink pattern of a mark with at most one wrong sample per line.
// Hits that lie close together form one candidate, whose centre is the mean
// of its best-scoring hits (the best hits of a mark form a small plateau at
// high resolutions; any one of them would be off by up to its radius).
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
#include "platform/services/profile.h"
#include "common/strings.h"

namespace {

constexpr int kSamples = 11;
// Offsets along the line in inches, and the ink each expects (+1 ink, -1 paper).
constexpr std::array<double, kSamples> kOffsets = {0.08, 0.064, 0.05, 0.034, 0.02, 0, -0.02, -0.034, -0.05, -0.064, -0.08};
constexpr std::array<int, kSamples> kExpected = {-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1};
// A line passes with at most one wrong sample (score 9 of 11).
constexpr int kPassScore = 9;
// Hits nearer than this in both x and y belong to one candidate.
constexpr int kMergeDistance = 8;
// Corner rules: how far a mark must lie to be clearly left, right, above or below.
constexpr int kCornerTolerance = 20;

// A cluster of hits: where its best hit lies (what later hits are merged
// against), and the sum of the positions of all hits sharing the best total,
// whose mean is the mark's centre.
struct Candidate {
    int x, y, total;
    double sumX, sumY;
    int best;
    double CentreX() const { return sumX / best; }
    double CentreY() const { return sumY / best; }
};

// Reads the page's pixels as ink or paper by image row (from the top).
class InkReader {
public:
    InkReader(const CRasterImage& page, int inkBit)
        : m_bottom(page.RowBits(0)), m_stride(page.RowStride()), m_height(page.Height()), m_inkBit(inkBit),
          m_fullWords(static_cast<long>(m_stride / 8)), m_flip(inkBit ? 0 : ~std::uint64_t{0})
    {
    }
    const BYTE* Row(long y) const { return m_bottom + static_cast<std::size_t>(m_height - 1 - y) * m_stride; }
    int Sample(long x, long y) const
    {
        const int bit = (Row(y)[x >> 3] >> (7 - (x & 7))) & 1;
        return bit == m_inkBit ? 1 : -1;
    }
    // Sixty-four pixels of a row from pixel 64 * wordIndex, the leftmost in
    // the top bit, 1 for ink. Rows are padded to 32 bits only: the last word
    // of a row may hold 32 pixels, the rest reads as paper.
    std::uint64_t InkWord(const BYTE* row, long wordIndex) const
    {
        if (wordIndex < m_fullWords) {
            std::uint64_t raw;
            std::memcpy(&raw, row + wordIndex * 8, 8);
            return __builtin_bswap64(raw) ^ m_flip;
        }
        std::uint32_t half;
        std::memcpy(&half, row + wordIndex * 8, 4);
        return ((std::uint64_t{__builtin_bswap32(half)} << 32) ^ m_flip) & 0xFFFFFFFF00000000u;
    }
    std::uint64_t InkWord(long y, long wordIndex) const { return InkWord(Row(y), wordIndex); }

private:
    const BYTE* m_bottom;
    std::size_t m_stride;
    long m_height;
    int m_inkBit;
    long m_fullWords;
    std::uint64_t m_flip;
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
    if (GetProfileInt("Scan Control Prefs", "ShowProcessWarnings", 0) != 0)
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
    const RGBQUAD first = page->PaletteEntry(0);
    const int inkBit = (first.rgbBlue == 0 && first.rgbGreen == 0 && first.rgbRed == 0) ? 0 : 1;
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

    std::vector<Candidate> candidates;
    const InkReader ink(*page, inkBit);
    // Score of one line: 11 minus two per wrong sample; stops at the second
    // wrong one, which no line can pass with.
    auto line = [&](long x, long y, int dxSel, int dySel) -> int {
        int wrong = 0;
        for (int k = 0; k < kSamples; ++k) {
            const long sx = x + (dxSel == 1 ? o[k] : dxSel == 2 ? d[k] : 0);
            const long sy = y + (dySel == 1 ? o[k] : dySel == 2 ? d[k] : dySel == -2 ? -d[k] : 0);
            if (ink.Sample(sx, sy) != kExpected[k] && ++wrong > 1)
                return kSamples - 2 * wrong;
        }
        return kSamples - 2 * wrong;
    };

    if (m_dpi > 0 && m > 0 && W - m - 1 >= m) {
        // Sixty-four candidates at a time: the vertical line is tested for
        // the whole word at once, and only pixels that pass it are tried on
        // the other three lines. Any pixel that passes has at least two of
        // the line's three ink samples at 0 and +-0.034 in on ink, so a word
        // without such a pixel (blank paper, most of a page) costs three reads.
        const long near = o[3];
        const long xFirst = m, xLast = W - m - 1;
        const long firstWord = xFirst / 64, lastWord = xLast / 64;
        for (long y = m; y <= H - m - 1; ++y) {
            const BYTE* rowC = ink.Row(y);
            const BYTE* rowUp = ink.Row(y - near);
            const BYTE* rowDown = ink.Row(y + near);
            for (long wi = firstWord; wi <= lastWord; ++wi) {
                const std::uint64_t c = ink.InkWord(rowC, wi), up = ink.InkWord(rowUp, wi),
                                    down = ink.InkWord(rowDown, wi);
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
                    const std::uint64_t inkHere = ink.InkWord(y + o[k], wi);
                    const std::uint64_t wrong = kExpected[k] > 0 ? ~inkHere : inkHere;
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
                    const int hz = line(x, y, 1, 0);
                    if (hz < kPassScore)
                        continue;
                    const int d1 = line(x, y, 2, 2);
                    if (d1 < kPassScore)
                        continue;
                    const int d2 = line(x, y, 2, -2);
                    if (d2 < kPassScore)
                        continue;
                    const int total = v + hz + d1 + d2;
                    const Candidate hit{static_cast<int>(x), static_cast<int>(y), total, double(x), double(y), 1};
                    bool found = false;
                    for (Candidate& cand : candidates) {
                        if (std::labs(cand.x - x) < kMergeDistance && std::labs(cand.y - y) < kMergeDistance) {
                            found = true;
                            if (total > cand.total) {
                                cand = hit;
                            } else if (total == cand.total) {
                                cand.x = hit.x;
                                cand.y = hit.y;
                                cand.sumX += hit.sumX;
                                cand.sumY += hit.sumY;
                                ++cand.best;
                            }
                        }
                    }
                    if (!found)
                        candidates.push_back(hit);
                }
            }
        }
    }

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
