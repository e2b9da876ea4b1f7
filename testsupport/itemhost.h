// A form stand-in for item tests, a profile sandbox and a byte builder that
// spells out stored records field by field, independently of the archive writer.
#pragma once

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "formmodel/formitem.h"
#include "platform/services/profile.h"
#include "testsupport/profilesandbox.h"

// An item host whose answers come from its public fields. It counts each notification, so a test
// can check how often an item reported a change.
struct TestHost : CItemHost {
    int units = 1000;
    bool snap = false;
    double grid = 0.01;
    bool refuse = false;
    int modified = 0;
    int itemsChanged = 0;
    int viewsUpdated = 0;
    std::vector<RECT> asked;

    int UnitsPerInch() const override { return units; }
    bool SnapToGrid() const override { return snap; }
    double GridSize() const override { return grid; }
    // Each rectangle an item asks to occupy is appended to asked, in call order. Setting refuse
    // rejects every one of them.
    BOOL ValidateItemRect(CFormItem*, const RECT& rect, BOOL, BOOL) override
    {
        asked.push_back(rect);
        return refuse ? FALSE : TRUE;
    }
    void SetModifiedFlag(BOOL) override { ++modified; }
    void SetItemsChanged() override { ++itemsChanged; }
    void UpdateAllViews() override { ++viewsUpdated; }
};

using Bytes = std::vector<BYTE>;

// Builds stored records by hand.
struct B {
    Bytes b;
    // Little-endian byte builder. Every writer appends its bytes and returns *this, so calls
    // chain.
    B& u8(unsigned v)
    {
        b.push_back(static_cast<BYTE>(v));
        return *this;
    }
    B& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    // Only the low 32 bits are kept, so negative values come out in two's complement: -1 gives FF
    // FF FF FF.
    B& i32(long long v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        return u16(u & 0xFFFF).u16(u >> 16);
    }
    // Writes the double's bit pattern, low word first.
    B& f64(double d)
    {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        return i32(static_cast<std::uint32_t>(u)).i32(static_cast<std::uint32_t>(u >> 32));
    }
    // A length below 255 takes one byte, for example "abc" gives 03 61 62 63. Longer strings take
    // a 0xFF marker and then a 16-bit length: 300 characters give FF 2C 01 before the bytes.
    B& str(std::string_view s)
    {
        if (s.size() < 255)
            u8(static_cast<unsigned>(s.size()));
        else
            u8(0xFF).u16(static_cast<unsigned>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    B& rect(int l, int t, int r, int btm) { return i32(l).i32(t).i32(r).i32(btm); }
    B& date(int status, double dt) { return i32(status).f64(dt); }
    B& count(unsigned n) { return u16(n); }
    B& strings(std::initializer_list<std::string_view> list)
    {
        count(static_cast<unsigned>(list.size()));
        for (auto s : list)
            str(s);
        return *this;
    }
    // The stored font: members in alphabetical order of their names.
    B& font(const LOGFONT& f)
    {
        return u8(f.lfCharSet).u8(f.lfClipPrecision).i32(f.lfEscapement).str(f.lfFaceName).i32(f.lfHeight)
            .u8(f.lfItalic).i32(f.lfOrientation).u8(f.lfOutPrecision).u8(f.lfPitchAndFamily).u8(f.lfQuality)
            .u8(f.lfStrikeOut).u8(f.lfUnderline).i32(f.lfWeight).i32(f.lfWidth);
    }
    // A new-class tag: 0xFFFF, then the schema, then the name's length, then the name bytes with
    // no terminator.
    B& newClass(std::string_view name, unsigned schema)
    {
        u16(0xFFFF).u16(schema).u16(static_cast<unsigned>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        return *this;
    }
    B& raw(const Bytes& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

// A bold (weight 700), italic font of the given face and height.
inline LOGFONT TestFont(const char* face, int height)
{
    LOGFONT f;
    f.lfHeight = height;
    f.lfWeight = 700;
    f.lfItalic = 1;
    f.lfCharSet = 2;
    f.lfOutPrecision = 3;
    f.lfClipPrecision = 2;
    f.lfQuality = 1;
    f.lfPitchAndFamily = 0x31;
    SetFaceName(f, face);
    return f;
}
