// EAN-13, UPC-A, EAN-8 and UPC-E: digits of seven modules in four elements,
// read against the L and G width sets; the guards are tested in modules.
#include <algorithm>
#include <array>
#include <string>

#include "debuglog.h"
#include "eanupc.h"
#include "params.h"
#include "rowreader.h"

namespace stavik {
namespace {

// Element widths in modules of the L set (space, bar, space, bar); the G set
// is each L pattern reversed. The right-half (R) patterns have the L widths.
constexpr std::array<std::array<int, 4>, 10> kL = {{
    {3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},
    {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2},
}};

// Reads one symbol from the start guard at run i. The guard sets the module; then come a half of
// digits and the centre guard (or the UPC-E end guard), and for EAN a second half and the end
// guard, before the parity and check rules run.
class EanUpcReader final : public RowReader {
public:
    EanUpcReader(const ReaderContext& c, EanMode mode) : m_c(c), m_mode(mode) {}

    bool Decode(const RunRow& runs, int i, int startX) override
    {
        const int* w = runs.w;
        const int m = runs.m;
        if (m - 4 < i + 3)
            return false;
        // The start guard is bar, space, bar of one module each, so their mean is the module. Each
        // of the three must lie within 0.3 module plus half a pixel of it.
        const float module = static_cast<float>(w[i] + w[i + 1] + w[i + 2]) / 3.0f;
        const float guardTol = 0.3f * module + 0.5f;
        for (int k = 0; k < 3; ++k)
            if (!WithinTolerance(static_cast<float>(w[i + k]), module, guardTol))
                return false;

        // EAN-8 has four digits per half. EAN-13 and UPC-A have six per half, and UPC-E has a
        // single half of six.
        const int half = m_mode == EanMode::Ean8 ? 4 : 6;
        std::array<EanDigit, 13> digits{};
        int p = i + 3;
        if (!ReadHalf(w, m, p, module, half, digits.data()))
            return false;
        // For UPC-E these four elements are the start of its end guard. For EAN they are the first
        // four of the five-element centre guard.
        if (!MatchGuard(w, m, p, module, {1, 1, 1, 1}))
            return false;

        std::string text;
        if (m_mode == EanMode::UpcE) {
            if (!ExpandUpcE(digits.data(), text))
                return false;
            if (m_c.params.keepCheckDigit == 0)
                text.pop_back();
            const int endX = startX + SumRuns(w, i, std::min(p + 4, m - 1));
            m_c.sink.Record(text.c_str(), "UPCE", runs.row, startX, endX);
            return true;
        }

        p += 5; // the centre guard
        if (m - 4 < p)
            return false;
        if (!ReadHalf(w, m, p, module, half, digits.data() + half))
            return false;
        // Only three elements of the end guard are tested; the fourth is skipped and may have any
        // width.
        if (!MatchGuard(w, m, p, module, {1, 1, 1, 0}))
            return false;
        const int endX = startX + SumRuns(w, i, p + 2);

        if (m_mode == EanMode::Ean8) {
            if (!CheckEan8(digits.data(), text))
                return false;
            m_c.sink.Record(text.c_str(), "EAN8", runs.row, startX, endX);
            return true;
        }
        if (!CheckEan13(digits.data(), text))
            return false;
        if (m_c.params.keepCheckDigit == 0)
            text.pop_back();
        const char* type = "EAN13";
        // A UPC-A symbol is an EAN-13 symbol whose first digit is 0, and with upca on it is
        // reported without that 0. With upca on and ean13 off, other EAN-13 symbols are dropped.
        // With upca off, every symbol is reported as EAN13.
        if (text[0] == '0' && m_c.params.upca != 0) {
            text.erase(0, 1);
            type = "UPCA";
        } else if (m_c.params.upca != 0 && m_c.params.ean13 == 0) {
            return false;
        }
        m_c.sink.Record(text.c_str(), type, runs.row, startX, endX);
        return true;
    }

private:
    // Reads `count` digits from p (advanced past them).
    bool ReadHalf(const int* w, int m, int& p, float module, int count, EanDigit* out)
    {
        for (int k = 0; k < count; ++k, p += 4) {
            if (!MatchDigit(w, m, p, module, out[k]))
                return false;
            m_c.log.Printf("Matched char %d\n", out[k].digit);
        }
        return true;
    }

