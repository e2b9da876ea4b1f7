// Form files spelled out field by field from the stored field table, with the
// byte builder of itemhost.h and independently of the document's own writer.
#pragma once

#include <string>
#include <vector>

#include "testsupport/itemhost.h"

// The header values a spelled form file stores; each differs from the
// document's default.
struct StoredForm {
    int width = 8000, height = 10000, units = 1000;
    double grid = 0.05;
    int gridEvery = 4;
    double margins[4] = {0.3, 0.4, 0.6, 0.7};
    BOOL showGrid = FALSE;
    COLORREF dropout = 0x00FF00;
    BOOL snap = FALSE;
    std::string title = "Order Form";
    int borderWidth = 22;
    COLORREF borderColor = 0x123456;
    std::string password = "secret";
    std::string discarded = "old";
    std::string database = "Orders";
    int pages = 3;
    COLORREF regMark = 0x0000FF;
    BOOL plain = FALSE;
    std::string pattern = "[Form Name]";
    BOOL metric = TRUE;
    LOGFONT valueFont = TestFont("Scriptic", -30);
    BOOL guids = TRUE;
    std::vector<std::string> valueSets = {"<Expected Values>", "Set A"};
};

// A form file of version v: the header rows present from their first version
// on, then the bytes of the item list (its count and references).
inline Bytes FormFileBytes(double v, const StoredForm& s, const Bytes& items)
{
    B b;
    b.f64(v).i32(s.width).i32(s.height).i32(s.units).f64(s.grid);
    if (v >= 1.9) {
        b.i32(s.gridEvery);
        for (double m : s.margins)
            b.f64(m);
    }
    b.i32(s.showGrid).i32(s.dropout).i32(s.snap).str(s.title).i32(s.borderWidth).i32(s.borderColor).str(s.password);
    if (v <= 1.3)
        b.str(s.discarded);
    b.str(s.database);
    if (v != 1.0)
        b.i32(s.pages);
    if (v >= 1.2)
        b.i32(s.regMark);
    if (v >= 1.5)
        b.i32(s.plain);
    if (v >= 1.6)
        b.str(s.pattern);
    if (v >= 1.7)
        b.i32(s.metric);
    if (v >= 1.8)
        b.font(s.valueFont);
    if (v >= 2.0)
        b.i32(s.guids);
    if (v >= 1.3) {
        b.count(static_cast<unsigned>(s.valueSets.size()));
        for (const auto& n : s.valueSets)
            b.str(n);
    }
    return b.raw(items).b;
}
