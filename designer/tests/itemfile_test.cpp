// The designer's item files: what they hold, where the clipboard file lives,
// and files that are no item files.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include <pwd.h>
#include <unistd.h>

#include "designer/itemfile.h"
#include "testsupport/sampleitems.h"
#include "testsupport/testfolder.h"

using designer::ItemFile;

// Stores the sample items with a rectangle, checks the byte layout, then loads the bytes back and
// compares each item's display name and runtime class, since the loaded items are new objects.
TEST(ItemFile, HoldsTheItemListThenTheRectangle)
{
    const ItemList items = SampleItems();
    const RECT rect{100, 200, 3000, 4000};
    const std::vector<BYTE> bytes = designer::StoreItemFile(items, rect);
    // The list as the form file stores lists, then four little-endian integers.
    const Bytes list = StoreItems(items);
    // The sixteen extra bytes are the rectangle as four 4-byte integers, so any other size means
    // the rectangle was not written as exactly four of them.
    ASSERT_EQ(bytes.size(), list.size() + 16);
    EXPECT_TRUE(std::equal(list.begin(), list.end(), bytes.begin()));
    // In little-endian order the low byte comes first; 100 and 200 each fit in one byte, so left's
    // first byte is 100 and top's, four bytes on, is 200.
    EXPECT_EQ(bytes[list.size()], 100);
    EXPECT_EQ(bytes[list.size() + 4], 200);

    const ItemFile back = designer::LoadItemFile(bytes);
    ASSERT_EQ(back.items.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(back.items[i]->GetDisplayName(), items[i]->GetDisplayName());
        EXPECT_STREQ(back.items[i]->GetRuntimeClass()->m_lpszClassName, items[i]->GetRuntimeClass()->m_lpszClassName);
    }
    // Only the far corner is checked here; left and top were already seen in the stored bytes.
    EXPECT_EQ(back.rect.right, 3000);
    EXPECT_EQ(back.rect.bottom, 4000);
}

TEST(ItemFile, FilesThatAreNoItemFilesAreRefusedWithAReason)
{
    TempFolder tmp;
    std::string error;
    // A file that does not exist fails, and the error names the file.
    EXPECT_FALSE(designer::ReadItemFile(tmp / "missing.fit", error));
    EXPECT_NE(error.find("missing.fit"), std::string::npos);

    ProfileSandbox profile;
    std::vector<BYTE> cut = designer::StoreItemFile(SampleItems(), RECT{});
    // Dropping three bytes leaves the last rectangle integer incomplete.
    cut.resize(cut.size() - 3); // the rectangle breaks off
    // The right edge is the largest 32-bit int, with left just below it; such a file must be
    // refused like the text and truncated ones.
    const std::vector<BYTE> far = designer::StoreItemFile(SampleItems(), RECT{2147483642, 0, 2147483647, 10});
    for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"text.fit", "not an item file"},
                                      {"cut.fit", std::string(cut.begin(), cut.end())},
                                      {"far.fit", std::string(far.begin(), far.end())}}) {
        WriteFile(tmp / name, bytes);
        error.clear();
        EXPECT_FALSE(designer::ReadItemFile(tmp / name, error)) << name;
        // Every bad file gets the same reason, whatever broke in it.
        EXPECT_NE(error.find("not a valid item file"), std::string::npos) << name;
    }
}