    // Scores all 20 patterns, indices 0-9 for L and 10-19 for G, by summing the
    // larger-over-smaller ratio of expected to measured width over the four elements. A perfect
    // match scores 4, and a best score over 6 fails. Right-half R digits have the L widths, so
    // they come back as L. Example: with module 2, runs 6,4,2,2 give L 0 a score of 4 and G 0
    // (expected 2,2,4,6) a score of 10.
    static bool MatchDigit(const int* w, int m, int p, float module, EanDigit& out)
    {
        if (p + 4 > m)
            return false;
        float best = 0;
        int bestIndex = -1;
        for (int index = 0; index < 20; ++index) {
            const auto& l = kL[static_cast<std::size_t>(index % 10)];
            float score = 0;
            for (int k = 0; k < 4; ++k) {
                const int width = index < 10 ? l[static_cast<std::size_t>(k)] : l[static_cast<std::size_t>(3 - k)];
                const float e = static_cast<float>(width) * module;
                const float v = static_cast<float>(w[p + k]);
                if (e <= 0.01f)
                    score += 1.0f;
                else if (v <= 0)
                    score += 1e9f;
                else
                    score += std::max(e / v, v / e);
            }
            // A tie keeps the lower index, so L wins over G.
            if (bestIndex < 0 || score < best) {
                best = score;
                bestIndex = index;
            }
        }
        if (best > 6.0f)
            return false;
        out.digit = bestIndex % 10;
        out.g = bestIndex >= 10;
        return true;
    }

    static bool MatchGuard(const int* w, int m, int p, float module, std::array<int, 4> pattern)
    {
        // This tolerance is looser than the start guard's 0.3 module.
        const float tol = 0.4f * module + 0.5f;
        for (int k = 0; k < 4; ++k) {
            if (pattern[static_cast<std::size_t>(k)] == 0)
                continue;
            if (p + k >= m)
                return false;
            if (!WithinTolerance(static_cast<float>(w[p + k]), static_cast<float>(pattern[static_cast<std::size_t>(k)]) * module, tol))
                return false;
        }
        return true;
    }

