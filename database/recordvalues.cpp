// Values between the items and the current row, and the small texts made
// from an item's value (report cells, confidence words, file-name parts).
#include <climits>
#include <cstring>

#include "common/strings.h"
#include "database/formdatabase.h"
#include "database/recordimport.h"
#include "database/valuetext.h"
#include "formmodel/formsdoc.h"
#include "platform/datetext.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"

namespace {

// Joins the labels with the separator between them. {"a","b"} with ";" gives "a;b", and an empty
// list gives "".
std::string JoinLabels(const std::vector<std::string>& labels, const char* separator)
{
    std::string out;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i)
            out += separator;
        out += labels[i];
    }
    return out;
}

// The bytes a picture is stored with, as it lies in memory.
db::Blob PictureBytes(HGLOBAL picture)
{
    // The size comes from StoredPictureBytes. An unlockable handle or a size of zero or less gives
    // an empty blob instead of a copy.
    const LONG size = StoredPictureBytes(picture);
    GlobalLockGuard<BYTE> bytes(picture);
    if (!bytes || size <= 0)
        return {};
    return db::Blob(bytes.get(), bytes.get() + size);
}

template <class T>
const T& As(const db::Value& v)
{
    // The value must hold exactly T. Any other alternative, null included, throws db::Error, which
    // the callers report per column.
    if (const T* x = std::get_if<T>(&v))
        return *x;
    throw db::Error("Data type conversion error.");
}

std::string TextOf(const db::Value& v)
{
    // Null reads as empty text, so only a non-string and non-null value throws.
    return db::IsNull(v) ? std::string() : As<std::string>(v);
}

// The number of a numeric column, or a whole number of a double column.
double NumberOf(const db::Value& v)
{
    // A LONG is widened to double; anything else must already be a double.
    if (const auto* l = std::get_if<LONG>(&v))
        return *l;
    return As<double>(v);
}

bool IsWholeNumberType(int type) noexcept
{
    // FF_NUMBER is the only whole-number format, and these predicates choose the column's value
    // alternative in both directions.
    return type == FF_NUMBER;
}

bool IsDateType(int type) noexcept
{
    return type == FF_DATE_US || type == FF_DATE_EURO || type == FF_TIME || type == FF_DATE_US_LONG ||
           type == FF_DATE_EURO_LONG;
}

bool IsDoubleType(int type) noexcept
{
    switch (type) {
    case FF_FLOAT_1: case FF_FLOAT_2: case FF_DOLLARS_US: case FF_DOLLARS_CENTS_US: case FF_DOLLARS_EURO:
    case FF_DOLLARS_CENTS_EURO: case FF_FLOAT:
        return true;
    default: return false;
    }
}

bool IsTextType(int type) noexcept
{
    switch (type) {
    case FF_TEXT: case FF_EMAIL_FIXED: case FF_EMAIL: case FF_SPECIFIED: case FF_FRACTION_1: case FF_FRACTION_2:
    case FF_PHONE_US: case FF_ZIP_US: case FF_ZIP4_US: case FF_SOCIAL_SECURITY: case FF_PHONE:
        return true;
    default: return false;
    }
}

// The value text a double of the field type reads as.
std::string DoubleText(const CTextBox& t, double value)
{
    // Chooses the text by format: FF_FLOAT through FloatingPointText with the box count,
    // FF_FLOAT_1 with one decimal, the two whole-dollar formats with none (12.6 gives the printf
    // text "13"), and every other double with two decimals.
    switch (t.m_fieldFormat) {
    case FF_FLOAT: return formdb::ShownNumber(value, formdb::FloatingPointText(value, t.m_boxCount, true));
    case FF_FLOAT_1: return formdb::ShownNumber(value, formdb::PrintNumber("%3.1f", value));
    case FF_DOLLARS_US: case FF_DOLLARS_EURO: return formdb::ShownNumber(value, formdb::PrintNumber("%1.0f", value));
    default: return formdb::ShownNumber(value, formdb::PrintNumber("%3.2f", value));
    }
}

