// Named value sets: each editable static text, text box and check box keeps
// one entry per set name in its own list, so the sets travel with the items.
#include <algorithm>

#include "formmodel/formsdoc.h"
#include "platform/services/messagebox.h"

namespace {

// Returns the first entry of the named set, or null; the entry stays owned by the list.
CDefValues* FindEntry(ValueSetList& list, const std::string& name)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->m_setName == name; });
    return it == list.end() ? nullptr : it->get();
}

// Puts entry in place of the list's first entry of its set, or appends it.
void StoreEntry(ValueSetList& list, std::unique_ptr<CDefValues> entry)
{
    // Only the first entry with the same set name is replaced, so any later duplicates stay in the
    // list untouched.
    for (auto& e : list) {
        if (e->m_setName == entry->m_setName) {
            e = std::move(entry);
            return;
        }
    }
    list.push_back(std::move(entry));
}

void RemoveEntry(ValueSetList& list, const std::string& name)
{
    // Erases only the first entry of that name; a name the list lacks leaves it unchanged.
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->m_setName == name; });
    if (it != list.end())
        list.erase(it);
}

// The field type picks the entry kind and with it which stored value goes into the entry; the kind
// None yields null, and the caller then records nothing for the box.
std::unique_ptr<CDefValues> TextBoxEntry(const CTextBox& box, const std::string& name)
{
    switch (ValueEntryKindFor(box.m_fieldFormat)) {
    case ValueEntryKind::Date: return CDefValues::DateEntry(name, box.m_textValue, box.m_dateValue, box.m_showValue);
    case ValueEntryKind::Integer: return CDefValues::IntegerEntry(name, box.m_textValue, box.m_longValue, box.m_showValue);
    case ValueEntryKind::Number: return CDefValues::NumberEntry(name, box.m_textValue, box.m_numberValue, box.m_showValue);
    case ValueEntryKind::Text: return CDefValues::TextEntry(name, box.m_textValue, box.m_showValue);
    case ValueEntryKind::None: break;
    }
    return nullptr;
}

// Calls one of the three visitors for every editable value item, from the back of the stacking order.
template <class OnCheck, class OnTextBox, class OnText>
void ForEachValueItem(ItemList& items, OnCheck onCheck, OnTextBox onTextBox, OnText onText)
{
    // Items are visited in list order and non-editable ones are skipped; the casts are tried check
    // box first, then text box, then text, so an item that matches more than one type goes only to
    // the first visitor that matches.
    for (auto& item : items) {
        if (!item->m_editable)
            continue;
        if (auto* check = dynamic_cast<CCheckBox*>(item.get()))
            onCheck(*check);
        else if (auto* box = dynamic_cast<CTextBox*>(item.get()))
            onTextBox(*box);
        else if (auto* text = dynamic_cast<CText*>(item.get()))
            onText(*text);
    }
}

} // namespace

void CFormsDoc::SaveValueSet(const std::string& name)
{
    // The name joins the document's list only once; saving under an existing name replaces each
    // item's entry of that set instead of adding one.
    if (std::find(m_valueSetNames.begin(), m_valueSetNames.end(), name) == m_valueSetNames.end())
        m_valueSetNames.push_back(name);
    ForEachValueItem(
        m_items,
        [&](CCheckBox& c) { StoreEntry(c.m_valueSets, CDefValues::LabelsEntry(name, c.m_selectedValues, c.m_showValue)); },
        [&](CTextBox& b) {
            // A box whose field type gives no entry keeps whatever entry of this set it already
            // had.
            if (auto entry = TextBoxEntry(b, name))
                StoreEntry(b.m_valueSets, std::move(entry));
        },
        [&](CText& t) { StoreEntry(t.m_valueSets, CDefValues::TextEntry(name, t.m_text, TRUE)); });
}

void CFormsDoc::LoadValueSet(const std::string& name)
{
    ForEachValueItem(
        m_items,
        [&](CCheckBox& c) {
            // The selection is cleared before the lookup, so a check box without an entry for this
            // set comes out with nothing selected, unlike text boxes and texts, which keep their
            // values.
            c.m_selectedValues.clear();
            if (const CDefValues* e = FindEntry(c.m_valueSets, name)) {
                c.m_selectedValues = e->m_labels;
                c.m_showValue = e->m_showValue;
            }
        },
        [&](CTextBox& b) {
            if (const CDefValues* e = FindEntry(b.m_valueSets, name)) {
                // All four values are copied whatever the field type, so the box takes every value
                // field the entry holds, not only the one its type uses.
                b.m_dateValue = e->m_dateTime;
                b.m_numberValue = e->m_number;
                b.m_longValue = e->m_integer;
                b.m_textValue = e->m_text;
                b.m_showValue = e->m_showValue;
            }
        },
        [&](CText& t) {
            if (const CDefValues* e = FindEntry(t.m_valueSets, name)) {
                t.m_text = e->m_text;
                t.m_recalc = TRUE; // the outline follows the new text at the next drawing
            }
        });
}

void CFormsDoc::DeleteValueSet(const std::string& name)
{
    // An unknown name shows a message and changes nothing; a known name leaves the document's list
    // first, then each editable item's entry.
    const auto it = std::find(m_valueSetNames.begin(), m_valueSetNames.end(), name);
    if (it == m_valueSetNames.end()) {
        ShowMessage("Unable to find value set named \"" + name + "\"!");
        return;
    }
    m_valueSetNames.erase(it);
    ForEachValueItem(
        m_items, [&](CCheckBox& c) { RemoveEntry(c.m_valueSets, name); },
        [&](CTextBox& b) { RemoveEntry(b.m_valueSets, name); }, [&](CText& t) { RemoveEntry(t.m_valueSets, name); });
}

void CFormsDoc::LoadExpectedValues(const std::string& name)
{
    ForEachValueItem(
        m_items,
        [&](CCheckBox& c) {
            // Check boxes are cleared first, while text boxes are overwritten only when they hold
            // an entry, so a text box without one keeps the expected values of an earlier call;
            // texts have no expected values.
            c.m_expectedValues.clear();
            if (const CDefValues* e = FindEntry(c.m_valueSets, name))
                c.m_expectedValues = e->m_labels;
        },
        [&](CTextBox& b) {
            if (const CDefValues* e = FindEntry(b.m_valueSets, name)) {
                b.m_expectedDate = e->m_dateTime;
                b.m_expectedNumber = e->m_number;
                b.m_expectedLong = e->m_integer;
                b.m_expectedText = e->m_text;
            }
        },
        [](CText&) {});
}