    ReaderContext m_c;
    EanMode m_mode;
};

// Position k even gets evenWeight. EAN-13 passes 1,3 from the implied first digit; EAN-8 passes
// 3,1.
int EanSum(const EanDigit* d, int n, int evenWeight, int oddWeight)
{
    int sum = 0;
    for (int k = 0; k < n; ++k)
        sum += d[k].digit * (k % 2 == 0 ? evenWeight : oddWeight);
    return sum;
}

// G patterns are L patterns reversed, so a digit read from the symbol's other end comes out in the
// other set. Reversing the order and flipping each set restores the reading from the left.
void Reverse(EanDigit* d, int n)
{
    std::reverse(d, d + n);
    for (int k = 0; k < n; ++k)
        d[k].g = !d[k].g;
}

std::string Text(const EanDigit* d, int n)
{
    std::string s;
    for (int k = 0; k < n; ++k)
        s += static_cast<char>('0' + d[k].digit);
    return s;
}

} // namespace

bool CheckEan13Parity(EanDigit* digits13)
{
    // Digit 1 and the right half (7 to 12) are always in set L in the reading
    // direction; a G among them is a spoiled digit, which with a second one
    // can still pass the check sum.
    if (digits13[1].g)
        return false;
    for (int k = 7; k <= 12; ++k)
        if (digits13[k].g)
            return false;
    // Sets of digits 2 to 6 (G = 1, digit 2 most significant) give the first digit.
    static constexpr int kFirst[10] = {0b00000, 0b01011, 0b01101, 0b01110, 0b10011,
                                       0b11001, 0b11100, 0b10101, 0b10110, 0b11010};
    // Example: first digit 4 is pattern 10011, with digits 2, 5 and 6 in G and digits 3 and 4 in
    // L.
    int bits = 0;
    for (int k = 2; k <= 6; ++k)
        bits = (bits << 1) | (digits13[k].g ? 1 : 0);
    int first = -1;
    for (int d = 0; d < 10; ++d)
        if (kFirst[d] == bits)
            first = d;
    if (first < 0)
        return false;
    digits13[0] = EanDigit{first, false};
    // Example: 4006381333931 weighted 1,3,1,... sums to 4+18+3+24+1+9+3+9+9+9+1 = 90, which
    // passes.
    return EanSum(digits13, 13, 1, 3) % 10 == 0;
}

bool CheckEan13(EanDigit* digits, std::string& text)
{
    // digits[0..11] as read; the implied first digit goes in front.
    std::array<EanDigit, 13> d{};
    std::copy(digits, digits + 12, d.begin() + 1);
    // First as read, then as read from the other end. d[0] is overwritten by each call, so the
    // failed first try leaves nothing behind.
    if (!CheckEan13Parity(d.data())) {
        Reverse(d.data() + 1, 12);
        if (!CheckEan13Parity(d.data()))
            return false;
    }
    text = Text(d.data(), 13);
    return true;
}

bool CheckEan8(EanDigit* digits, std::string& text)
{
    auto ok = [](const EanDigit* d) {
        // EAN-8 has no set encoding, so every digit in both halves must read as L.
        for (int k = 0; k < 8; ++k)
            if (d[k].g)
                return false;
        // Example: 96385074 weighted 3,1,3,... sums to 27+6+9+8+15+0+21+4 = 90, which passes.
        return EanSum(d, 8, 3, 1) % 10 == 0;
    };
    if (!ok(digits)) {
        // The reversal happens in place, so when both tries fail the caller's digits are left
        // reversed with flipped sets.
        Reverse(digits, 8);
        if (!ok(digits))
            return false;
    }
    text = Text(digits, 8);
    return true;
}

bool ExpandUpcE(const EanDigit* d, std::string& text)
{
    // Parity patterns of number system 0 (L = 1, first digit most significant), by check digit.
    static constexpr int kParity[10] = {0b000111, 0b001011, 0b001101, 0b001110, 0b010011,
                                        0b011001, 0b011100, 0b010101, 0b010110, 0b011010};
    // Example: check digit 5 has pattern 011001, with digits 1, 4 and 5 in G and digits 2, 3 and 6
    // in L.
    int bits = 0;
    for (int k = 0; k < 6; ++k)
        bits = (bits << 1) | (d[k].g ? 0 : 1);
    int check = -1;
    for (int c = 0; c < 10; ++c)
        if (kParity[c] == bits)
            check = c;
    if (check < 0)
        return false;
    int x[6];
    for (int k = 0; k < 6; ++k)
        x[k] = d[k].digit;
    int e[11] = {0};
    // The last digit places the zeros. With 0 to 2 it is the third manufacturer digit, and the
    // zeros follow it; with 3 or 4 the zeros come after three or four manufacturer digits;
    // otherwise it is the final product digit. Example: 123456 expands to 01234500006.
    if (x[5] <= 2) {
        const int v[11] = {0, x[0], x[1], x[5], 0, 0, 0, 0, x[2], x[3], x[4]};
        std::copy(v, v + 11, e);
    } else if (x[5] == 3) {
        const int v[11] = {0, x[0], x[1], x[2], 0, 0, 0, 0, 0, x[3], x[4]};
        std::copy(v, v + 11, e);
    } else if (x[5] == 4) {
        const int v[11] = {0, x[0], x[1], x[2], x[3], 0, 0, 0, 0, 0, x[4]};
        std::copy(v, v + 11, e);
    } else {
        const int v[11] = {0, x[0], x[1], x[2], x[3], x[4], 0, 0, 0, 0, x[5]};
        std::copy(v, v + 11, e);
    }
    int sum = 0;
    for (int k = 0; k < 11; ++k)
        sum += e[k] * (k % 2 == 0 ? 3 : 1);
    // Even positions weigh 3. For 01234500006 the sum is 3 * 12 + 9 = 45, so the check is 5, and
    // its parity pattern must be the sets that were read.
    if ((10 - sum % 10) % 10 != check)
        return false;
    text.clear();
    for (int k = 0; k < 11; ++k)
        text += static_cast<char>('0' + e[k]);
    text += static_cast<char>('0' + check);
    return true;
}

std::unique_ptr<RowReader> MakeEanUpcReader(const ReaderContext& context, EanMode mode)
{
    return std::make_unique<EanUpcReader>(context, mode);
}

} // namespace stavik
