/*
 * Reads the registration-point and field-template texts, straightens and shifts a scanned form
 * page onto the reference registration positions, then cuts out each template field, erases its
 * box lines and recognises the strokes left inside. processWholeForm drives the path: registerForm
 * finds the skew by a Brent search over test lines and the shift from findRegPositions, then
 * isolateField crops each field, strips its four edges through removeHorizontalLine and keeps the
 * strokes reaching between them. Field results are printed as they come and returned per field,
 * and nvrecFileText writes such values one line per field. Bad input texts end in fatal, which
 * throws; failed registration or isolation gives an empty optional and a warning on stderr.
 */
#include "icrengine/wholeform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <utility>

#include "icrengine/blobs.h"
#include "icrengine/field.h"
#include "icrengine/segment.h"

namespace icr {

namespace {

// Radians in one degree; turns the trial skew angle into the slope of the test lines.
constexpr double kDegree = 0.017453292519943295;

// Sum of the three longest ink runs of every row.
std::vector<int> rowRunSums(const Image& img)
{
    std::vector<int> sums(static_cast<std::size_t>(img.height), 0);
    for (int y = 0; y < img.height; ++y) {
        // The three longest runs so far, kept descending so best[2] is the one a longer run
        // replaces; runs 5, 9, 2, 7 leave {9, 7, 5} and a sum of 21.
        int best[3] = {0, 0, 0};
        const std::uint8_t* row = img.row(y);
        for (int x = 0; x < img.width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            int len = 0;
            while (x < img.width && row[x]) {
                ++x;
                ++len;
            }
            if (len > best[2]) {
                best[2] = len;
                std::sort(best, best + 3, std::greater<int>());
            }
        }
        sums[static_cast<std::size_t>(y)] = best[0] + best[1] + best[2];
    }
    return sums;
}

// The first and last indices whose value exceeds the integer half of the greatest (a greatest of 9
// needs more than 4); {-1, -1} for an empty list or one with no ink.
std::pair<int, int> firstAndLastAboveHalf(const std::vector<int>& sums)
{
    const int greatest = sums.empty() ? 0 : *std::max_element(sums.begin(), sums.end());
    if (greatest == 0)
        return {-1, -1};
    const int half = greatest / 2;
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(sums.size()); ++i)
        if (sums[static_cast<std::size_t>(i)] > half) {
            if (first < 0)
                first = i;
            last = i;
        }
    return {first, last};
}

// Moves every ink pixel by the rotation about the centre and the translation,
// dropping those that land outside.
Image pushPixels(const Image& img, double radians, int dx, int dy)
{
    Image out = allocateImage(img.width, img.height);
    // The centre comes from integer halves, so a width of 101 turns about 50.0, not 50.5.
    const double cx = img.width / 2, cy = img.height / 2;
    const double c = std::cos(radians), s = std::sin(radians);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (!img.at(x, y))
                continue;
            const double rx = x - cx, ry = y - cy;
            // Each ink pixel is mapped forward and rounded; subtracting dx and dy moves the ink
            // left and up by the measured offset.
            const long nx = std::lround(cx + rx * c - ry * s) - dx;
            const long ny = std::lround(cy + rx * s + ry * c) - dy;
            if (nx >= 0 && ny >= 0 && nx < img.width && ny < img.height)
                out.at(static_cast<int>(nx), static_cast<int>(ny)) = 1;
        }
    return out;
}

// The offset of a pair of registration positions: the one nearer its
// reference is the anchor (the second on a tie); both are averaged when they
// lie within the tolerance of it.
int pairOffset(int first, int second, int tolerance)
{
    // With first 4 and second -3 the anchor is -3; 4 lies 7 from it, within a tolerance of 9, so
    // the result is lround(0.5) = 1. With 20 and 2 the anchor 2 stands alone.
    const int anchor = std::abs(first) < std::abs(second) ? first : second;
    if (std::abs(first - anchor) <= tolerance && std::abs(second - anchor) <= tolerance)
        return static_cast<int>(std::lround((first + second) / 2.0));
    return anchor;
}

