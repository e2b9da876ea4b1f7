// The text box branch of item value extraction: a text box is read part by
// part by its field type, and the parts become its text, number, whole-number
// and date values.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "formmodel/formsdoc.h"
#include "formmodel/textbox.h"
#include "platform/services/messagebox.h"
#include "processing/confidence.h"
#include "processing/formprocessing.h"
#include "processing/leadingnumber.h"

using processing::FieldReading;
using processing::FieldRequest;

namespace {

// Formats one int into a 32-byte buffer; used to build a four-digit year from a two-digit one.
std::string Printf(const char* format, int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Joins three numbers with a separator: ("/", 2, 9, 2024) gives "2/9/2024".
std::string Triple(const char* separator, int a, int b, int c)
{
    return std::to_string(a) + separator + std::to_string(b) + separator + std::to_string(c);
}

// The recognition masks whose lines are joined into a text box's value; a line read under any
// other mask goes only to the recognised text.
bool IsTextMask(int mask)
{
    switch (mask) {
    case 1: case 2: case 4: case 8: case 16: case 32: case 64: case 128: case 1024: case 2048: case 8192: case 16384:
        return true;
    default:
        return false;
    }
}

// The masks for which an e-mail field stores its parts as text.
bool IsLetterMask(int mask)
{
    switch (mask) {
    case 4: case 8: case 16: case 32: case 64: case 128: case 1024: case 2048:
        return true;
    default:
        return false;
    }
}

// What a part hands on to the field recognition besides its cells.
enum class Handover { None, All, TextOnly, DictionaryOnly };

// One text box being read: the parts, the values they reset and the counts.
class TextBoxReader {
public:
    // Holds references to the box, page, reader and the box's confidence string, so it must not
    // outlive the call that made it.
    TextBoxReader(CTextBox& box, CFormImageProcessor& page, double x, double y, const processing::Dictionary* dictionary,
                  const CFormProcessing::FieldReader& reader, int* missCount, std::string& confidences)
        : t(box), m_page(page), m_x(x), m_y(y), m_dictionary(dictionary), m_reader(reader), m_missCount(missCount),
          m_confidences(confidences)
    {
        // The cell length along the reading direction: the cell height when the cells run
        // downwards, otherwise the width.
        m_c = t.m_vertical ? t.m_cellHeight : t.m_cellWidth;
        m_g = t.m_cellGap;
    }

    // Offset of a part's first cell: a cell sizes plus b gaps along the cells.
    double Offset(double a, double b) const { return a * m_c + b * m_g; }

    // Reads one part; its text on a hit, nothing on a miss. position 1 to 3
    // picks the confidence level it sets; lineShift moves a line of a
    // multi-line field across the cells' direction.
    std::optional<std::string> Read(const std::string& word, int cells, double offset, int position, Handover handover,
                                    std::string* textTarget, bool countMiss = true, double lineShift = 0)
    {
        // The request's field name is the box's name plus the part word, as "Born" + "Month" gives
        // "BornMonth", the name training looks up.
        FieldRequest request = processing::TextBoxRequest(t, 0, 0);
        request.fieldName = t.m_fieldName + word;
        // The offset moves along the cells and lineShift across them, so a vertical box swaps
        // which coordinate each one moves.
        double px = m_x, py = m_y;
        if (!t.m_vertical) {
            px += offset;
            py += lineShift;
        } else {
            py += offset;
            px += lineShift;
        }
        request.layout.left = px;
        request.layout.top = py;
        // The layout is the first cell's rectangle at the part's start together with the part's
        // cell count.
        request.layout.right = px + t.m_cellWidth;
        request.layout.bottom = py + t.m_cellHeight;
        request.layout.cells = cells;
        request.useDictionary = true;
        // All hands on the dictionary, the recognised list and the raw text; TextOnly only the raw
        // text; DictionaryOnly only the dictionary; None nothing.
        const bool dictionary = handover == Handover::All || handover == Handover::DictionaryOnly;
        request.dictionary = dictionary ? m_dictionary : nullptr;
        std::vector<std::string>* list = handover == Handover::All ? &t.m_recognizedList : nullptr;
        if (handover == Handover::None || handover == Handover::DictionaryOnly)
            textTarget = nullptr;
        const FieldReading reading = m_reader(m_page, request, textTarget, list);
        // Each part's confidences are appended to the box's string with a blank between, so parts
        // read in order give one string for the whole box.
        if (!reading.confidences.empty())
            m_confidences += (m_confidences.empty() ? "" : " ") + reading.confidences;

        // The level goes to confidence 2 or 3 for those positions and to confidence 1 for any
        // other value.
        const int level = processing::ConfidenceLevel(reading.confidences, t.m_recognitionMask);
        (position == 2 ? t.m_confidence2 : position == 3 ? t.m_confidence3 : t.m_confidence1) = level;
        // A reading with a count of at least one is a hit: it adds to hits and its text is
        // returned.
        if (reading.Count() >= 1) {
            ++hits;
            return reading.text;
        }
        // A miss is counted only when the caller asked for it and gave a counter; multi-line text
        // counts its misses itself, once per field.
        if (countMiss && m_missCount)
            ++*m_missCount;
        return std::nullopt;
    }

    // Clears only the numeric values; text and date values are left for the caller to set.
    void Reset()
    {
        t.m_numberValue = 0;
        t.m_longValue = 0;
    }

    CTextBox& t;
    // The number of parts read so far; most field types return it as their result.
    int hits = 0;

private:
    CFormImageProcessor& m_page;
    double m_x, m_y;
    const processing::Dictionary* m_dictionary;
    const CFormProcessing::FieldReader& m_reader;
    int* m_missCount;
    std::string& m_confidences;
    // Cell length and gap along the reading direction, set once in the constructor.
    double m_c = 0, m_g = 0;
};

// The zero date at a time of day.
COleDateTime TimeOfDay(int hour, int minute, int second)
{
    return COleDateTime::FromParts(1899, 12, 30, hour, minute, second);
}

// A date with null status, kept apart from both the zero date and today.
COleDateTime NoDate()
{
    COleDateTime none;
    none.m_status = COleDateTime::null;
    return none;
}

} // namespace

// Returns the number of parts read, 0 or 1 for text-like fields and 0 for formats it does not
// handle; the recognised list and text are cleared first so a box that reads nothing keeps nothing
// from before.
int CFormProcessing::ProcessTextBox(CTextBox& t, CFormImageProcessor& page, double x, double y, int* cellCount,
                                    int* missCount)
{
    t.m_recognizedList.clear();
    t.m_recognizedText.clear();
    // The dictionary of the field is that of its last dictionary name.
    const processing::Dictionary* dictionary = nullptr;
    // Each name is loaded in turn and only the last result is kept; with no dictionary store every
    // load gives null.
    for (const std::string& name : t.m_dictionaries)
        dictionary = m_dictionaries ? m_dictionaries->LoadDictionary(name) : nullptr;

    // Wraps ReadField so that TextBoxReader can read parts without a handle on this object.
    const FieldReader reader = [this](CFormImageProcessor& p, const FieldRequest& r, std::string* raw,
                                      std::vector<std::string>* list) { return ReadField(p, r, raw, list); };
    // The box's entry in m_confidences is created if missing and emptied, then filled part by part
    // through the reader.
    std::string& confidences = m_confidences[&t];
    confidences.clear();
    TextBoxReader r(t, page, x, y, dictionary, reader, missCount, confidences);
    // Numeric formats store their values only under masks 1 and 2; under other masks parts are
    // still read and counted but values are not stored.
    const bool digits = t.m_recognitionMask == 1 || t.m_recognitionMask == 2;
    const int n = t.m_boxCount;
    // The cell counter is optional; each format adds its own count, such as 10 for a US phone or n
    // plus the fraction cells for a decimal.
    auto addCells = [cellCount](int cells) {
        if (cellCount)
            *cellCount += cells;
    };

    switch (t.m_fieldFormat) {
    case FF_TEXT:
    case FF_EMAIL:
    case FF_SPECIFIED: {
        addCells(n);
        // Boxed lines are joined by position, as the field draws and checks
        // its value: line k starts at character k * n, a short or empty line
        // before it padded with blanks. Free lines are words, a blank apart.
        const bool boxed = !t.IsUnlimitedLength();
        std::string joined;
        int lines = 0;
        // The field shows its least certain line: a doubtful line is never
        // hidden behind a sure one read after it.
        int level = 3;
        for (int k = 0; k < t.m_lineCount; ++k) {
            const double shift = t.m_vertical ? k * (t.m_cellWidth + t.m_cellGap) : k * (t.m_cellHeight + t.m_cellGap);
            std::string line;
            // Misses per line are not counted here; the field counts one miss only when no line at
            // all is read.
            const std::optional<std::string> text = r.Read("", n, 0, 1, Handover::All, &line, false, shift);
            // Example: lines at levels 3, 1 and 3 leave the field at 1, since the lowest level so
            // far is written back after each read.
            level = std::min(level, t.m_confidence1);
            t.m_confidence1 = level;
            if (text) {
                if (IsTextMask(t.m_recognitionMask)) {
                    const std::size_t start = static_cast<std::size_t>(k) * static_cast<std::size_t>(std::max(n, 0));
                    if (!boxed)
                        joined += " ";
                    else if (joined.size() < start)
                        joined.resize(start, ' ');
                    joined += *text;
                    r.Reset();
                }
                // Every line read goes into the recognised text, whatever the mask, with a leading
                // blank that is trimmed once all lines are done.
                t.m_recognizedText += " " + line;
                ++lines;
            } else {
                t.m_textValue.clear();
                r.Reset();
            }
        }
        if (lines == 0) {
            if (missCount)
                ++*missCount;
            return 0;
        }
        // find_first_not_of gives npos for a string of blanks only; the min with size then erases
        // the whole string.
        auto trimFront = [](std::string& s) { s.erase(0, std::min(s.find_first_not_of(' '), s.size())); };
        trimFront(t.m_recognizedText);
        // Boxed text keeps its leading blanks, since characters are placed by position.
        if (!boxed)
            trimFront(joined);
        t.m_textValue = joined;
        return 1;
    }

    case FF_NUMBER:
        addCells(n);
        // LeadingInt turns the leading number of the text into the whole-number value, and the
        // number value is set to 0.
        if (auto text = r.Read("", n, 0, 1, Handover::All, &t.m_recognizedText)) {
            if (digits) {
                t.m_textValue = *text;
                t.m_longValue = processing::LeadingInt(*text);
                t.m_numberValue = 0;
            }
        } else {
            t.m_textValue.clear();
            r.Reset();
        }
        return r.hits;

    case FF_DATE_US:
    case FF_DATE_US_LONG:
    case FF_DATE_EURO:
    case FF_DATE_EURO_LONG: {
        addCells(n - 2);
        const bool us = t.m_fieldFormat == FF_DATE_US || t.m_fieldFormat == FF_DATE_US_LONG;
        const bool longYear = t.m_fieldFormat == FF_DATE_US_LONG || t.m_fieldFormat == FF_DATE_EURO_LONG;
        const COleDateTime todayValue = COleDateTime::Today();
        const COleDateTime::Parts today = todayValue.GetParts().value_or(COleDateTime::Parts{});
        // Positions 1 to 3: month, day, year (US) or day, month, year (Euro).
        const std::array<int, 3> todays = us ? std::array<int, 3>{today.month, today.day, today.year}
                                             : std::array<int, 3>{today.day, today.month, today.year};
        const std::array<const char*, 3> words = {"Month", "Day", "Year"};
        const std::array<int, 3> cells = {2, 2, longYear ? 4 : 2};
        // Day starts after two cells, one gap and half a cell for the separator; year after four
        // cells, two gaps and two half-cells: with cells of 10 and gaps of 2, at 27 and 54.
        const std::array<double, 3> offsets = {0, r.Offset(2.5, 1), r.Offset(5, 2)};
        std::array<int, 3> numbers{};
        for (int i = 0; i < 3; ++i) {
            if (auto text = r.Read(words[i], cells[i], offsets[i], i + 1, Handover::None, nullptr)) {
                numbers[i] = processing::LeadingInt(*text);
                if (digits) {
                    if (i == 0)
                        t.m_textValue = *text;
                    else
                        t.m_textValue += "/" + *text;
                    r.Reset();
                    t.m_dateValue = todayValue;
                }
            } else {
                // An unread part takes today's value for its position, so a date missing only its
                // year gets this year.
                numbers[i] = todays[i];
                if (i == 0) {
                    t.m_textValue.clear();
                    r.Reset();
                    t.m_dateValue = todayValue;
                }
            }
        }
        // When no part was read the box holds no date, even though today's date was written along
        // the way.
        if (r.hits == 0) {
            // Nothing was written in the date: it holds no date, not today's.
            t.m_textValue.clear();
            t.m_dateValue = NoDate();
            return 0;
        }
        // Kept before any correction for the warning; the corrections below change numbers through
        // the references.
        const std::string raw = Triple("/", numbers[0], numbers[1], numbers[2]);
        int& month = us ? numbers[0] : numbers[1];
        int& day = us ? numbers[1] : numbers[0];
        int& year = numbers[2];
        bool corrected = false;
        if (month < 1 || month > 12) {
            month = today.month;
            corrected = true;
        }
        if (day < 1 || day > 31) {
            day = today.day;
            corrected = true;
        }
        if (!longYear) {
            // Two-digit years: 7 gives "2007", 85 gives "1985", 23 gives "2023"; a value such as
            // 123 gives 20123, which the range check then replaces with this year.
            const char* format = year < 10 ? "200%d" : (year >= 50 && year <= 99) ? "19%d" : "20%d";
            year = processing::LeadingInt(Printf(format, year));
        }
        if (year < 100 || year > 9999) {
            year = today.year;
            corrected = true;
        }
        // A day the month does not have (2/29/2023, 4/31) is no date either:
        // corrected as a day out of range is, to the month's last day when
        // today's is past it too, rather than stored as no date unsaid.
        if (!COleDateTime::FromParts(year, month, day).GetParts()) {
            // Example: 2/30/2023 with today the 31st steps down from 31 to 28; with today the 15th
            // it takes 15 at once; the loop stops at 28, which every month has.
            day = today.day;
            while (day > 28 && !COleDateTime::FromParts(year, month, day).GetParts())
                --day;
            corrected = true;
        }
        // Built from numbers after correction, in the field's own order, unlike raw.
        t.m_recognizedText = Triple("/", numbers[0], numbers[1], numbers[2]);
        // Grouped boxes and documents with warnings off take the corrected date without a message.
        if (corrected && !t.HasGroup() && m_doc.m_showProcessWarnings)
            ShowMessage("Invalid date found for \"" + t.m_fieldName + "\" = " + raw, MB_OK | MB_ICONEXCLAMATION);
        t.m_dateValue = COleDateTime::FromParts(year, month, day);
        return r.hits;
    }

    case FF_TIME: {
        addCells(n - 2);
        const std::array<const char*, 3> words = {"Hour", "Minute", "Second"};
        const std::array<double, 3> offsets = {0, r.Offset(2.5, 1), r.Offset(5, 2)};
        std::array<int, 3> numbers{};
        for (int i = 0; i < 3; ++i) {
            if (auto text = r.Read(words[i], 2, offsets[i], i + 1, Handover::None, nullptr)) {
                numbers[i] = processing::LeadingInt(*text);
                if (digits) {
                    if (i == 0)
                        t.m_textValue = *text;
                    else
                        t.m_textValue += ":" + *text;
                    r.Reset();
                    t.m_dateValue = TimeOfDay(0, 0, 0);
                }
            } else {
                numbers[i] = 0;
                t.m_textValue.clear();
                r.Reset();
                t.m_dateValue = TimeOfDay(0, 0, 0);
            }
        }
        t.m_recognizedText = Triple(":", numbers[0], numbers[1], numbers[2]);
        // Out-of-range parts become 0 without a warning: hour 25 gives 0.
        const int hour = numbers[0] < 0 || numbers[0] > 23 ? 0 : numbers[0];
        const int minute = numbers[1] < 0 || numbers[1] > 59 ? 0 : numbers[1];
        const int second = numbers[2] < 0 || numbers[2] > 59 ? 0 : numbers[2];
        t.m_dateValue = TimeOfDay(hour, minute, second);
        return r.hits;
    }

    case FF_FLOAT_1:
    case FF_FLOAT_2:
    case FF_DOLLARS_CENTS_US:
    case FF_DOLLARS_CENTS_EURO:
    case FF_FRACTION_1:
    case FF_FRACTION_2: {
        const bool cents = t.m_fieldFormat == FF_DOLLARS_CENTS_US || t.m_fieldFormat == FF_DOLLARS_CENTS_EURO;
        const bool fraction = t.m_fieldFormat == FF_FRACTION_1 || t.m_fieldFormat == FF_FRACTION_2;
        // FLOAT_1 and FRACTION_1 read one fraction cell and the other decimal and fraction formats
        // two.
        const int fractionCells = (t.m_fieldFormat == FF_FLOAT_1 || t.m_fieldFormat == FF_FRACTION_1) ? 1 : 2;
        addCells(n + fractionCells);
        // Dollars and cents skip the currency cell.
        const double start = cents ? r.Offset(1, 0) : 0;
        // The fraction starts after n whole cells, their n - 1 gaps and half a cell for the point
        // or slash: with 3 cells of 10 and gaps of 2, 39 past the start.
        const double fractionOffset = start + r.Offset(n + 0.5, n - 1);
        if (auto whole = r.Read("", n, start, 1, Handover::None, nullptr)) {
            if (digits) {
                if (fraction) {
                    r.Reset();
                    t.m_textValue = *whole;
                    t.m_recognizedText = *whole;
                } else {
                    t.m_textValue = *whole;
                    t.m_longValue = 0;
                    t.m_numberValue = processing::LeadingDouble(*whole);
                    t.m_recognizedText = *whole;
                }
            }
        } else {
            // A fraction with no whole part still reads as "0/..." once its fraction is added;
            // other formats start from empty text.
            t.m_textValue = fraction ? "0" : "";
            r.Reset();
        }
        if (auto part = r.Read("Fraction", fractionCells, fractionOffset, 2, Handover::None, nullptr)) {
            if (digits) {
                if (fraction) {
                    r.Reset();
                    t.m_textValue += "/" + *part;
                    t.m_recognizedText += "/" + *part;
                } else {
                    t.m_textValue += "." + *part;
                    t.m_recognizedText += "." + *part;
                    t.m_longValue = 0;
                    const double f = processing::LeadingDouble("0." + *part);
                    // A whole part read as "-0" is negative too: its sign
                    // bit is set though it is not below 0.
                    t.m_numberValue = std::signbit(t.m_numberValue) ? t.m_numberValue - f : t.m_numberValue + f;
                }
            }
        } else if (fraction) {
            // An unread fraction is filled with zeros to its cell count, so "3" becomes "3/0" or
            // "3/00".
            t.m_textValue += fractionCells == 1 ? "/0" : "/00";
        }
        return r.hits;
    }

    case FF_PHONE_US:
    case FF_ZIP4_US:
    case FF_SOCIAL_SECURITY: {
        struct Part {
            const char* word;
            int cells;
            double offset;
        };
        std::array<Part, 3> parts{};
        int count = 3;
        if (t.m_fieldFormat == FF_PHONE_US) {
            addCells(10);
            // Each part starts after the cells and gaps before it plus half a cell per separator:
            // Prefix after 3 cells, 2 gaps and a half, Suffix after 6 cells, 4 gaps and two
            // halves.
            parts = {Part{"AreaCode", 3, 0}, Part{"Prefix", 3, r.Offset(3.5, 2)}, Part{"Suffix", 4, r.Offset(7, 4)}};
        } else if (t.m_fieldFormat == FF_ZIP4_US) {
            addCells(n);
            parts = {Part{"", 5, 0}, Part{"Ext", 4, r.Offset(5.5, 4)}, Part{}};
            count = 2;
        } else {
            addCells(9);
            parts = {Part{"Prefix", 3, 0}, Part{"Mid", 2, r.Offset(3.5, 2)}, Part{"Suffix", 4, r.Offset(6, 3)}};
        }
        for (int i = 0; i < count; ++i) {
            auto text = r.Read(parts[i].word, parts[i].cells, parts[i].offset, i + 1, Handover::None, nullptr);
            // The first part sets or clears the text; later parts only append, with a dash, when
            // they are read under a digit mask, so an unread middle part is left out rather than
            // left blank.
            if (i == 0) {
                if (text && digits)
                    t.m_textValue = *text;
                else if (!text)
                    t.m_textValue.clear();
                if (!text || digits)
                    r.Reset();
            } else if (text && digits) {
                t.m_textValue += "-" + *text;
                r.Reset();
            }
        }
        // The recognised text is the assembled value, not the raw reading.
        t.m_recognizedText = t.m_textValue;
        return r.hits;
    }

    case FF_ZIP_US:
        addCells(n);
        if (auto text = r.Read("", n, 0, 1, Handover::None, nullptr)) {
            if (digits) {
                t.m_textValue = *text;
                r.Reset();
            }
        } else {
            t.m_textValue.clear();
            r.Reset();
        }
        t.m_recognizedText = t.m_textValue;
        return r.hits;

    case FF_DOLLARS_US:
    case FF_DOLLARS_EURO:
        addCells(n);
        // The reading starts one cell in, past the currency cell, and its raw text goes straight
        // to the recognised text.
        if (auto text = r.Read("", n, r.Offset(1, 0), 1, Handover::TextOnly, &t.m_recognizedText)) {
            if (digits) {
                t.m_textValue = *text;
                t.m_longValue = 0;
                t.m_numberValue = processing::LeadingDouble(*text);
            }
        } else {
            t.m_textValue.clear();
            r.Reset();
        }
        return r.hits;

    case FF_EMAIL_FIXED: {
        addCells(n);
        // The ISP part is read in m_boxCount2 cells; the extension always in 3.
        const int n2 = t.m_boxCount2;
        const bool letters = IsLetterMask(t.m_recognitionMask);
        auto user = r.Read("User", n, 0, 1, Handover::DictionaryOnly, nullptr);
        if (user && letters) {
            t.m_textValue = *user;
            r.Reset();
        } else if (!user) {
            t.m_textValue.clear();
            r.Reset();
        }
        // The "@" is printed in one cell's width right after the user's cells.
        if (auto isp = r.Read("ISP", n2, r.Offset(n + 1, n - 1), 2, Handover::DictionaryOnly, nullptr);
            isp && letters) {
            t.m_textValue += "@" + *isp;
            r.Reset();
        }
        // The extension starts past the user and ISP cells, the "@" cell and half a cell for the
        // dot, with n + n2 - 2 gaps between the cells of those two parts.
        if (auto ext = r.Read("Ext", 3, r.Offset(n + n2 + 1.5, n + n2 - 2), 3, Handover::DictionaryOnly, nullptr);
            ext && letters) {
            t.m_textValue += "." + *ext;
            r.Reset();
        }
        t.m_recognizedText = t.m_textValue;
        return r.hits;
    }

    case FF_PHONE: {
        addCells(n);
        std::string local;
        // The raw text is held locally and becomes the recognised text only when the value is
        // stored under a digit mask.
        if (auto text = r.Read("", n, 0, 1, Handover::All, &local)) {
            if (digits) {
                t.m_textValue = *text;
                r.Reset();
                t.m_recognizedText = local;
            }
        } else {
            // An empty phone field holds no number, not the previous page's.
            t.m_textValue.clear();
            r.Reset();
        }
        return r.hits;
    }

    case FF_FLOAT:
        addCells(n);
        if (auto text = r.Read("", n, 0, 1, Handover::None, nullptr)) {
            if (digits) {
                t.m_textValue = *text;
                t.m_longValue = 0;
                t.m_numberValue = processing::LeadingDouble(*text);
                t.m_recognizedText = *text;
            }
        } else {
            t.m_textValue.clear();
            r.Reset();
        }
        return r.hits;

    default:
        // Other formats are not read, add no cells and count no miss.
        return 0;
    }
}
