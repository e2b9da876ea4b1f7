// Starts the wx GUI once for a test program (tests run under Xvfb), so
// windows, memory bitmaps, fonts and text measuring work. A failed check
// inside wx fails the running test instead of opening a dialog. Include in one
// source file of the test program.
#pragma once

#include "testsupport/displaywait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

namespace ordavo_test {

class WxGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE_AT(file.utf8_string().c_str(), line)
                << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
        });
        static char name[] = "ordavo-test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(OpenTestDisplay()) << "the GUI could not start (no display?)";
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "the GUI could not start (no display?)";
        wxTheApp->CallOnInit();
    }
    void TearDown() override { wxEntryCleanup(); }
};

inline const ::testing::Environment* const kWxGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);

} // namespace ordavo_test