int expectedLineLength(int length)
{
    // A straight line through 70 at length 100: a box 290 long expects 0.33157894 x 190 + 70,
    // rounded to 133; shorter boxes expect less than 70.
    return static_cast<int>(std::lround(0.33157894f * static_cast<float>(length - 100) + 70.0f));
}

// The whole token must be a decimal integer: from_chars takes no leading blank or plus sign, and
// an empty token, trailing characters or a value beyond int all end in fatal.
int parseInt(const std::string& text, const std::string& name)
{
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        fatal("readintlist", name, "not a decimal integer");
    return v;
}

} // namespace

// No page reaches this far, in pixels; coordinates of the files stay below
// it, so that their differences and sums cannot overflow.
constexpr int kMaxCoordinate = 1'000'000;

// Exactly four entries, in the order left, right, top, bottom; each is trimmed of spaces, tabs and
// carriage returns, so an all-blank entry becomes empty and parseInt refuses it.
RegPoints parseRegPoints(std::string_view text, const std::string& name)
{
    std::vector<std::string> list = parseListFile(text, name);
    if (list.size() != 4)
        fatal("chk_trans_reg_points", "must have 4 registrations points (l,r,t,b)", name.c_str());
    for (std::string& s : list) {
        const auto b = s.find_first_not_of(" \t\r");
        const auto e = s.find_last_not_of(" \t\r");
        s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    }
    const RegPoints points{parseInt(list[0], name), parseInt(list[1], name), parseInt(list[2], name),
                           parseInt(list[3], name)};
    for (const int v : {points.left, points.right, points.top, points.bottom})
        if (v < 0 || v > kMaxCoordinate)
            fatal("chk_trans_reg_points", "a registration point outside 0..1000000", name.c_str());
    return points;
}

// Groups of five numbers: field number, then left, top, right, bottom of its inclusive box, stored
// at index number minus one; a repeated number overwrites the earlier box, and entries never given
// stay default-constructed.
std::vector<FieldBox> parseFieldTemplate(std::string_view text, const std::string& name)
{
    std::istringstream in{std::string(text)};
    std::vector<FieldBox> fields;
    std::string token;
    std::vector<int> group;
    while (in >> token) {
        group.push_back(parseInt(token, name));
        // Tokens gather until five are in hand; line breaks play no part, so a group may span
        // lines.
        if (group.size() < 5)
            continue;
        const int n = group[0];
        if (n < 1 || n > MaxTemplateFields)
            fatal("readtemplate", name, "field number outside 1..200");
        const Rect box{group[1], group[2], group[3], group[4]};
        if (box.left < 0 || box.top < 0 || box.right < box.left || box.bottom < box.top)
            fatal("readtemplate", name, "field box out of order");
        if (box.right > kMaxCoordinate || box.bottom > kMaxCoordinate)
            fatal("readtemplate", name, "a field box coordinate outside 0..1000000");
        fields.resize(static_cast<std::size_t>(n)); // the count is the last number read
        fields[static_cast<std::size_t>(n - 1)] = FieldBox{true, box};
        group.clear();
    }
    if (!group.empty())
        fatal("readtemplate", name, "a field line is cut short");
    return fields;
}

// Top and bottom are the first and last rows whose three longest runs together exceed half the
// best row's; left and right do the same on the clockwise turn, where column x becomes row x.
// Without ink all four are -1.
RegPoints findRegPositions(const Image& img)
{
    const auto [top, bottom] = firstAndLastAboveHalf(rowRunSums(img));
    const auto [left, right] = firstAndLastAboveHalf(rowRunSums(turnRight(img)));
    return RegPoints{left, right, top, bottom};
}

