// Whole form files. The sample form that the tool's own tests dump and resave
// (tests/data/sample.crf) is spelled out here byte by byte from the stored
// field order, independently of the form model's writer; its dump
// (tests/data/sample.dump) was written by hand from the same values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "formmodel/formsdoc.h"
#include "testsupport/formfilebytes.h"
#include "itemfile.h"

namespace {

const char* const kSample = ORDAVO_TEST_DATA_DIR "/sample.crf";

// An 8 x 2 one-bit picture: the header, black and white, two rows of four bytes.
Bytes Picture()
{
    return B()
        .i32(40).i32(8).i32(2).u16(1).u16(1).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0)
        .i32(0x000000).i32(0xFFFFFF)
        .i32(0xA5).i32(0x5A)
        .b;
}

// One item of every class at its current schema, the classes in order of
// first appearance (indices: CRegMark 1, mark 2, CText 3, text 4, CDefValues 5,
// entry 6, ... CTextBox 17, text box 18, its entry 19, CCheckBox 20, ...).
Bytes SampleItems()
{
    const LOGFONT arial16 = TestFont("Arial", -16), arial12 = TestFont("Arial", -12);
    const LOGFONT arial10 = TestFont("Arial", -10), times10 = TestFont("Times", -10);
    return B()
        .count(9)
        // A registration mark.
        .newClass("CRegMark", 2)
        .i32(10).i32(6).f64(0.425).f64(0.525).f64(0.01).f64(0.04).f64(0.07)
        .str("TopLeft1").i32(0x0000FF).i32(0).str("").rect(355, 455, 495, 595)
        // A title of two lines with a value-set entry.
        .newClass("CText", 5)
        .str("Order\r\nForm").f64(4.0).f64(0.75).i32(30).i32(16)
        .str("FormTitle1").i32(0x000080).i32(1).font(arial16).str("").rect(3000, 600, 5000, 900)
        .count(1).newClass("CDefValues", 1)
        .str("Set A").date(0, 45000.25).str("Order\r\nForm").f64(0).i32(0).i32(1).count(0)
        // A rule.
        .newClass("CLine", 2)
        .f64(0.5).f64(1.25).f64(7.5).f64(1.25).i32(20).i32(6)
        .str("Rule").i32(0x404040).i32(1).str("").rect(490, 1240, 7510, 1260)
        // A row of three boxes, in group 1.
        .newClass("CBox", 4)
        .f64(0.5).f64(1.5).f64(1.0).f64(0.5).f64(0.125).i32(3).i32(0).i32(10).i32(6)
        .str("Boxes").i32(0x10).i32(1).str("1").rect(500, 1500, 3750, 2000).i32(0xEEEEEE).i32(1)
        // A bitmap with its picture.
        .newClass("CDib", 3)
        .f64(6.0).f64(0.5).f64(1.0).f64(0.5).i32(56)
        .str("Logo").i32(0).i32(1).str("").str("logo.bmp").rect(6000, 500, 7000, 1000)
        .raw(Picture())
        // An image box that has captured nothing; its caption in cp1252.
        .newClass("CImageBox", 2)
        .f64(1.0).f64(3.0).f64(2.0).f64(1.5).i32(20).i32(6).i32(0)
        .str("Photo").i32(4096).i32(0x01).i32(1).str("").rect(1000, 3000, 3000, 4500)
        .i32(0x02).i32(12).font(arial12).str("Caf\xE9 photo").i32(10).i32(0x03)
        // A barcode box with what it read and the picture it read it from.
        .newClass("CBarCodeBox", 1)
        .f64(4.0).f64(3.0).f64(3.0).f64(1.0).i32(20).i32(6).i32(56)
        .str("Code").i32(7).i32(0x04).i32(1).str("").rect(4000, 3000, 7000, 4000)
        .i32(0x05).i32(10).font(arial10).str("Scan").i32(0).i32(0x06)
        .str("12345").str("Code 39")
        .raw(Picture())
        // A text box in group 0 with a value-set entry and two dictionaries.
        .newClass("CTextBox", 19)
        .i32(64).i32(1).i32(0x22).i32(5).i32(0).i32(40)
        .f64(0.0625).f64(0.25).f64(0.375)
        .str("LastName").str("Quillet")
        .i32(0x11).i32(12).font(arial16).str("Last name")
        .f64(1.0).f64(5.0).i32(32).i32(12).i32(3).i32(0).i32(0).str("MMMM")
        .i32(2).i32(4).i32(0).i32(5).i32(3)
        .str("LastName").i32(0x33).i32(1)
        .date(0, 40000.0).str("JONES").f64(0.5).i32(9)
        .str("SMITH").str("ABC").i32(1).str("0").rect(1000, 5000, 4000, 5400).i32(4).i32(1)
        .count(1).u16(0x8005).str("Set A").date(0, 1.0).str("JONES").f64(0).i32(9).i32(0).count(0)
        .strings({"names", "cities"})
        // A check box in group 0 with a value-set entry.
        .newClass("CCheckBox", 11)
        .i32(256).i32(1).i32(0x03).i32(10).i32(1).i32(20)
        .f64(0.5).f64(0.125).f64(0.25)
        .str("Colour").i32(0x02).i32(10).font(times10).i32(2).str("Red;Green;Blue").i32(1).i32(0)
        .i32(0x01).i32(14).font(arial16).str("Colour").f64(5.0).f64(5.0).i32(2).f64(0.75).i32(1)
        .str("Colour").i32(0x44).i32(1).i32(1).str("0").rect(5000, 5000, 6500, 6000).i32(2).i32(1).str("Red")
        .count(1).u16(0x8005).str("Set A").date(0, 1.0).str("").f64(0).i32(0).i32(1).strings({"Blue"})
        .strings({"Green", "Blue"})
        .b;
}

Bytes SampleForm()
{
    return FormFileBytes(2.0, StoredForm{}, SampleItems());
}

} // namespace

// ORDAVO_REGENERATE=1 rewrites the fixture from the spelled bytes above.
TEST(FormFileTool, TheSampleFormIsSpelledOutByteByByte)
{
    const Bytes bytes = SampleForm();
    if (const char* r = std::getenv("ORDAVO_REGENERATE"); r && *r == '1')
        WriteArchiveFile(kSample, bytes);
    EXPECT_EQ(ReadArchiveFile(kSample), bytes);
}

TEST(FormFileTool, DumpNeverShowsTheDatabasePassword)
{
    ProfileSandbox profile;
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    doc.m_password = "s3cret-pass";
    std::ostringstream out;
    DumpFormFile(doc, out);
    EXPECT_EQ(out.str().find("s3cret-pass"), std::string::npos);
    EXPECT_NE(out.str().find("form.m_password = (set, not shown)\n"), std::string::npos);
}
