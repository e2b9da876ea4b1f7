/*
 * Reads, writes and dumps the archived form-item list, which may be followed by a bounds
 * rectangle, and dumps whole forms as text. ParseItemFile and StoreItemFile mirror each other over
 * CArchive. Dumper writes one "prefix name = value" line per field. Its item method sets the
 * prefix to item[k]., writes the fields every CFormItem has, and then those of the first class in
 * its dynamic_cast chain that the item belongs to. DumpItemFile and DumpFormFile drive it; the
 * latter writes form-level fields under form. before the items.
 */
#include "itemfile.h"

#include <cstdio>
#include <string>

#include "formmodel/checkbox.h"
#include "formmodel/formsdoc.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"
#include "platform/cp1252.h"
#include "platform/dib.h"
#include "platform/numtext.h"

// After the item list, exactly 16 remaining bytes are read as the bounds rectangle. Any other
// remainder throws a Malformed ArchiveError: with 8 bytes left the message is "8 unexpected bytes
// after the item list", and with 20 left no bounds are read and 20 are reported.
ItemFile ParseItemFile(std::span<const BYTE> bytes)
{
    CArchive ar(bytes);
    ItemFile file;
    file.items = ReadItemList(ar);
    if (ar.Remaining() == 16)
        file.bounds = ar.ReadRect();
    if (ar.Remaining() != 0)
        throw ArchiveError(ArchiveError::Kind::Malformed,
                           std::to_string(ar.Remaining()) + " unexpected bytes after the item list");
    return file;
}

// Writes the same layout ParseItemFile reads, adding the rectangle only when bounds is set.
std::vector<BYTE> StoreItemFile(const ItemFile& file)
{
    CArchive ar;
    WriteItemList(ar, file.items);
    if (file.bounds)
        ar.WriteRect(*file.bounds);
    return ar.TakeBytes();
}

namespace {

// Writes every value on its own line as prefix, name, " = " and the value; the prefix is shared
// state, set by item, prefix or nothing.
class Dumper {
public:
    explicit Dumper(std::ostream& out) : m_out(out) {}

    void line(const std::string& name, const std::string& value) { m_out << m_prefix << name << " = " << value << '\n'; }
    void i(const std::string& name, long long v) { line(name, std::to_string(v)); }
    void d(const std::string& name, double v) { line(name, FormatDouble(v)); }
    // Six hex digits cover the red, green and blue bytes; a value above 0xFFFFFF prints with more
    // digits.
    void color(const std::string& name, COLORREF c)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(c));
        line(name, buf);
    }
    void s(const std::string& name, const std::string& v) { line(name, quote(v)); }
    // An empty list prints as [], and each element is quoted on its own.
    void list(const std::string& name, const std::vector<std::string>& v)
    {
        std::string joined = "[";
        for (std::size_t k = 0; k < v.size(); ++k)
            joined += (k ? ", " : "") + quote(v[k]);
        line(name, joined + "]");
    }
    void rect(const std::string& name, const RECT& r)
    {
        line(name, std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
                       std::to_string(r.bottom));
    }
    // Prints the raw stored double and its status, not a calendar date, so invalid or null dates
    // remain visible as stored.
    void date(const std::string& name, const COleDateTime& t)
    {
        line(name, FormatDouble(t.m_dt) + " (status " + std::to_string(t.m_status) + ")");
    }
    void font(const std::string& name, const LOGFONT& f)
    {
        // The face name is measured with strnlen up to LF_FACESIZE, so a name that fills the array
        // without a terminator is still read within bounds.
        s(name + ".lfFaceName", std::string(f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE)));
        i(name + ".lfHeight", f.lfHeight);
        i(name + ".lfWidth", f.lfWidth);
        i(name + ".lfEscapement", f.lfEscapement);
        i(name + ".lfOrientation", f.lfOrientation);
        i(name + ".lfWeight", f.lfWeight);
        i(name + ".lfItalic", f.lfItalic);
        i(name + ".lfUnderline", f.lfUnderline);
        i(name + ".lfStrikeOut", f.lfStrikeOut);
        i(name + ".lfCharSet", f.lfCharSet);
        i(name + ".lfOutPrecision", f.lfOutPrecision);
        i(name + ".lfClipPrecision", f.lfClipPrecision);
        i(name + ".lfQuality", f.lfQuality);
        i(name + ".lfPitchAndFamily", f.lfPitchAndFamily);
    }
    // A null handle prints "none". Otherwise the byte count comes from GlobalSize, and width,
    // height and bit depth are read only after DibIsWellFormed accepts the header within that
    // size.
    void picture(const std::string& name, HGLOBAL h)
    {
        if (!h) {
            line(name, "none");
            return;
        }
        const std::size_t size = GlobalSize(h);
        GlobalLockGuard<BITMAPINFOHEADER> hdr(h);
        std::string v = std::to_string(size) + " bytes";
        if (DibIsWellFormed(hdr.get(), size))
            v += ", " + std::to_string(DibWidth(hdr.get())) + " x " + std::to_string(DibHeight(hdr.get())) + ", " +
                 std::to_string(hdr->biBitCount) + " bit";
        else
            v += ", not a plain packed bitmap";
        line(name, v);
    }
    // Prints the count, then each set's fields under m_valueSets[k]. appended to the current
    // prefix, so within an item they read item[3].m_valueSets[0].m_text.
    void valueSets(const ValueSetList& sets)
    {
        i("m_valueSets", static_cast<long long>(sets.size()));
        for (std::size_t k = 0; k < sets.size(); ++k) {
            const CDefValues& e = *sets[k];
            const std::string p = "m_valueSets[" + std::to_string(k) + "].";
            s(p + "m_setName", e.m_setName);
            date(p + "m_dateTime", e.m_dateTime);
            s(p + "m_text", e.m_text);
            d(p + "m_number", e.m_number);
            i(p + "m_integer", e.m_integer);
            list(p + "m_labels", e.m_labels);
            i(p + "m_showValue", e.m_showValue);
        }
    }

    void item(std::size_t index, const CFormItem& it);
    void prefix(std::string p) { m_prefix = std::move(p); }

