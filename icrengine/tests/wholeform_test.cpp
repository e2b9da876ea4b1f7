// The whole-form path through its export, on a synthetic page: a frame of
// registration lines, two boxed fields with a stroke each and one field
// without box lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "dibs.h"
#include "fixtures.h"
#include "icrengine/icr.h"

using namespace fixtures;

namespace {

// Hollow rectangle of lines t pixels thick, shifted by (dx, dy).
void frame(std::vector<Box>& out, Box b, int t, int dx, int dy)
{
    b = Box{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
    out.push_back({b.left, b.top, b.right, b.top + t - 1});
    out.push_back({b.left, b.bottom - t + 1, b.right, b.bottom});
    out.push_back({b.left, b.top, b.left + t - 1, b.bottom});
    out.push_back({b.right - t + 1, b.top, b.right, b.bottom});
}

// The page shifted by (dx, dy), field 1 holding the given stroke.
icr::Image page(int dx, int dy, Box stroke = {200, 170, 204, 230})
{
    std::vector<Box> parts;
    frame(parts, {50, 60, 650, 842}, 3, dx, dy);       // registration lines
    frame(parts, {100, 150, 350, 250}, 2, dx, dy);     // field 1
    frame(parts, {100, 300, 350, 400}, 2, dx, dy);     // field 3 (field 2 has no lines)
    parts.push_back({stroke.left + dx, stroke.top + dy, stroke.right + dx, stroke.bottom + dy});
    parts.push_back({180 + dx, 320 + dy, 184 + dx, 380 + dy});
    parts.push_back({230 + dx, 320 + dy, 270 + dx, 324 + dy});
    icr::Image img = boxes(700, 900, {});
    for (const Box& b : parts)
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x)
                img.at(x, y) = 1;
    return img;
}

constexpr const char* kTemplate = "1 100 150 350 250\n2 400 150 600 250\n3 100 300 350 400\n";

class WholeForm : public testing::Test {
protected:
    void SetUp() override
    {
        dir = freshFolder("wholeform");
        for (const char* stem : {"digit", "lower", "upper", "mixed"})
            writeTinySet(dir, stem);
        writeText(dir / "reg.set", "4\n50\n650\n60\n842\n");
        writeText(dir / "fields.tpl", kTemplate);
        ASSERT_EQ(icrLoadCharSets(dir.c_str()), 1) << icrGetLastError();
    }
    void TearDown() override
    {
        icrUnloadCharSets();
        std::filesystem::remove_all(dir);
    }