std::optional<Image> registerForm(const Image& img, const RegPoints& reference)
{
    // Scale 0: the fixed limits of the whole-form path.
    constexpr int kLimit = 38, kTolerance = 9;
    const int W = img.width, H = img.height;
    const int first = firstInkRow(img), last = lastInkRow(img);
    if (first < 0)
        return std::nullopt;
    // Ink per row over the inked span; dividing each test line's count by it measures how much
    // denser the line is than an average row.
    const double density = static_cast<double>(countInk(img)) / (last - first + 1);

    // The skew: the angle whose lines across the page meet the most ink in
    // the fewest rows.
    auto cost = [&](double degrees) {
        // Fall of a test line across the full width; 1 degree over 2000 pixels is about 35 rows.
        const double drop = std::tan(degrees * kDegree) * W;
        const auto line = bresLine(0, 0, W - 1, static_cast<int>(std::lround(drop)));
        int lo = 0, hi = 0;
        for (const auto& p : line) {
            lo = std::min(lo, p.second);
            hi = std::max(hi, p.second);
        }
        double sum = 0;
        // Only start rows that keep every point of the line inside the page are tried.
        for (int start = -lo; start + hi < H; ++start) {
            int m = 0;
            for (const auto& [x, dy] : line)
                m += img.at(x, start + dy);
            sum += std::exp(std::min(m / density, 700.0)); // kept finite on sparse pages
        }
        // The exponential rewards angles where a few lines carry much ink over ones where it
        // spreads evenly; the sign is flipped because brent minimises.
        return -sum;
    };
    double skew = 0;
    // Searched from 0 between -6 and 6 degrees to within 0.2 degrees; the best angle lands in
    // skew.
    brent(-6.0, 0.0, 6.0, cost, 0.2, &skew);

    // pushPixels turns a positive angle the way a positive-angle test line falls, so the negative
    // angle levels the page.
    const Image rotated = pushPixels(img, -skew * 0.01745329237161969, 0, 0);
    // Positions are measured on the straightened copy, but the result is rebuilt from the original
    // so the page is resampled once.
    const RegPoints found = findRegPositions(rotated);
    if (found.left < 0 || found.top < 0)
        return std::nullopt;
    // Offsets are found minus reference: found left 110 and right 905 against 100 and 900 give 10
    // and 5, anchor 5, both within 9, so dx = lround(7.5) = 8.
    const int dx = pairOffset(found.left - reference.left, found.right - reference.right, kTolerance);
    const int dy = pairOffset(found.top - reference.top, found.bottom - reference.bottom, kTolerance);
    if (std::abs(dx) > kLimit || std::abs(dy) > kLimit)
        return std::nullopt;
    // A page already in place comes back untouched, avoiding a resample's rounding.
    if (std::abs(skew) < 0.01 && dx == 0 && dy == 0)
        return img;
    return pushPixels(img, -skew * 0.01745329237161969, dx, dy);
}

