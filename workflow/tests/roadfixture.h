// A program folder with the road form in its form folder and the engine's
// shipped character sets, and filled-in pages of the form made with the page
// kit.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "formmodel/formsdoc.h"
#include "imaging/library/rasterimage.h"
#include "testsupport/guienv.h"
#include "testsupport/pagekit.h"
#include "testsupport/testfolder.h"

namespace roadtest {

// What a hand writes on page 1 of the road form.
struct Filling {
    std::string digits = "40213";
    std::string name = "ZENITH"; // letters the upper-case set reads reliably
    int tick = 1;                // box of the "Answer" group ticked; -1 none
    std::string barcode = "ORD-0042"; // Code 128; empty for none
};

// Pages print their half-covered edge pixels, as toner does: the printed
// form-ID digits then keep strokes of two pixels at 200 dpi, which the
// cells' cleaning leaves alone (strokes of one pixel it takes for specks).
constexpr int kPrintedInk = 192;

class RoadTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(Home("Forms"));
        fs::create_directories(Home("charSets"));
        for (const char* name : {"digit", "lower", "upper", "mixed"})
            for (const char* ext : {".evt", ".set", ".wts"})
                fs::copy_file(fs::path(ORDAVO_SOURCE_DIR) / "data" / "charSets" / (std::string(name) + ext),
                              Home("charSets") / (std::string(name) + ext), fs::copy_options::overwrite_existing);
    }

    // Saves a form into the form folder under name.
    void SaveForm(CFormsDoc& form, const std::string& name)
    {
        form.SaveFile((Home("Forms") / name).string());
        m_messages.Clear();
    }

    // Page p of the form, filled in on page 1 as filling says, scanned turned
    // 1.5 degrees with noise.
    static std::unique_ptr<CRasterImage> FilledPage(const CFormsDoc& form, int page, int dpi, const Filling& filling,
                                                    std::uint32_t seed = 1)
    {
        auto printed = pagekit::SyntheticPage::Render(form, page, dpi, kPrintedInk);
        if (!printed)
            return nullptr;
        const std::string suffix = form.m_pageCount == 1 ? "" : std::to_string(page);
        if (auto* digits = dynamic_cast<const CTextBox*>(form.FindItem("Digits" + suffix)))
            for (std::size_t i = 0; i < filling.digits.size(); ++i)
                if (filling.digits[i] != ' ')
                    printed->WriteCharacter(*digits, static_cast<int>(i),
                                            pagekit::GlyphImage::Digit(filling.digits[i] - '0'));
        if (page == 1) {
            if (auto* name = dynamic_cast<const CTextBox*>(form.FindItem("Name")))
                for (std::size_t i = 0; i < filling.name.size(); ++i)
                    printed->WriteCharacter(*name, static_cast<int>(i), pagekit::GlyphImage::Letter(filling.name[i]));
            if (auto* answer = dynamic_cast<const CCheckBox*>(form.FindItem("Answer")); answer && filling.tick >= 0)
                printed->TickCheckBox(*answer, filling.tick);
            if (auto* code = dynamic_cast<const CBarCodeBox*>(form.FindItem("Code")); code && !filling.barcode.empty()) {
                const pagekit::InchRect r{code->m_x + 0.2, code->m_y + 0.1, code->m_x + code->m_width - 0.2,
                                          code->m_y + code->m_height - 0.1};
                EXPECT_TRUE(printed->PlaceBarcode(r, 20, filling.barcode));
            }
        }
        pagekit::ScanSettings scan;
        scan.angleDegrees = 1.5;
        scan.noise = 0.002;
        scan.specks = 20;
        scan.seed = seed;
        return printed->Scan(scan);
    }
};

} // namespace roadtest
