// Starts the wx GUI once for a test program (tests run under Xvfb), so
// memory bitmaps, fonts and text measuring work. Include in one source file
// of the test program.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

namespace ordavo_test {

class WxGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static char name[] = "ordavo-test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "the GUI could not start (no display?)";
    }
    void TearDown() override { wxEntryCleanup(); }
};

inline const ::testing::Environment* const kWxGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);

} // namespace ordavo_test
