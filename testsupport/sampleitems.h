// One item of every class, with pictures and value sets, for tests that need
// a full item list.
#pragma once

#include "formmodel/checkbox.h"
#include "formmodel/itemio.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"
#include "testsupport/itemhost.h"

// Builds a packed DIB in a zeroed movable block: a 40-byte header, a palette of 2^bits four-byte
// entries when bits ≤ 8, rows padded to 4 bytes, then extra bytes. For example, 16×4 at 1 bit
// needs 40 + 2·4 + ((16+31)/32)·4·4 = 64 bytes.
inline HGLOBAL SampleDib(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB, std::size_t extra = 0)
{
    const std::size_t colours = bits <= 8 ? (std::size_t{1} << bits) : 0;
    // A negative height, for a top-down bitmap, still counts its rows.
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    const std::size_t size = 40 + colours * 4 + ((bits * width + 31) / 32) * 4 * rows + extra;
    HGLOBAL h = GlobalAlloc(GHND, size);
    // Header fields not set here, such as biSizeImage and biClrUsed, stay zero because GHND
    // zero-fills the block.
    GlobalLockGuard<BITMAPINFOHEADER> p(h);
    p->biSize = 40;
    p->biPlanes = 1;
    p->biWidth = width;
    p->biHeight = height;
    p->biBitCount = bits;
    p->biCompression = compression;
    BYTE* bytes = reinterpret_cast<BYTE*>(p.get());
    // Palette and pixels get byte (i·7) mod 256 by offset: deterministic and not uniform.
    for (std::size_t i = 40; i < size; ++i)
        bytes[i] = static_cast<BYTE>(i * 7);
    return h;
}

// Items go into the list in this fixed order, each with fixed attributes. The first, the text box
// and the check box also carry a value set named "Set".
inline ItemList SampleItems()
{
    ItemList items;
    // The text holds a line break, so it spans two lines.
    auto text = std::make_unique<CText>(TextAttributes{
        .name = "Title", .text = "Form\r\nTitle", .x = 4.25, .y = 0.5, .alignment = 0x1E, .pointSize = 16});
    text->m_valueSets.push_back(CDefValues::TextEntry("Set", "Form", TRUE));
    items.push_back(std::move(text));
    items.push_back(std::make_unique<CLine>(
        LineAttributes{.name = "Line", .x1 = 0.5, .y1 = 1.0, .x2 = 8.0, .y2 = 1.0, .penWidth = 20}));
    items.push_back(std::make_unique<CBox>(BoxAttributes{.name = "Box",
                                                         .x = 0.5,
                                                         .y = 1.5,
                                                         .width = 1.0,
                                                         .height = 0.5,
                                                         .gap = 0.1,
                                                         .count = 3,
                                                         .penWidth = 10,
                                                         .fillColor = 0xEEEEEE}));
    items.push_back(std::make_unique<CDib>(
        BitmapAttributes{.name = "Logo", .x = 6.0, .y = 0.5, .width = 1.0, .height = 1.0, .path = "logo.bmp"},
        SampleDib(16, 4, 1)));
    auto image = std::make_unique<CImageBox>(CaptureAttributes{
        .name = "Photo", .x = 1.0, .y = 3.0, .width = 2.0, .height = 2.0, .penWidth = 20, .title = "Photo"});
    // 8×8 at 8 bits: 40 + 256·4 + ((64+31)/32)·4·8 = 40 + 1024 + 64 = 1128 bytes.
    image->m_image.reset(SampleDib(8, 8, 8));
    items.push_back(std::move(image));
    items.push_back(std::make_unique<CBarCodeBox>(CaptureAttributes{.name = "Code",
                                                                    .x = 4.0,
                                                                    .y = 3.0,
                                                                    .width = 2.0,
                                                                    .height = 1.0,
                                                                    .penWidth = 20,
                                                                    .title = "Code",
                                                                    .borderWidth = 10}));
    items.push_back(std::make_unique<CRegMark>(RegMarkAttributes{.name = "TopLeft1", .x = 0.375, .y = 0.375}));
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
    // The current choice, "Yes", differs from the value set's "No", so the two can be told apart.
    cb->m_selectedValues = {"Yes"};
    cb->m_valueSets.push_back(CDefValues::LabelsEntry("Set", {"No"}, TRUE));
    items.push_back(std::move(cb));
    return items;
}

// Serializes the whole list through WriteItemList into an in-memory archive and returns its bytes.
inline Bytes StoreItems(const ItemList& items)
{
    CArchive out;
    WriteItemList(out, items);
    return out.TakeBytes();
}