// Erases the dominant horizontal line of the strip in place and returns its row at the middle
// column, or -1 when no row's three longest runs exceed the expected length.
int removeHorizontalLine(Image& strip, int expected)
{
    const int w = strip.width, h = strip.height;
    const std::vector<int> sums = rowRunSums(strip);
    if (std::none_of(sums.begin(), sums.end(), [&](int s) { return s > expected; })) {
        std::fputs("Warning: rm_long_hori_line: line to be removed not found\n", stderr);
        return -1;
    }
    // The path: in each column the row of the longest run covering it;
    // columns without ink take the row of the column before.
    std::vector<int> path(static_cast<std::size_t>(w), -1), longest(static_cast<std::size_t>(w), 0);
    // A run claims a column only when strictly longer than its best so far, so on equal lengths
    // the upper row keeps it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            if (!strip.at(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && strip.at(x, y))
                ++x;
            for (int k = start; k < x; ++k)
                if (x - start > longest[static_cast<std::size_t>(k)]) {
                    longest[static_cast<std::size_t>(k)] = x - start;
                    path[static_cast<std::size_t>(k)] = y;
                }
        }
    // Inkless columns take the row from their left neighbour.
    int previous = -1;
    for (int& row : path) {
        if (row < 0)
            row = previous;
        previous = row;
    }
    const auto firstRow = std::find_if(path.begin(), path.end(), [](int r) { return r >= 0; });
    if (firstRow == path.end())
        return -1;
    // Columns before the first inked one take that column's row.
    std::fill(path.begin(), firstRow, *firstRow);

    // Slices: the vertical ink run through the path pixel, or through the
    // nearest ink pixel within two rows of it.
    struct Slice {
        int top = 0, bottom = -1;
        int thickness() const { return bottom - top + 1; }
    };
    std::vector<Slice> slices(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const int p = path[static_cast<std::size_t>(x)];
        int at = -1;
        // d = 0 tests the path row itself; each larger distance tries both sides before moving
        // further out.
        for (int d = 0; d <= 2 && at < 0; ++d) {
            // On a tie prefer the side toward the nearer edge of the strip.
            const bool upFirst = p < h - 1 - p;
            const int a = upFirst ? p - d : p + d, b = upFirst ? p + d : p - d;
            if (a >= 0 && a < h && strip.at(x, a))
                at = a;
            else if (b >= 0 && b < h && strip.at(x, b))
                at = b;
        }
        if (at < 0)
            continue;
        // The slice grows through contiguous ink, so a stroke crossing the line makes it thick.
        int top = at, bottom = at;
        while (top > 0 && strip.at(x, top - 1))
            --top;
        while (bottom < h - 1 && strip.at(x, bottom + 1))
            ++bottom;
        slices[static_cast<std::size_t>(x)] = Slice{top, bottom};
    }
    // The line's thickness: the most frequent slice thickness. Thicker slices
    // are strokes crossing the line and keep their pixels.
    std::map<int, int> counts;
    for (const Slice& s : slices)
        if (s.thickness() > 0)
            ++counts[s.thickness()];
    if (counts.empty())
        fatal("rm_long_hori_line", "no slices found for detected line");
    // The map is ordered by thickness and max_element keeps the first of equal counts, so a tie
    // picks the thinner value.
    const int t = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->first;
    for (int x = 0; x < w; ++x) {
        const Slice& s = slices[static_cast<std::size_t>(x)];
        // One pixel of slack: with t = 3, slices of 3 and 4 are erased and one of 12 stays.
        if (s.thickness() > 0 && s.thickness() <= t + 1)
            drawSliceHori(strip, x, s.top, s.bottom, 0);
    }
    return path[static_cast<std::size_t>(w / 2)];
}

std::optional<Image> isolateField(const Image& page, const Rect& box)
{
    // Five pixels of margin: box.left 100 and right 300 give left 95 and width 300 - 95 + 6 = 211,
    // columns 95 to 305.
    const int left = std::max(0, box.left - 5), top = std::max(0, box.top - 5);
    if (left >= page.width || top >= page.height)
        return std::nullopt;
    // Never past the page, whatever the template says.
    const int width = std::min({page.width - 1, box.right - left + 6, page.width - left});
    const int height = std::min({page.height - 1, box.bottom - top + 6, page.height - top});
    // Crops under 4 on a side leave no room for the four lines and are refused.
    if (width < 4 || height < 4)
        return std::nullopt;
    Image crop = allocateImage(width, height);
    copyRegion(page, left, top, width, height, crop, 0, 0);

    const int expectedH = expectedLineLength(box.right - box.left + 1);
    const int expectedV = expectedLineLength(box.bottom - box.top + 1);
    // Edge strips are 15 deep, or half the crop on sides under 32, so opposite strips never
    // overlap.
    const int sh = height < 32 ? height / 2 : 15;
    const int sw = width < 32 ? width / 2 : 15;

    // Removes the line in a band of rows and writes the band back, giving its row in crop
    // coordinates or -1.
    auto horizontal = [&](int y0, int rows) {
        Image strip = allocateImage(width, rows);
        copyRegion(crop, 0, y0, width, rows, strip, 0, 0);
        const int row = removeHorizontalLine(strip, expectedH);
        copyRegion(strip, 0, 0, width, rows, crop, 0, y0);
        return row < 0 ? -1 : y0 + row;
    };
    auto vertical = [&](int x0, int cols) {
        Image strip = allocateImage(cols, height);
        copyRegion(crop, x0, 0, cols, height, strip, 0, 0);
        // Turned clockwise, strip column x becomes row x, so the vertical line is removed as a
        // horizontal one and the row found is a column offset.
        Image turned = turnRight(strip);
        const int row = removeHorizontalLine(turned, expectedV);
        strip = turnLeft(turned);
        copyRegion(strip, 0, 0, cols, height, crop, x0, 0);
        return row < 0 ? -1 : x0 + row;
    };
    // Horizontal edges go first, so the full-height side strips meet corners whose horizontal line
    // pixels are already erased.
    const int topLine = horizontal(0, sh);
    const int bottomLine = horizontal(height - sh, sh);
    const int leftLine = vertical(0, sw);
    const int rightLine = vertical(width - sw, sw);
    if (topLine < 0 || bottomLine < 0 || leftLine < 0 || rightLine < 0)
        return std::nullopt;

    // Lift the strokes that reach into the zone between the lines, traced
    // through the whole crop.
    Image work = crop;
    Image lifted = allocateImage(width, height);
    int scanX = 0, scanY = 0;
    Blob blob;
    std::vector<Run> runs;
    // Each 8-connected stroke touching the zone between the four lines is copied whole, even parts
    // reaching past them; other strokes stay out of the result.
    while (findBlob(work, scanX, scanY, Connect8, blob, runs)) {
        bool inside = false;
        for (int y = 0; y < blob.h && !inside; ++y)
            for (int x = 0; x < blob.w && !inside; ++x)
                inside = blob.at(x, y) && blob.x + x >= leftLine && blob.x + x <= rightLine &&
                         blob.y + y >= topLine && blob.y + y <= bottomLine;
        if (!inside)
            continue;
        for (int y = 0; y < blob.h; ++y)
            for (int x = 0; x < blob.w; ++x)
                if (blob.at(x, y))
                    lifted.at(blob.x + x, blob.y + y) = 1;
    }
    return lifted;
}