private:
    // Quoted, with line breaks and control characters escaped, as UTF-8.
    static std::string quote(const std::string& v)
    {
        // Quotes, backslashes, CR, LF and other control bytes are escaped before the text goes
        // from cp1252 to UTF-8; bytes from 0x80 are left for that conversion.
        std::string out = "\"";
        for (unsigned char c : v) {
            if (c == '\r') out += "\\r";
            else if (c == '\n') out += "\\n";
            else if (c == '"') out += "\\\"";
            else if (c == '\\') out += "\\\\";
            else if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        return Cp1252ToUtf8(out) + "\"";
    }

    // Fields held by every form item, written before the class-specific ones.
    void base(const CFormItem& it)
    {
        s("m_name", it.m_name);
        s("m_groupName", it.m_groupName);
        color("m_color", it.m_color);
        i("m_editable", it.m_editable);
        rect("m_rect", it.m_rect);
    }

    std::ostream& m_out;
    std::string m_prefix;
};

void Dumper::item(std::size_t index, const CFormItem& it)
{
    // The prefix is set for every item, so a prefix given earlier through prefix() does not reach
    // item lines.
    m_prefix = "item[" + std::to_string(index) + "].";
    line("class", it.GetRuntimeClass()->m_lpszClassName);
    base(it);
    // The first matching cast wins, so an item of a class derived from an earlier one in this
    // chain is dumped by that earlier branch. An item matching none gets only its class line and
    // the base fields.
    if (auto* t = dynamic_cast<const CText*>(&it)) {
        s("m_text", t->m_text);
        d("m_x", t->m_x);
        d("m_y", t->m_y);
        i("m_alignment", t->m_alignment);
        i("m_pointSize", t->m_pointSize);
        font("m_font", t->m_font);
        valueSets(t->m_valueSets);
    } else if (auto* l = dynamic_cast<const CLine*>(&it)) {
        d("m_x1", l->m_x1);
        d("m_y1", l->m_y1);
        d("m_x2", l->m_x2);
        d("m_y2", l->m_y2);
        i("m_penWidth", l->m_penWidth);
        i("m_penStyle", l->m_penStyle);
    } else if (auto* b = dynamic_cast<const CBox*>(&it)) {
        d("m_x", b->m_x);
        d("m_y", b->m_y);
        d("m_width", b->m_width);
        d("m_height", b->m_height);
        d("m_gap", b->m_gap);
        i("m_count", b->m_count);
        i("m_vertical", b->m_vertical);
        i("m_penWidth", b->m_penWidth);
        i("m_penStyle", b->m_penStyle);
        i("m_fill", b->m_fill);
        color("m_fillColor", b->m_fillColor);
    } else if (auto* p = dynamic_cast<const CDib*>(&it)) {
        d("m_x", p->m_x);
        d("m_y", p->m_y);
        d("m_width", p->m_width);
        d("m_height", p->m_height);
        s("m_path", p->m_path);
        picture("m_picture", p->m_picture.get());
    } else if (auto* c = dynamic_cast<const CCaptureItem*>(&it)) {
        i("m_reserved", c->m_reserved);
        d("m_x", c->m_x);
        d("m_y", c->m_y);
        d("m_width", c->m_width);
        d("m_height", c->m_height);
        i("m_penWidth", c->m_penWidth);
        i("m_penStyle", c->m_penStyle);
        s("m_title", c->m_title);
        i("m_titlePointSize", c->m_titlePointSize);
        font("m_titleFont", c->m_titleFont);
        color("m_titleColor", c->m_titleColor);
        i("m_borderWidth", c->m_borderWidth);
        color("m_borderColor", c->m_borderColor);
        // Bar-code boxes are a kind of capture item; their two extra fields are written before the
        // shared image line.
        if (auto* bc = dynamic_cast<const CBarCodeBox*>(c)) {
            s("m_decodedText", bc->m_decodedText);
            s("m_symbology", bc->m_symbology);
        }
        picture("m_image", c->m_image.get());
    } else if (auto* r = dynamic_cast<const CRegMark*>(&it)) {
        i("m_penWidth", r->m_penWidth);
        i("m_penStyle", r->m_penStyle);
        d("m_x", r->m_x);
        d("m_y", r->m_y);
        d("m_radius1", r->m_radius1);
        d("m_radius2", r->m_radius2);
        d("m_radius3", r->m_radius3);
    } else if (auto* x = dynamic_cast<const CTextBox*>(&it)) {
        font("m_titleFont", x->m_titleFont);
        s("m_title", x->m_title);
        i("m_titleFontSize", x->m_titleFontSize);
        color("m_titleColor", x->m_titleColor);
        i("m_borderWidth", x->m_borderWidth);
        color("m_borderColor", x->m_borderColor);
        s("m_fieldName", x->m_fieldName);
        s("m_valueFontName", x->m_valueFontName);
        s("m_customFormat", x->m_customFormat);
        d("m_x", x->m_x);
        d("m_y", x->m_y);
        d("m_cellWidth", x->m_cellWidth);
        d("m_cellHeight", x->m_cellHeight);
        d("m_cellGap", x->m_cellGap);
        i("m_lineWidth", x->m_lineWidth);
        i("m_vertical", x->m_vertical);
        i("m_charMask", x->m_charMask);
        i("m_boxCount", x->m_boxCount);
        i("m_boxCount2", x->m_boxCount2);
        i("m_spare", x->m_spare);
        list("m_dictionaries", x->m_dictionaries);
        // Prints the numeric format followed by its name in parentheses.
        line("m_fieldFormat", std::to_string(x->m_fieldFormat) + " (" + std::string(FieldFormatName(x->m_fieldFormat)) + ")");
        i("m_lineCount", x->m_lineCount);
        i("m_boxShape", x->m_boxShape);
        i("m_verify", x->m_verify);
        i("m_engineMask", x->m_engineMask);
        i("m_charSetFlags", x->m_charSetFlags);
        i("m_storeAsText", x->m_storeAsText);
        s("m_suggestedValue", x->m_suggestedValue);
        s("m_characterNames", x->m_characterNames);
        i("m_recognitionMask", x->m_recognitionMask);
        i("m_recognitionFlag", x->m_recognitionFlag);
        date("m_dateValue", x->m_dateValue);
        s("m_textValue", x->m_textValue);
        d("m_numberValue", x->m_numberValue);
        i("m_longValue", x->m_longValue);
        i("m_showValue", x->m_showValue);
        i("m_points", x->m_points);
        valueSets(x->m_valueSets);
    } else if (auto* k = dynamic_cast<const CCheckBox*>(&it)) {
        font("m_titleFont", k->m_titleFont);
        s("m_title", k->m_title);
        i("m_titleFontSize", k->m_titleFontSize);
        color("m_titleColor", k->m_titleColor);
        font("m_labelFont", k->m_labelFont);
        s("m_labels", k->m_labels);
        i("m_labelFontSize", k->m_labelFontSize);
        i("m_labelPosition", k->m_labelPosition);
        color("m_labelColor", k->m_labelColor);
        i("m_borderWidth", k->m_borderWidth);
        color("m_borderColor", k->m_borderColor);
        s("m_fieldName", k->m_fieldName);
        d("m_x", k->m_x);
        d("m_y", k->m_y);
        d("m_boxWidth", k->m_boxWidth);
        d("m_boxHeight", k->m_boxHeight);
        d("m_spacing", k->m_spacing);
        i("m_lineWidth", k->m_lineWidth);
        i("m_vertical", k->m_vertical);
        i("m_multipleSelection", k->m_multipleSelection);
        i("m_squareShape", k->m_squareShape);
        i("m_boxesPerLine", k->m_boxesPerLine);
        d("m_lineSpacing", k->m_lineSpacing);
        i("m_engineMask", k->m_engineMask);
        i("m_storeAsText", k->m_storeAsText);
        s("m_suggestedValues", k->m_suggestedValues);
        i("m_boxShapeCode", k->m_boxShapeCode);
        i("m_recognitionFlag", k->m_recognitionFlag);
        list("m_selectedValues", k->m_selectedValues);
        i("m_showValue", k->m_showValue);
        i("m_points", k->m_points);
        valueSets(k->m_valueSets);
    }
}

} // namespace