// Reads one image column into a capture item; false when it holds no image.
bool ReadPicture(CCaptureItem& item, const db::Value& v)
{
    // The old image is dropped first, so a null or empty column leaves the item with no image.
    item.m_image.reset();
    if (db::IsNull(v))
        return false;
    const db::Blob& bytes = As<db::Blob>(v);
    if (bytes.empty())
        return false;
    // GHND asks for movable, zeroed memory of the blob's size. A failed allocation is reported,
    // and the item stays without an image.
    GlobalHandle picture(GlobalAlloc(GHND, bytes.size()));
    if (!picture) {
        ShowMessage("Unable to allocate memory for bitmap!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    {
        // The lock's scope ends before the move, so the handle is unlocked when the item takes
        // ownership.
        GlobalLockGuard<BYTE> to(picture.get());
        std::memcpy(to.get(), bytes.data(), bytes.size());
    }
    item.m_image = std::move(picture);
    return true;
}

} // namespace

BOOL CFormDatabase::WriteItemToRecord(CFormItem& item)
{
    // Without an open record set nothing is written, and FALSE tells the caller the record was not
    // stored.
    if (!m_recordset) {
        ShowMessage("Database not open", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    db::Recordset& rs = *m_recordset;
    std::string column;
    // set records each column name before writing it, so the catch below can name the column whose
    // write threw.
    auto set = [&](const std::string& name, const db::Value& value) {
        column = name;
        rs.SetFieldValue(name, value);
    };
    try {
        // The checks run from the most specific item kind down, and the first match wins.
        // Check-box selections are stored joined by ";", which ReadItemFromRow splits again.
        if (auto* c = dynamic_cast<CCheckBox*>(&item)) {
            set(c->m_fieldName, JoinLabels(c->m_selectedValues, ";"));
        } else if (auto* image = dynamic_cast<CImageBox*>(&item)) {
            // An image box without an image leaves its column as the row holds it.
            if (image->m_image)
                set(image->m_name, PictureBytes(image->m_image.get()));
        } else if (auto* code = dynamic_cast<CBarCodeBox*>(&item)) {
            // The barcode's decoded text and symbology are always written, even when there is no
            // image.
            if (code->m_image)
                set(code->m_name, PictureBytes(code->m_image.get()));
            set(code->m_name + "_Code", code->m_decodedText);
            set(code->m_name + "_Type", code->m_symbology);
        } else if (auto* t = dynamic_cast<CTextBox*>(&item)) {
            const int type = t->m_fieldFormat;
            // A number read from a page may be longer than the column holds;
            // it is refused rather than stored as another number.
            if (IsWholeNumberType(type) && !formdb::LeadingWholeNumber(t->m_textValue)) {
                ShowMessage("The number " + t->m_textValue + " of field " + t->m_fieldName +
                                " does not fit its column: please enter a number between " +
                                std::to_string(INT_MIN) + " and " + std::to_string(INT_MAX),
                            MB_OK | MB_ICONEXCLAMATION);
                // The pending update is cancelled, so none of the fields set so far for this
                // record reach the table.
                rs.CancelUpdate();
                return FALSE;
            }
            // An empty number or date is not written: the row keeps what it holds.
            if (IsTextType(type))
                set(t->m_fieldName, t->m_textValue);
            else if (!t->m_textValue.empty() && IsWholeNumberType(type))
                set(t->m_fieldName, t->m_longValue);
            else if (!t->m_textValue.empty() && IsDateType(type))
                // A date read as no day of the calendar (02/30/23) leaves the
                // column empty rather than costing the rest of the record.
                set(t->m_fieldName, t->m_dateValue.GetParts() ? db::Value(t->m_dateValue) : db::Value());
            else if (!t->m_textValue.empty() && IsDoubleType(type))
                set(t->m_fieldName, t->m_numberValue);
        }
    } catch (const db::Error& e) {
        // Any engine error ends the write for the whole record: the message names the column from
        // set, and the update is cancelled.
        ShowMessage("Problem setting field value for field: " + column + ", is database out of date?\n\nDatabase Message: " +
                        e.Description(),
                    MB_OK | MB_ICONEXCLAMATION);
        rs.CancelUpdate();
        return FALSE;
    }
    return TRUE;
}

void CFormDatabase::ReadItemFromRow(const db::Recordset& rs, CFormItem& item, const ColumnFailure& failed)
{
    // read wraps one column. A db::Error from reading or applying is passed to failed with its
    // column, and without a callback it is ignored. Either way the other columns are still read,
    // unless failed throws.
    auto read = [&](const std::string& column, auto&& apply) {
        try {
            apply(rs.GetFieldValue(column));
        } catch (const db::Error& e) {
            if (failed)
                failed(column, e);
        }
    };
    CFormItem* const target = &item;
    if (auto* c = dynamic_cast<CCheckBox*>(target)) {
        read(c->m_fieldName, [&](const db::Value& v) {
            const std::string labels = TextOf(v);
            // The old selection is cleared before the split, so labels from an earlier row never
            // remain.
            c->m_selectedValues.clear();
            SplitString(c->m_selectedValues, labels, ";");
        });
    } else if (auto* image = dynamic_cast<CImageBox*>(target)) {
        read(image->m_name, [&](const db::Value& v) { ReadPicture(*image, v); });
    } else if (auto* code = dynamic_cast<CBarCodeBox*>(target)) {
        read(code->m_name, [&](const db::Value& v) { ReadPicture(*code, v); });
        // The texts always belong to this row, image or not.
        read(code->m_name + "_Code", [&](const db::Value& v) { code->m_decodedText = TextOf(v); });
        read(code->m_name + "_Type", [&](const db::Value& v) { code->m_symbology = TextOf(v); });
    } else if (auto* t = dynamic_cast<CTextBox*>(target)) {
        const int type = t->m_fieldFormat;
        read(t->m_fieldName, [&](const db::Value& v) {
            // A null column resets the value to its zero or empty form and clears the text, so
            // nothing from the previous row shows.
            const bool null = db::IsNull(v);
            if (IsTextType(type)) {
                t->m_textValue = TextOf(v);
            } else if (IsDateType(type)) {
                // FF_TIME shows as 24-hour time and the other date formats as the short date, so
                // the text matches what was stored.
                t->m_dateValue = null ? COleDateTime{} : As<COleDateTime>(v);
                t->m_textValue = null ? std::string()
                                      : (type == FF_TIME ? TimeText24(t->m_dateValue) : ShortDateText(t->m_dateValue));
            } else if (IsWholeNumberType(type)) {
                // A LONG column is required; a double here throws a conversion error that goes to
                // failed.
                t->m_longValue = null ? 0 : As<LONG>(v);
                t->m_textValue = null ? std::string() : FormatInt(t->m_longValue);
            } else if (IsDoubleType(type)) {
                // NumberOf also accepts a LONG, so a double format over an integer column still
                // reads.
                t->m_numberValue = null ? 0.0 : NumberOf(v);
                t->m_textValue = null ? std::string() : DoubleText(*t, t->m_numberValue);
            }
        });
    }
}

BOOL CFormDatabase::LoadRecordIntoItems()
{
    // Without a record set, FALSE is returned and no item changes.
    if (!m_recordset) {
        ShowMessage("Database not open", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const db::Recordset& rs = *m_recordset;
    try {
        // The record number and key are read before any item. If they fail, the items keep the
        // previous record and FALSE is returned.
        m_doc.m_recordNumber = RecordNumberOf(rs);
        m_shownKey = rs.Key();
    } catch (const db::Error& e) {
        ShowEngineError("Problem reading field value for field: RecordNumber", e);
        return FALSE;
    }
    m_doc.ShowRecordNumber(m_doc.m_recordNumber);

    // Each column is read on its own: one that fails is reported and the
    // item keeps what it had for it.
    const ColumnFailure report = [](const std::string& column, const db::Error& e) {
        ShowMessage("Problem reading field value for field: " + column + ", is database out of date?\n\nDatabase Message: " +
                        e.Description(),
                    MB_OK | MB_ICONEXCLAMATION);
    };
    for (const auto& owned : m_doc.m_items) {
        CFormItem* item = owned.get();
        // Items that are not editable and the form-ID item are skipped and keep their contents.
        if (item->m_editable && !IsFormIdItem(item))
            ReadItemFromRow(rs, *item, report);
    }
    m_doc.UpdateAllViews();
    // The flags are cleared after the views update, so the freshly loaded values do not count as
    // an unsaved edit or a new record.
    m_doc.m_recordChanged = 0;
    m_doc.m_newRecord = 0;
    // The items show a stored row: a copy taken up again is done with.
    m_replacedRows.clear();
    HoldShownRow();
    return TRUE;
}

// Gives the item's value as text, with separators. Check boxes give labels joined by ";", image
// boxes "N/A", barcodes the decoded text, and text boxes a text by format. Any other item gives
// "".
std::string CFormDatabase::GetItemValueText(const CFormItem& item) const
{
    if (const auto* c = dynamic_cast<const CCheckBox*>(&item))
        return JoinLabels(c->m_selectedValues, ";");
    if (dynamic_cast<const CImageBox*>(&item))
        return "N/A";
    if (const auto* code = dynamic_cast<const CBarCodeBox*>(&item))
        return code->m_decodedText;
    const auto* t = dynamic_cast<const CTextBox*>(&item);
    if (!t)
        return {};
    const int type = t->m_fieldFormat;
    if (IsTextType(type))
        return t->m_textValue;
    // An empty text means the value was never set, so a number or date returns "" instead of its
    // zero value.
    if (t->m_textValue.empty())
        return {};
    switch (type) {
    // US dates use month first and Euro dates day first. For example, 5 March 2023 gives
    // "03/05/2023" and "05/03/2023".
    case FF_DATE_US: case FF_DATE_US_LONG: return t->m_dateValue.Format("%m/%d/%Y");
    case FF_DATE_EURO: case FF_DATE_EURO_LONG: return t->m_dateValue.Format("%d/%m/%Y");
    case FF_TIME: return t->m_dateValue.Format("%H:%M:%S");
    case FF_NUMBER: return FormatInt(t->m_longValue);
    default:
        if (IsDoubleType(type))
            return formdb::ShownNumber(t->m_numberValue, formdb::PrintNumber("%f", t->m_numberValue));
        return {};
    }
}

std::string CFormDatabase::GetConfidenceText(const CFormItem& item) const
{
    // The array's index is the confidence level; index 0 is unused.
    static constexpr const char* kWords[] = {"", "Low", "Medium", "High"};
    if (const auto* c = dynamic_cast<const CCheckBox*>(&item))
        return c->m_confidence >= 1 && c->m_confidence <= 3 ? kWords[c->m_confidence] : "";
    if (dynamic_cast<const CImageBox*>(&item))
        return "N/A";
    // A barcode is always reported as "High", whatever its fields hold.
    if (dynamic_cast<const CBarCodeBox*>(&item))
        return "High";
    if (const auto* t = dynamic_cast<const CTextBox*>(&item)) {
        // The lowest level found among the three confidences wins. For example, confidences 3, 1
        // and 2 give "Low".
        for (int level = 1; level <= 3; ++level)
            if (t->m_confidence1 == level || t->m_confidence2 == level || t->m_confidence3 == level)
                return kWords[level];
    }
    return {};
}

BOOL CFormDatabase::GetFieldValueText(const std::string& displayName, std::string& text) const
{
    // FALSE only when no item has the display name. A read-only item returns TRUE with text
    // unchanged, and so does an image box, which no branch handles.
    const CFormItem* item = m_doc.FindItem(displayName);
    if (!item)
        return FALSE;
    if (!item->m_editable)
        return TRUE;
    if (const auto* c = dynamic_cast<const CCheckBox*>(item)) {
        // Check-box labels are appended with no separator, to whatever text already holds.
        text += JoinLabels(c->m_selectedValues, "");
    } else if (const auto* code = dynamic_cast<const CBarCodeBox*>(item)) {
        text = code->m_decodedText;
    } else if (const auto* t = dynamic_cast<const CTextBox*>(item)) {
        const int type = t->m_fieldFormat;
        if (IsTextType(type)) {
            text = t->m_textValue;
        } else if (t->m_textValue.empty()) {
            // An empty number or date clears text instead of formatting a zero value.
            if (IsDateType(type) || IsWholeNumberType(type) || IsDoubleType(type))
                text.clear();
        } else {
            // Dates and times are given without separators. For example, 5 March 2023 gives
            // "030523" as FF_DATE_US and "05032023" as FF_DATE_EURO_LONG.
            switch (type) {
            case FF_DATE_US: text = t->m_dateValue.Format("%m%d%y"); break;
            case FF_DATE_US_LONG: text = t->m_dateValue.Format("%m%d%Y"); break;
            case FF_DATE_EURO: text = t->m_dateValue.Format("%d%m%y"); break;
            case FF_DATE_EURO_LONG: text = t->m_dateValue.Format("%d%m%Y"); break;
            case FF_TIME: text = t->m_dateValue.Format("%H%M%S"); break;
            case FF_NUMBER: text = FormatInt(t->m_longValue); break;
            case FF_FLOAT:
                text = formdb::ShownNumber(t->m_numberValue, formdb::FloatingPointText(t->m_numberValue, t->m_boxCount, false));
                break;
            default:
                if (IsDoubleType(type))
                    text = formdb::ShownNumber(t->m_numberValue, formdb::PrintNumber("%3.2f", t->m_numberValue));
                break;
            }
        }
    }
    return TRUE;
}