// A template from elsewhere whose items the form cannot draw (a count beyond
// any form, a place far off it or no number at all) is refused as a whole
// rather than inserting items no one can see or select.
TEST(ItemFile, TemplatesWithItemsTheFormCannotDrawAreRefused)
{
    TempFolder tmp;
    ProfileSandbox profile;
    // Builds the sample items plus one text field whose attributes a case may change before
    // storing, so each file differs from a loadable one in one value only.
    const auto withBox = [](auto change) {
        TextBoxAttributes a = TextBoxAttributes::NewField();
        a.m_fieldName = "Keys";
        change(a);
        ItemList items = SampleItems();
        items.push_back(std::make_unique<CTextBox>(a, 1));
        return designer::StoreItemFile(items, RECT{250, 250, 3000, 3000});
    };
    const auto sound = withBox([](TextBoxAttributes&) {});
    // The unchanged field loads with the rest, so each refusal below comes from the changed value
    // alone.
    EXPECT_EQ(designer::LoadItemFile(sound).items.size(), SampleItems().size() + 1);
    const std::pair<const char*, std::vector<BYTE>> cases[] = {
        {"count100M.fit", withBox([](TextBoxAttributes& a) { a.m_boxCount = 100000000; })},
        {"countneg.fit", withBox([](TextBoxAttributes& a) { a.m_boxCount = -5; })},
        {"far.fit", withBox([](TextBoxAttributes& a) { a.m_x = 1e300; })},
        {"nan.fit", withBox([](TextBoxAttributes& a) {
             a.m_x = std::numeric_limits<double>::quiet_NaN();
             a.m_y = std::numeric_limits<double>::infinity();
         })},
    };
    for (const auto& [name, bytes] : cases) {
        WriteFile(tmp / name, std::string(bytes.begin(), bytes.end()));
        std::string error;
        EXPECT_FALSE(designer::ReadItemFile(tmp / name, error)) << name;
        EXPECT_NE(error.find("not a valid item file"), std::string::npos) << name;
    }
}

TEST(ClipboardFile, LivesInTheRuntimeFolderElseTheCacheFolder)
{
    TempFolder tmp;
    std::filesystem::create_directories(tmp / "run");
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", (tmp / "run").string());
        EXPECT_EQ(designer::ClipboardFilePath(), tmp / "run" / "Ordavo" / "copy.tmp");
    }
    // With the runtime folder unset, the cache folder is used instead.
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    {
        ScopedEnv cache("XDG_CACHE_HOME", (tmp / "cache").string());
        EXPECT_EQ(designer::ClipboardFilePath(), tmp / "cache" / "Ordavo" / "copy.tmp");
    }
    // A relative cache value is passed over, falling back to the home folder's .cache.
    ScopedEnv cache("XDG_CACHE_HOME", "cache"); // a relative value names no folder
    {
        ScopedEnv home("HOME", (tmp / "home").string());
        EXPECT_EQ(designer::ClipboardFilePath(), tmp / "home" / ".cache" / "Ordavo" / "copy.tmp");
    }
    // Without HOME the account's own home serves, never the shared temporary folder.
    const passwd* account = ::getpwuid(::getuid());
    // Without a home in the password database the last check cannot run.
    if (!account || !account->pw_dir || !*account->pw_dir)
        GTEST_SKIP() << "this account has no home in the password database";
    ScopedEnv home("HOME", std::nullopt);
    EXPECT_EQ(designer::ClipboardFilePath(), std::filesystem::path(account->pw_dir) / ".cache" / "Ordavo" / "copy.tmp");
}

TEST(ClipboardFile, ALaterRunPastesWhatAnEarlierRunCopied)
{
    TempFolder tmp;
    // Pointing the runtime folder at the temporary folder places the clipboard file inside it.
    ScopedEnv runtime("XDG_RUNTIME_DIR", tmp.Path().string());
    ProfileSandbox profile;
    std::string error;
    designer::ItemClipboard first;
    ASSERT_TRUE(first.Store(SampleItems(), RECT{1, 2, 3, 4}, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(tmp / "Ordavo" / "copy.tmp"));

    // A fresh clipboard stands for a later run: its list is empty, so it reads the file and gets
    // the stored rectangle, bottom 4.
    designer::ItemClipboard later;
    RECT rect{};
    ASSERT_TRUE(later.LoadIfEmpty(rect, error)) << error;
    EXPECT_EQ(later.Items().size(), SampleItems().size());
    EXPECT_EQ(rect.bottom, 4);
    // A list that holds items is not read again.
    rect = RECT{};
    ASSERT_TRUE(later.LoadIfEmpty(rect, error));
    EXPECT_EQ(rect.bottom, 0);
}
