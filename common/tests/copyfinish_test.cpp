// Finishing a copy: a batch run saves and closes every copy; in the window
// AutoSaveToDB saves and AutoCloseForm closes, except a copy whose save
// failed, which stays open to be saved later.
#include <gtest/gtest.h>

#include "common/copyfinish.h"
#include "common/settings.h"
#include "testsupport/testfolder.h"

namespace {

using CopyFinishing = ProgramFolderTest;

} // namespace

TEST_F(CopyFinishing, SavesAndClosesAsTheRunAndTheSettingsSay)
{
    struct Case {
        bool batch;
        int autoSave;
        int autoClose;
        bool stores;
        bool closesSaved;
        bool closesUnsaved;
    };
    const Case cases[] = {
        {true, 0, 0, true, true, true},    // batch: a failed save still closes
        {false, 1, 1, true, true, false},  // window: a failed save stays open
        {false, 0, 1, false, true, true},  // nothing to save: closed as it is
        {false, 1, 0, true, false, false}, // saved, left open
        {false, 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "batch " << c.batch << " AutoSaveToDB " << c.autoSave
                                        << " AutoCloseForm " << c.autoClose);
        ASSERT_TRUE(WriteSettingInt(Setting::AutoSaveToDB, c.autoSave));
        ASSERT_TRUE(WriteSettingInt(Setting::AutoCloseForm, c.autoClose));
        const CopyFinish finish = CopyFinish::FromSettings(c.batch);
        EXPECT_EQ(finish.Stores(), c.stores);
        EXPECT_EQ(finish.ClosesAfter(true), c.closesSaved);
        EXPECT_EQ(finish.ClosesAfter(false), c.closesUnsaved);
    }
}
