/*
 * Turns a field image into recognised text or a check-box answer. A packed DIB is converted into a
 * binary Image with 1 for ink. processField then routes the image by mode bits to one character
 * set's recogniser or to the check-box density test. Character recognition finds blobs, keeps one
 * joint blob or composes several characters, then normalises, shears, transforms and classifies
 * them. stringResults finally maps class indices to labels and clamped confidences.
 */
#include "icrengine/field.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "icrengine/network.h"
#include "icrengine/normalise.h"
#include "icrengine/segment.h"
#include "platform/dib.h"
#include "platform/numtext.h"

namespace icr {

namespace {

bool dark(int r, int g, int b)
{
    // Luminance uses the 299/587/114 weights scaled by 1000, and a pixel is ink when it falls
    // below 128. For example, grey 127 gives 127000 and counts as ink, while 128 gives exactly
    // 128000 and does not.
    return 299 * r + 587 * g + 114 * b < 128 * 1000;
}

} // namespace

Image convertDibToImage(HGLOBAL dib)
{
    if (!dib)
        fatal("convertDibToImage", "null image handle");
    GlobalLockGuard<BITMAPINFOHEADER> hdr(dib);
    if (!hdr || !DibIsWellFormed(hdr.get(), GlobalSize(dib)))
        fatal("convertDibToImage", "image is not a well-formed uncompressed packed DIB");
    const BITMAPINFOHEADER* h = hdr.get();
    const int width = h->biWidth;
    // A negative biHeight marks a top-down DIB.
    const bool topDown = h->biHeight < 0;
    const int height = topDown ? -h->biHeight : h->biHeight;
    const int bits = h->biBitCount;
    // The field is bounded both by its longer side and by its shorter side, so either orientation
    // is accepted.
    if (std::max(width, height) > MaxFieldLongSide || std::min(width, height) > MaxFieldShortSide)
        fatal("convertDibToImage",
              "field larger than an A3 page at 600 dpi (" + std::to_string(MaxFieldShortSide) + " x " +
                  std::to_string(MaxFieldLongSide) + " pixels)",
              (std::to_string(width) + " x " + std::to_string(height)).c_str());
    const std::size_t stride = DibRowBytes(width, bits);
    const BYTE* pixels = DibBits(h);

    // Ink per palette index at 8 bits and below.
    bool inkOf[256] = {};
    if (bits <= 8) {
        const auto* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(h) + h->biSize);
        const std::size_t colours = DibPaletteSize(h) / 4;
        // Indices beyond the stored palette count as ink only at index 0, so a pixel never reads
        // an uninitialised colour.
        for (std::size_t i = 0; i < 256; ++i)
            inkOf[i] = i < colours ? dark(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue) : i == 0;
    }

