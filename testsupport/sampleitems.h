// One item of every class, with pictures and value sets, for tests that need
// a full item list.
#pragma once

#include "formmodel/checkbox.h"
#include "formmodel/itemio.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"
#include "testsupport/itemhost.h"

inline HGLOBAL SampleDib(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB, std::size_t extra = 0)
{
    const std::size_t colours = bits <= 8 ? (std::size_t{1} << bits) : 0;
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    const std::size_t size = 40 + colours * 4 + ((bits * width + 31) / 32) * 4 * rows + extra;
    HGLOBAL h = GlobalAlloc(GHND, size);
    GlobalLockGuard<BITMAPINFOHEADER> p(h);
    p->biSize = 40;
    p->biPlanes = 1;
    p->biWidth = width;
    p->biHeight = height;
    p->biBitCount = bits;
    p->biCompression = compression;
    BYTE* bytes = reinterpret_cast<BYTE*>(p.get());
    for (std::size_t i = 40; i < size; ++i)
        bytes[i] = static_cast<BYTE>(i * 7);
    return h;
}

inline ItemList SampleItems()
{
    ItemList items;
    auto text = std::make_unique<CText>("Title", "Form\r\nTitle", 4.25, 0.5, 0x1E, 16, 0);
    text->m_valueSets.push_back(CDefValues::TextEntry("Set", "Form", TRUE));
    items.push_back(std::move(text));
    items.push_back(std::make_unique<CLine>("Line", 0.5, 1.0, 8.0, 1.0, 20, 6, 0));
    items.push_back(std::make_unique<CBox>("Box", 0.5, 1.5, 1.0, 0.5, 0.1, 3, FALSE, 10, 6, 0, TRUE, 0xEEEEEE));
    items.push_back(std::make_unique<CDib>("Logo", 6.0, 0.5, 1.0, 1.0, SampleDib(16, 4, 1), "logo.bmp"));
    auto image = std::make_unique<CImageBox>("Photo", 1.0, 3.0, 2.0, 2.0, 20, 6, 0, "Photo", 12, DefaultTextFont(),
                                             0, 0, 0);
    image->m_image.reset(SampleDib(8, 8, 8));
    items.push_back(std::move(image));
    items.push_back(std::make_unique<CBarCodeBox>("Code", 4.0, 3.0, 2.0, 1.0, 20, 6, 0, "Code", 12,
                                                  DefaultTextFont(), 0, 10, 0));
    items.push_back(std::make_unique<CRegMark>("TopLeft1", 10, 6, 0, 0.375, 0.375, 0.01, 0.04, 0.07));
    TextBoxAttributes ta;
    ta.m_fieldName = "Name";
    ta.m_title = "Name";
    ta.m_boxCount = 10;
    ta.m_dictionaries = {"names"};
    auto tb = std::make_unique<CTextBox>(ta, 1);
    tb->m_valueSets.push_back(CDefValues::TextEntry("Set", "SMITH", FALSE));
    items.push_back(std::move(tb));
    CheckBoxAttributes ca;
    ca.m_fieldName = "Choice";
    ca.m_labels = "Yes;No";
    auto cb = std::make_unique<CCheckBox>(ca, 1);
    cb->m_selectedValues = {"Yes"};
    cb->m_valueSets.push_back(CDefValues::LabelsEntry("Set", {"No"}, TRUE));
    items.push_back(std::move(cb));
    return items;
}

inline Bytes StoreItems(const ItemList& items)
{
    CArchive out;
    WriteItemList(out, items);
    return out.TakeBytes();
}