    // Runs the path on the page saved as name; the status.
    int run(const icr::Image& img, const std::string& name, const char* templ = nullptr)
    {
        HGLOBAL dib = makeDib(img);
        NVRec* labels = nullptr;
        NVRec* confidences = nullptr;
        const int status = icrProessImageBMP(dib, (dir / name).c_str(), (dir / "reg.set").c_str(),
                                             templ ? templ : (dir / "fields.tpl").c_str(), &labels, &confidences);
        GlobalFree(dib);
        if (status) {
            EXPECT_EQ(labels->num, 3);
            EXPECT_STREQ(labels->names[2], "fld_2");
            EXPECT_EQ(labels->values[1], nullptr);
        } else {
            EXPECT_EQ(labels, nullptr);
            EXPECT_EQ(confidences, nullptr);
        }
        for (NVRec* r : {labels, confidences}) {
            if (!r)
                continue;
            for (int i = 0; i < r->num; ++i) {
                std::free(r->names[i]);
                std::free(r->values[i]);
            }
            std::free(r->names);
            std::free(r->values);
            std::free(r);
        }
        return status;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir;
};

TEST_F(WholeForm, APageShiftedByAFewPixelsReadsAsTheUnshiftedOne)
{
    ASSERT_EQ(run(page(0, 0), "straight.fim"), 1) << icrGetLastError();
    ASSERT_EQ(run(page(4, -3), "shifted.page.fim"), 1) << icrGetLastError();
    const std::string hyp = read("straight.hyp");
    // One line per field: the boxed fields hold characters, the field without
    // box lines is rejected and keeps its name only.
    EXPECT_TRUE(hyp.starts_with("fld_0 ")) << hyp;
    EXPECT_NE(hyp.find("\nfld_1\nfld_2 "), std::string::npos) << hyp;
    EXPECT_EQ(read("shifted.page.hyp"), hyp);
    EXPECT_EQ(read("shifted.page.con"), read("straight.con"));
    EXPECT_NE(read("straight.con").find("fld_2 "), std::string::npos);
}

// A field holds no blank test of its own: a short stroke with fewer than 20
// ink pixels is still a character.
TEST_F(WholeForm, AStrokeOfFewInkPixelsIsStillRead)
{
    for (const int length : {8, 9, 12}) {
        const std::string name = "short" + std::to_string(length);
        ASSERT_EQ(run(page(0, 0, {200, 190, 201, 190 + length - 1}), name + ".fim"), 1) << icrGetLastError();
        EXPECT_TRUE(read(name + ".hyp").starts_with("fld_0 ")) << "2 x " << length << ": " << read(name + ".hyp");
        EXPECT_TRUE(read(name + ".con").starts_with("fld_0 ")) << "2 x " << length;
    }
}

TEST_F(WholeForm, APageTooFarOffOrABadTemplateWritesNothingAndFails)
{
    EXPECT_EQ(run(page(45, 0), "far.fim"), 0);
    EXPECT_NE(std::string(icrGetLastError()).find("register_form"), std::string::npos) << icrGetLastError();
    EXPECT_FALSE(std::filesystem::exists(dir / "far.hyp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "far.con"));

    const std::pair<const char*, const char*> templates[] = {
        {"201 1 1 10 10\n", "outside 1..200"},
        {"0 1 1 10 10\n", "outside 1..200"},
        {"1 100 150 350\n", "cut short"},
        {"1 100 150 x 250\n", "not a decimal integer"},
        {"1 3 3 2147483647 2147483647\n", "outside 0..1000000"},
    };
    for (const auto& [text, why] : templates) {
        writeText(dir / "bad.tpl", text);
        EXPECT_EQ(run(page(0, 0), "bad.fim", (dir / "bad.tpl").c_str()), 0) << text;
        EXPECT_NE(std::string(icrGetLastError()).find(why), std::string::npos) << icrGetLastError();
        EXPECT_FALSE(std::filesystem::exists(dir / "bad.hyp"));
    }
    EXPECT_EQ(run(page(0, 0), "nofile.fim", "/no/such/template"), 0);
    writeText(dir / "reg.set", "4\n-2147483648\n100\n10\n100\n");
    EXPECT_EQ(run(page(0, 0), "badreg.fim"), 0);
    EXPECT_NE(std::string(icrGetLastError()).find("outside 0..1000000"), std::string::npos) << icrGetLastError();
    EXPECT_FALSE(std::filesystem::exists(dir / "badreg.hyp"));
    // The program's own sets stay loaded and usable.
    EXPECT_EQ(icrLoadCharSets("/no/such/folder"), 1);
}

// The results go beside the page under its name without its extension; a
// dot in a folder's name is no extension, and a pair that cannot be written
// whole is not written at all.
TEST_F(WholeForm, ResultsGoBesideThePageWholeOrNotAtAll)
{
    std::filesystem::create_directories(dir / "scans.d");
    ASSERT_EQ(run(page(0, 0), "scans.d/page"), 1) << icrGetLastError();
    EXPECT_TRUE(std::filesystem::exists(dir / "scans.d" / "page.hyp"));
    EXPECT_TRUE(std::filesystem::exists(dir / "scans.d" / "page.con"));
    EXPECT_FALSE(std::filesystem::exists(dir / "scans.hyp"));

    std::filesystem::create_directories(dir / "held.con"); // no file can be made there
    EXPECT_EQ(run(page(0, 0), "held.fim"), 0);
    EXPECT_NE(std::string(icrGetLastError()).find("held.con"), std::string::npos) << icrGetLastError();
    EXPECT_FALSE(std::filesystem::exists(dir / "held.hyp"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "held.con"));

    // A .con that opens but cannot be written is removed with the .hyp.
    std::filesystem::create_symlink("/dev/full", dir / "full.con");
    EXPECT_EQ(run(page(0, 0), "full.fim"), 0);
    EXPECT_NE(std::string(icrGetLastError()).find("full.con"), std::string::npos) << icrGetLastError();
    EXPECT_FALSE(std::filesystem::exists(dir / "full.hyp"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "full.con")));
}

TEST_F(WholeForm, FieldsNearThePageEdgeAreCutWithinThePage)
{
    // A box reaching past the page: nothing is read outside it.
    writeText(dir / "edge.tpl", "1 650 800 900 1200\n");
    icr::Image img = page(0, 0);
    HGLOBAL dib = makeDib(img);
    NVRec* labels = nullptr;
    NVRec* confidences = nullptr;
    EXPECT_EQ(icrProessImageBMP(dib, (dir / "edge.fim").c_str(), (dir / "reg.set").c_str(),
                                (dir / "edge.tpl").c_str(), &labels, &confidences),
              1)
        << icrGetLastError();
    GlobalFree(dib);
    EXPECT_EQ(read("edge.hyp"), "fld_0\n");
    for (NVRec* r : {labels, confidences}) {
        std::free(r->names[0]);
        std::free(r->values[0]);
        std::free(r->names);
        std::free(r->values);
        std::free(r);
    }
}

} // namespace
