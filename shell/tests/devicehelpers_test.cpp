/*
 * Tests two device helpers. The font enumeration callback is fed LOGFONT records directly.
 * AskPageOrientation runs against a FakePrinter installed through SetPrinterSettings, with a
 * MessageRecorder that answers its question and records the text. AskAndReport wraps one such run
 * and returns the orientation left in the printer, or -1 when it has none.
 */
#include <gtest/gtest.h>

#include "platform/services/messagebox.h"
#include "shell/devicehelpers.h"

TEST(FontExistsEnumProc, StopsOnlyAtTheTrueTypeQuilletFace)
{
    struct Case {
        const char* face;
        unsigned type;
        int result;
        int found;
    };
    // The callback returns 0 to stop the enumeration and sets *found to 1 only for the exact face
    // name, matched with case, when the TrueType bit is set. Other bits beside that one do not
    // matter.
    const Case cases[] = {
        {"Quillet", TRUETYPE_FONTTYPE, 0, 1},
        {"Quillet", TRUETYPE_FONTTYPE | 0x1, 0, 1},
        {"Quillet", 0x1, 1, 0}, // not TrueType
        {"Quillet Bold", TRUETYPE_FONTTYPE, 1, 0},
        {"quillet", TRUETYPE_FONTTYPE, 1, 0},
        {"Quill", TRUETYPE_FONTTYPE, 1, 0},
    };
    for (const Case& c : cases) {
        LOGFONT font;
        SetFaceName(font, c.face);
        int found = 0;
        EXPECT_EQ(FontExistsEnumProc(font, c.type, &found), c.result) << c.face;
        EXPECT_EQ(found, c.found) << c.face;
    }
}

namespace {

class FakePrinter : public PrinterSettings {
public:
    explicit FakePrinter(std::optional<int> orientation) : m_orientation(orientation) {}
    std::optional<int> Orientation() const override { return m_orientation; }
    void SetOrientation(int orientation) override { m_orientation = orientation; }

private:
    std::optional<int> m_orientation;
};

int AskAndReport(std::optional<int> current, int requested, bool ask, std::optional<int> answer,
                 std::vector<std::string>& asked)
{
    auto printer = std::make_unique<FakePrinter>(current);
    // Ownership of printer moves into the settings, so this raw pointer is the way to read the
    // orientation afterwards.
    FakePrinter* view = printer.get();
    SetPrinterSettings(std::move(printer));
    MessageRecorder recorder;
    if (answer)
        recorder.Answer(*answer);
    AskPageOrientation(requested, ask);
    asked = recorder.Texts();
    const int result = view->Orientation().value_or(-1);
    // Resetting the settings to null removes this run's printer before the next case installs its
    // own.
    SetPrinterSettings(nullptr);
    return result;
}

} // namespace

TEST(AskPageOrientation, AsksOnlyWhenTheOrientationDiffers)
{
    struct Case {
        std::optional<int> current;
        int requested;
        bool ask;
        std::optional<int> answer;
        int result;
        const char* question; // null: nothing asked
    };
    const Case cases[] = {
        {1, 1, true, std::nullopt, 1, nullptr},
        {1, 2, true, IDYES, 2, "Set printer page orientation to Landscape?"},
        {1, 2, true, IDNO, 1, "Set printer page orientation to Landscape?"},
        {2, 1, true, IDYES, 1, "Set printer page orientation to Portrait?"},
        {2, 1, false, std::nullopt, 1, nullptr},
        {1, 7, true, IDYES, 2, "Set printer page orientation to Landscape?"}, // any other value is landscape
        {std::nullopt, 2, true, IDYES, -1, nullptr},                          // no default printer
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        EXPECT_EQ(AskAndReport(c.current, c.requested, c.ask, c.answer, asked), c.result);
        EXPECT_EQ(asked, c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{});
    }
    AskPageOrientation(2, true); // no printer settings at all: nothing happens
}
