/*
 * Turns one character image into the fixed-size image the trainable classifiers read, by
 * nearest-neighbour sampling of its ink box. IsBlank weighs the ink count against a share of the
 * cell's area picked from the mask. ReadsPunctuation picks both that share and whether a short
 * glyph is shrunk to half height and moved into a band. The returned handle leaves its
 * GlobalHandle through release, so the caller owns it.
 */
#include "processing/normalisation.h"

#include <algorithm>
#include <cstdlib>

#include "common/strings.h"
#include "processing/cellimage.h"
#include "processing/recognisers.h"

namespace processing {

namespace {

// The digit masks, the e-mail and phone types and the punctuation sets.
bool ReadsPunctuation(int mask, int fieldTypeCode) noexcept
{
    return mask == 1 || mask == 2 || fieldTypeCode == 18 || fieldTypeCode == 19 || mask == kPunctuationSet ||
           mask == kEmailPunctuationSet || mask == kNumberPunctuationSet || mask == kFloatPunctuationSet;
}

bool IsBlank(const CellImage& image, const InkBox& ink, int mask, int fieldTypeCode)
{
    if (ink.maxY == 0)
        return true;
    const double area = static_cast<double>(image.Width()) * static_cast<double>(image.Height());
    double share = 0.01;
    if (mask == 256 || mask == 512)
        share = 0.025;
    else if (ReadsPunctuation(mask, fieldTypeCode))
        share = 0.005;
    // For a 40 x 50 cell (area 2000) the limit is 20 ink pixels, 50 for the check-box masks and 10
    // for readings that may meet punctuation.
    return static_cast<double>(ink.count) < share * area;
}

enum class Band { Full, Low, Middle, High };

} // namespace

bool IsFormIdFieldName(std::string_view fieldName) noexcept
{
    // Strips every trailing digit, so "FormIDNumber12" matches but "FormIDNumberX" and a name of
    // digits alone do not.
    while (!fieldName.empty() && fieldName.back() >= '0' && fieldName.back() <= '9')
        fieldName.remove_suffix(1);
    return fieldName == "FormIDNumber";
}

HGLOBAL NormalizeCharacter(HGLOBAL characterImage, std::string_view fieldName, int mask, int fieldTypeCode)
{
    if (!characterImage || IsFormIdFieldName(fieldName))
        return nullptr;
    const CellImage image(characterImage);
    if (!image.Valid())
        return nullptr;
    const InkBox ink = MeasureInk(image);
    if (IsBlank(image, ink, mask, fieldTypeCode))
        return nullptr;

    // Source pixels per output pixel: ink on columns 10 to 69 gives 59 / 59 = 1, and ink on
    // columns 0 to 29 gives about 0.49, stretching the glyph across all 60 columns.
    double sx = static_cast<double>(ink.maxX - ink.minX) / (kNormalWidth - 1);
    double sy = static_cast<double>(ink.maxY - ink.minY) / (kNormalHeight - 1);
    Band band = Band::Full;
    if (ReadsPunctuation(mask, fieldTypeCode) && sy < 0.4) {
        // A small mark keeps half the height, in the band where it was written.
        sy *= 2;
        if (sx < 0.5)
            sx *= 2;
        // s is twice the ink's centre row, set against 76. On an 80-row cell (quarter 20), ink on
        // rows 60 to 70 gives s = 130 and d = 54, so High. Rows 35 to 45 give d = 4, so Middle.
        // Rows 5 to 15 give s = 20, so Low.
        const long s = ink.minY + ink.maxY;
        const long d = std::labs(s - kNormalHeight);
        const long quarter = image.Height() / 4;
        if (s > kNormalHeight && d > quarter)
            band = Band::High;
        else if (d < quarter)
            band = Band::Middle;
        else
            band = Band::Low;
    }

    GlobalHandle out(NewCellImage(image, kNormalWidth, kNormalHeight, 0));
    if (!out)
        return nullptr;
    const CellImage normal(out.get());
    // 38 is half of 76 and 19 a quarter, so a half-height glyph sampled from row 0 is moved up to
    // start at row 38 (High) or row 19 (Middle).
    constexpr long kHighShift = 38, kMiddleShift = 19, kMiddleTop = 57;
    for (long r = 0; r < kNormalHeight; ++r) {
        // In the Full band row 75 maps exactly to ink.maxY, so every row samples inside the ink
        // box; with sy doubled, only about the first 38 rows do.
        const long srcRow = RoundToInt(static_cast<double>(r) * sy) + ink.minY;
        for (long c = 0; c < kNormalWidth; ++c) {
            const long srcCol = RoundToInt(static_cast<double>(c) * sx) + ink.minX;
            const bool columnUsable = srcCol <= ink.maxX;
            const bool sourceUsable = columnUsable && srcRow <= ink.maxY;
            const BYTE source = sourceUsable ? image.Row(srcRow)[srcCol] : 1;
            switch (band) {
            case Band::Full:
            case Band::Low: normal.Row(r)[c] = sourceUsable ? source : 1; break;
            // Rows are visited in ascending order and write ahead to row r + 38; when the loop
            // later reaches that row it only whitens unusable columns, so the copied ink survives.
            case Band::High:
                if (r < kHighShift) {
                    normal.Row(r)[c] = 1;
                    if (sourceUsable)
                        normal.Row(r + kHighShift)[c] = source;
                } else if (!columnUsable) {
                    normal.Row(r)[c] = 1;
                }
                break;
            case Band::Middle:
                if (r < kMiddleShift || r > kMiddleTop)
                    normal.Row(r)[c] = 1;
                else if (!columnUsable)
                    normal.Row(r)[c] = 1;
                if (r + kMiddleShift < kNormalHeight && sourceUsable)
                    normal.Row(r + kMiddleShift)[c] = source;
                break;
            }
        }
    }
    return out.release();
}

} // namespace processing
