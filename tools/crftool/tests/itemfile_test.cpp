/*
 * Tests the item file reader and writer against each other. A file built in memory is stored,
 * parsed back and dumped to a fixed text, and a committed corpus file must resave unchanged and be
 * refused with one extra byte.
 */
#include "itemfile.h"

#include <gtest/gtest.h>

#include <sstream>

#include "formmodel/items.h"

TEST(ItemFile, DumpsEveryMemberInFileOrder)
{
    ItemFile file;
    // Only some attributes are given; the expected dump shows what the rest store by default, such
    // as m_penStyle 6 for the line.
    auto line = std::make_unique<CLine>(LineAttributes{
        .name = "Rule \"A\"", .x1 = 0.5, .y1 = 1.0, .x2 = 2.0, .y2 = 1.0, .penWidth = 20, .color = 0x0000FF});
    line->SetGroupName("G");
    file.items.push_back(std::move(line));
    file.items.push_back(std::make_unique<CRegMark>(RegMarkAttributes{.name = "TopLeft1", .x = 0.375, .y = 0.375}));
    // Set so that the stored file carries a rectangle after the list and the dump ends with a
    // bounds line.
    file.bounds = RECT{1, 2, 3, 4};
    const std::vector<BYTE> bytes = StoreItemFile(file);

    std::ostringstream out;
    DumpItemFile(ParseItemFile(bytes), out);
    // The quotes in the line's name come back escaped, and each item's members follow in the order
    // its class stores them.
    EXPECT_EQ(out.str(),
              "items = 2\n"
              "item[0].class = CLine\n"
              "item[0].m_name = \"Rule \\\"A\\\"\"\n"
              "item[0].m_groupName = \"G\"\n"
              "item[0].m_color = 0x0000FF\n"
              "item[0].m_editable = 1\n"
              "item[0].m_rect = 0, 0, 0, 0\n"
              "item[0].m_x1 = 0.5\n"
              "item[0].m_y1 = 1\n"
              "item[0].m_x2 = 2\n"
              "item[0].m_y2 = 1\n"
              "item[0].m_penWidth = 20\n"
              "item[0].m_penStyle = 6\n"
              "item[1].class = CRegMark\n"
              "item[1].m_name = \"TopLeft1\"\n"
              "item[1].m_groupName = \"\"\n"
              "item[1].m_color = 0x000000\n"
              "item[1].m_editable = 0\n"
              "item[1].m_rect = 0, 0, 0, 0\n"
              "item[1].m_penWidth = 10\n"
              "item[1].m_penStyle = 6\n"
              "item[1].m_x = 0.375\n"
              "item[1].m_y = 0.375\n"
              "item[1].m_radius1 = 0.01\n"
              "item[1].m_radius2 = 0.04\n"
              "item[1].m_radius3 = 0.07\n"
              "bounds = 1, 2, 3, 4\n");
}

TEST(ItemFile, ResavesByteForByteAndRefusesStrayBytes)
{
    const std::vector<BYTE> corpus = ReadArchiveFile(ORDAVO_SOURCE_DIR "/formmodel/fuzz/corpus/itemlist/all-classes");
    EXPECT_EQ(StoreItemFile(ParseItemFile(corpus)), corpus);

    std::vector<BYTE> stray = corpus;
    // One zero byte after the list is neither nothing nor a whole rectangle, so parsing must throw
    // rather than ignore it.
    stray.push_back(0);
    EXPECT_THROW(ParseItemFile(stray), ArchiveError);
}