// Registers the page, then isolates and recognises every template field in order, printing a block
// per field; an absent, rejected or empty field prints an empty block and keeps empty entries.
// Nothing is returned when registration fails.
std::optional<WholeFormResult> processWholeForm(const Image& page, const RegPoints& reference,
                                                const std::vector<FieldBox>& fields, const CharSet& digits,
                                                const CharSet& uppers)
{
    const std::optional<Image> registered = registerForm(page, reference);
    if (!registered) {
        std::fputs("Warning : register_form : Form Registration Failed\n", stderr);
        std::fputs("Warning: main: Form Rejected\n", stderr);
        return std::nullopt;
    }
    WholeFormResult result;
    result.labels.resize(fields.size());
    result.confidences.resize(fields.size());
    int counter = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // A cycle of 22: field 0 uses the upper-case set, fields 1 to 21 digits, field 22 upper
        // case again; the counter moves on for rejected fields too.
        const bool upper = counter == 0;
        counter = upper ? 21 : counter - 1;
        const char* routine = upper ? "process_alpha_field2" : "process_digit_field2";
        std::optional<Image> field;
        if (fields[i].present)
            field = isolateField(*registered, fields[i].box);
        const std::string name = "fld_" + std::to_string(i);
        if (!field) {
            std::fprintf(stderr, "Warning: %s: field %d rejected\n", routine, static_cast<int>(i));
            std::printf("\n%s:\n\n", name.c_str());
            continue;
        }
        // The lifted strokes are the field's characters: no blank test here.
        FieldBlobs found;
        findFieldBlobs(*field, wholeImage(*field), found);
        const FieldResult r =
            recognizeBlobs(std::move(found), field->width, field->height, upper ? uppers : digits, false, true, !upper);
        if (r.count == 0) {
            std::printf("\n%s:\n\n", name.c_str());
            continue;
        }
        std::printf("\n%s:\t%s\n\n", name.c_str(), r.labels.c_str());
        result.labels[i] = r.labels;
        result.confidences[i] = r.confidences;
    }
    return result;
}

// One line per value, numbered from 0: {"12", none} gives "fld_0 12" and "fld_1"; a present empty
// string still adds the space.
std::string nvrecFileText(const std::vector<std::optional<std::string>>& values)
{
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += "fld_" + std::to_string(i);
        if (values[i])
            out += " " + *values[i];
        out += "\n";
    }
    return out;
}

} // namespace icr