// The bounds go through a separate Dumper, whose prefix is empty, so they print as "bounds" and
// not under the last item's prefix.
void DumpItemFile(const ItemFile& file, std::ostream& out)
{
    Dumper dump(out);
    dump.i("items", static_cast<long long>(file.items.size()));
    for (std::size_t k = 0; k < file.items.size(); ++k)
        dump.item(k, *file.items[k]);
    if (file.bounds) {
        Dumper tail(out);
        tail.rect("bounds", *file.bounds);
    }
}

// Form fields are written under form.; the prefix is then cleared, so the items count line has
// none, and each item sets its own.
void DumpFormFile(const CFormsDoc& doc, std::ostream& out)
{
    Dumper d(out);
    d.prefix("form.");
    d.d("m_version", doc.m_version);
    d.i("m_width", doc.m_width);
    d.i("m_height", doc.m_height);
    d.i("m_unitsPerInch", doc.m_unitsPerInch);
    d.d("m_gridSize", doc.m_gridSize);
    d.i("m_gridShowEvery", doc.m_gridShowEvery);
    d.d("m_leftMargin", doc.m_leftMargin);
    d.d("m_topMargin", doc.m_topMargin);
    d.d("m_rightMargin", doc.m_rightMargin);
    d.d("m_bottomMargin", doc.m_bottomMargin);
    d.i("m_showGrid", doc.m_showGrid);
    d.color("m_dropoutColor", doc.m_dropoutColor);
    d.i("m_snapToGrid", doc.m_snapToGrid);
    d.s("m_formTitle", doc.m_formTitle);
    d.i("m_formBorderWidth", doc.m_formBorderWidth);
    d.color("m_formBorderColor", doc.m_formBorderColor);
    // The database password is a secret: a dump only says whether there is one.
    if (doc.m_password.empty())
        d.s("m_password", doc.m_password);
    else
        d.line("m_password", "(set, not shown)");
    d.s("m_databaseName", doc.m_databaseName);
    d.i("m_pageCount", doc.m_pageCount);
    d.color("m_regMarkColor", doc.m_regMarkColor);
    d.i("m_plainFormIdBoxes", doc.m_plainFormIdBoxes);
    d.s("m_imageNamePattern", doc.m_imageNamePattern);
    d.i("m_metricUnits", doc.m_metricUnits);
    d.font("m_valueFont", doc.m_valueFont);
    d.i("m_createGuids", doc.m_createGuids);
    d.list("m_valueSetNames", doc.m_valueSetNames);
    // Only the following items count line uses the empty prefix; item overwrites it for every
    // item.
    d.prefix("");
    d.i("items", static_cast<long long>(doc.m_items.size()));
    for (std::size_t k = 0; k < doc.m_items.size(); ++k)
        d.item(k, *doc.m_items[k]);
}
