// The whole-form path: a page registered against four reference positions of
// its registration lines, every field of a field template cut out, its box
// lines removed, its hand print segmented and recognised, and one label and
// one confidence string per field (icrProessImageBMP of icr.h).
//
// Every routine throws EngineError on a fault; nothing ends the process.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "icrengine/datafiles.h"
#include "icrengine/support.h"

namespace icr {

// Reference positions: the columns of the left and right registration lines
// and the rows of the top and bottom ones, in page pixels.
struct RegPoints {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// A field's box in page pixels, inclusive.
struct FieldBox {
    bool present = false;
    Rect box;
};

constexpr int MaxTemplateFields = 200;

// The registration-point file: a .set-style list of exactly four integers.
RegPoints parseRegPoints(std::string_view text, const std::string& name);
// The field template: groups of five integers (field 1..200, left, top,
// right, bottom) to the end; a field number outside 1..200, a box outside
// the order left <= right, top <= bottom, or a group cut short is refused.
// Index n - 1 holds field n; the count is the last field number read.
std::vector<FieldBox> parseFieldTemplate(std::string_view text, const std::string& name);

// The four registration positions of an image: for rows (and, turned, for
// columns) the sum of the three longest ink runs; the first and last whose
// sum exceeds half the greatest.
RegPoints findRegPositions(const Image& img);

// Registers the page against the references (zoom 1, scale 0: offsets up to
// 38 pixels, the two of a pair averaged when within 9 of each other). The
// registered image, or nothing when the page lies too far off.
std::optional<Image> registerForm(const Image& img, const RegPoints& reference);

// Removes the long horizontal line of a strip in place; the row of the
// line's middle, or -1 when no row holds a line of the expected length.
int removeHorizontalLine(Image& strip, int expected);

// Cuts the field from the registered page, removes its four box lines and
// keeps only the strokes that reach inside them. Nothing when a line is not found.
std::optional<Image> isolateField(const Image& page, const Rect& box);

// The label and confidence strings of every template field in index order;
// nothing for a field that could not be isolated or holds no character.
// Fields 0, 22, 44, ... are read with the upper set, the others with the
// digit set. Nothing at all when registration fails.
struct WholeFormResult {
    std::vector<std::optional<std::string>> labels, confidences;
};
std::optional<WholeFormResult> processWholeForm(const Image& page, const RegPoints& reference,
                                                const std::vector<FieldBox>& fields, const CharSet& digits,
                                                const CharSet& uppers);

// The lines of a result file: "fld_N value" or "fld_N".
std::string nvrecFileText(const std::vector<std::optional<std::string>>& values);

} // namespace icr