    Image img = allocateImage(width, height);
    for (int y = 0; y < height; ++y) {
        // Bottom-up rows are flipped, so image row 0 is always the top of the field.
        const BYTE* row = pixels + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        std::uint8_t* out = img.row(y);
        if (bits == 8) {   // the depth of every cell the page reader cuts
            for (int x = 0; x < width; ++x)
                out[x] = inkOf[row[x]] ? 1 : 0;
            continue;
        }
        for (int x = 0; x < width; ++x) {
            bool ink = false;
            switch (bits) {
            // Pixels are packed most significant bit first, so x = 0 uses bit 7 of byte 0.
            case 1: ink = inkOf[(row[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: ink = inkOf[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F]; break;
            case 16: {
                const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
                // These are three 5-bit channels, each scaled to 0–255. For example, v = 0x7FFF
                // gives 255 in each channel, which is white.
                ink = dark(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            // The bytes are stored blue, green, red, so index 2 is red.
            case 24: ink = dark(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            // Depths other than those above use 4-byte pixels with the same byte order as 24 bits.
            default: ink = dark(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
            out[x] = ink ? 1 : 0;
        }
    }
    return img;
}

bool joinsSingleCharacter(const Blob& b, int width, int height, bool digits)
{
    const int W = width;
    const int H = height;
    // For digits, a blob joins when it is at least 1/8 of the field in width or height, or lies
    // wholly inside a 1/12 margin. For example, with W = 96 and H = 48: w ≥ 12, h ≥ 6, or x > 8,
    // x2 < 87, y > 4 and y2 < 43.
    if (digits)
        return b.w >= W / 8 || b.h >= H / 8 ||
               (b.x > W / 12 && b.x2 < W - 1 - W / 12 && b.y > H / 12 && b.y2 < H - 1 - H / 12);
    // Other sets need a strictly larger blob, over 1/4 of the field, or a position wholly inside a
    // 1/10 margin.
    return b.w > W / 4 || b.h > H / 4 ||
           (b.x > W / 10 && b.x2 < W - 1 - W / 10 && b.y > H / 10 && b.y2 < H - 1 - H / 10);
}

void keepSingleCharacter(BlobList& blobs, int width, int height, bool digits)
{
    // A list with zero or one blobs is left unchanged.
    if (blobs.size() < 2)
        return;
    // Each blob is judged by its own box alone and joining changes only the
    // first, so all are judged before the first is built, once: merging them
    // one at a time would build a raster of the growing joint box for each.
    std::vector<const Blob*> joining{&blobs.front()};
    for (auto it = blobs.begin() + 1; it != blobs.end(); ++it)
        if (joinsSingleCharacter(*it, width, height, digits))
            joining.push_back(&*it);
    if (joining.size() > 1) {
        Blob joined = blobUnion(joining);
        blobs.front() = std::move(joined);
    }
    // After this, only the first blob remains, joined with others or not.
    blobs.erase(blobs.begin() + 1, blobs.end());
}

FieldResult stringResults(const std::string& classMap, const std::vector<int>& classes, const std::vector<float>& confidences)
{
    FieldResult r;
    r.count = static_cast<int>(classes.size());
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const int c = classes[i];
        // An index outside the class map is fatal instead of producing a wrong label.
        if (c < 0 || static_cast<std::size_t>(c) >= classMap.size())
            fatal("string_results", "hypothesis index exceeds class map length");
        r.labels.push_back(classMap[static_cast<std::size_t>(c)]);
        // A missing confidence counts as 0. The test below sends NaN and negative values to 0, and
        // std::min caps values at 1. For example, 1.2 becomes 1.00 and −0.3 becomes 0.00.
        float v = i < confidences.size() ? confidences[i] : 0.0f;
        if (!(v >= 0.0f))
            v = 0.0f;   // NaN too
        v = std::min(v, 1.0f);
        if (i)
            r.confidences.push_back(' ');
        // Confidences are space-separated with two decimals, one for each label in labels.
        r.confidences += FormatFixed(v, 2);
    }
    return r;
}

FieldResult processCheckBoxField(int mode, const Image& img, const Rect& rect)
{
    long long s = 0;
    // The rectangle is clipped to the image while summing, but the area below uses the unclipped
    // rectangle.
    for (int y = std::max(0, rect.top); y <= std::min(img.height - 1, rect.bottom); ++y)
        for (int x = std::max(0, rect.left); x <= std::min(img.width - 1, rect.right); ++x)
            s += img.at(x, y);
    const double area = static_cast<double>(rect.right - rect.left + 1) * (rect.bottom - rect.top + 1);
    FieldResult r;
    r.count = 1;
    double d;
    // Round and square boxes divide the ink by different fractions of the area. A mode with
    // neither bit returns count 1 with empty label and confidence.
    if (mode & ModeRoundBox)
        d = s / (area * 0.6597344572538565);
    else if (mode & ModeSquareBox)
        d = s / (area * 0.84);
    else
        return r;
    // The density is capped at 1 and is never negative, so the last row of the table always
    // matches.
    d = std::min(d, 1.0);
    // Density thresholds and their answers, first match wins.
    static const struct {
        double atLeast;
        const char* label;
        const char* confidence;
    } answers[] = {{0.15, "1", "1.00"}, {0.08, "1", "0.50"}, {0.05, "1", "0.20"}, {-1.0, "0", "0.00"}};
    // For example, a square 20 × 20 box with 40 ink pixels gives d = 40 / 336 ≈ 0.119, which
    // yields label "1" with "0.50".
    for (const auto& a : answers)
        if (d >= a.atLeast) {
            r.labels = std::string(a.label);
            r.confidences = std::string(a.confidence);
            break;
        }
    return r;
}

FieldResult recognizeCharacters(const Image& img, const CharSet& set, bool single, bool segmented, bool digits)
{
    FieldBlobs found;
    // A failed blob search yields the default, empty result rather than an error.
    if (!getCharsFromImage(img, wholeImage(img), found))
        return {};
    return recognizeBlobs(std::move(found), img.width, img.height, set, single, segmented, digits);
}

FieldResult recognizeBlobs(FieldBlobs found, int width, int height, const CharSet& set, bool single, bool segmented,
                           bool digits)
{
    if (found.blobs.empty())
        return {};
    // Single mode wins over segmented mode. With neither mode set, nothing is recognised.
    if (single) {
        keepSingleCharacter(found.blobs, width, height, digits);
    } else if (segmented) {
        BlobList rejects;
        // Rejected blobs are dropped, and only the composed characters in found.blobs go on.
        composeFieldChars(found.blobs, found.runLengths, rejects);
    } else {
        return {};
    }
    if (found.blobs.empty())
        return {};
    // Blobs are normalised to depth-8 32 × 32 entries, which is the form that klTransformSet8
    // requires.
    const ImgSet normalised = normBlobs8(found.blobs);
    const ImgSet sheared = shearSet8(normalised);
    if (sheared.entries == 0)
        return {};
    const std::vector<float> features = klTransformSet8(sheared, set.basis);
    std::vector<int> classes;
    std::vector<float> confidences;
    // Classification produces one class and one confidence for each sheared entry, in blob order.
    mlpClassify(set.net, set.packed, features, sheared.entries, classes, confidences);
    return stringResults(set.classMap, classes, confidences);
}

std::optional<FieldResult> processField(const Image& img, int mode, const LoadedSets& sets)
{
    // The lower and upper sets both take their single and segmented flags from the mode bits of
    // both cases combined.
    const bool anySingleLetter = mode & (ModeLower | ModeUpper);
    const bool anyLetters = mode & (ModeLowers | ModeUppers);
    // Groups are tested in a fixed order and the first match wins. Check boxes are tested before
    // the mixed set, so a mode with bits in both 0x300 and 0x0C0 is treated as a check box.
    if (mode & 0x003)
        return recognizeCharacters(img, sets.digit, mode & ModeDigit, mode & ModeDigits, true);
    if (mode & 0x00C)
        return recognizeCharacters(img, sets.lower, anySingleLetter, anyLetters, false);
    if (mode & 0x030)
        return recognizeCharacters(img, sets.upper, anySingleLetter, anyLetters, false);
    if (mode & 0x300)
        return processCheckBoxField(mode, img, wholeImage(img));
    if (mode & 0x0C0)
        return recognizeCharacters(img, sets.mixed, mode & ModeMixed, mode & ModeMixeds, false);
    // A mode with none of these bits is reported as no result at all, not as an empty result.
    return std::nullopt;
}

} // namespace icr
