/*
 * Registers the form model's serializable classes once, and reads, writes and copies item lists
 * through the archive. Reading takes a count, then one object per item, and moves each one
 * straight into the list, so a later exception still leaves the earlier items owned. Copying
 * writes one item into a byte archive and reads it straight back.
 */
#include "formmodel/itemio.h"

#include "formmodel/checkbox.h"
#include "formmodel/defvalues.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"

void RegisterFormModelClasses()
{
    // The function-local static runs the registration loop once, however often this is called,
    // including from the static initializer below.
    static const bool done = [] {
        for (const CRuntimeClass* cls :
             {&CRegMark::classRecord(), &CDib::classRecord(), &CBox::classRecord(), &CImageBox::classRecord(),
              &CBarCodeBox::classRecord(), &CLine::classRecord(), &CDefValues::classRecord(),
              &CCheckBox::classRecord(), &CTextBox::classRecord(), &CText::classRecord()})
            RegisterArchiveClass(cls);
        return true;
    }();
    (void)done;
}

namespace {
// Registered during static initialisation as well, so that any archive read
// in this program finds the classes.
const bool registeredAtStart = (RegisterFormModelClasses(), true);
} // namespace

ItemList ReadItemList(CArchive& ar)
{
    ItemList items;
    ReadItemList(ar, items);
    return items;
}

void ReadItemList(CArchive& ar, ItemList& items)
{
    RegisterFormModelClasses();
    const DWORD n = ar.ReadCount(2);
    for (DWORD i = 0; i < n; ++i) {
        std::unique_ptr<CObject> obj = ar.ReadNewObject(&CFormItem::classRecord());
        items.emplace_back(static_cast<CFormItem*>(obj.release()));
    }
}

void WriteItemList(CArchive& ar, const ItemList& items)
{
    WriteObjectList(ar, items);
}

std::unique_ptr<CFormItem> CopyItemExactly(const CFormItem& item)
{
    RegisterFormModelClasses();
    CArchive out;
    out.WriteObject(&item);
    const std::vector<BYTE> bytes = out.TakeBytes();
    CArchive in(bytes);
    std::unique_ptr<CObject> copy = in.ReadNewObject(&CFormItem::classRecord());
    auto* copied = static_cast<CFormItem*>(copy.release());
    // The cached rectangle is taken from the source after the round trip, whatever the record
    // held.
    copied->m_rect = item.m_rect;
    return std::unique_ptr<CFormItem>(copied);
}
