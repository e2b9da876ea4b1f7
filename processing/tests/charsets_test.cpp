// Training files and character-set files: their bytes spelled out by hand
// from the stored layout, the trainers that grow them, the store that loads
// them and the writers that join them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "fakes.h"
#include "processing/charsets.h"
#include "processing/trainingfiles.h"
#include "testsupport/itemhost.h"
#include "testsupport/testfolder.h"

using namespace processing;
namespace fs = std::filesystem;

namespace {

// An array in the stored layout: count with the number of values, then f64 for each value. The
// same B comes back, so calls nest.
B& Doubles(B& b, std::initializer_list<double> values)
{
    b.count(static_cast<unsigned>(values.size()));
    for (double v : values)
        b.f64(v);
    return b;
}
B& Ints(B& b, std::initializer_list<int> values)
{
    b.count(static_cast<unsigned>(values.size()));
    for (int v : values)
        b.i32(v);
    return b;
}
// Sum, minimum and maximum of one sample are the sample's measure.
B& Doubles3(B& b, std::initializer_list<double> v)
{
    return Doubles(Doubles(Doubles(b, v), v), v);
}
B& Ints3(B& b, std::initializer_list<int> v)
{
    return Ints(Ints(Ints(b, v), v), v);
}

// The secondary's sample, 2 x 3 (top row first):  #.  ##  .#
const GlobalHandle kSecondarySample = fakes::DrawnCell({"#.", "##", ".#"});
// Its record after one sample, spelled from the stored layout. Rows are
// stored bottom first: ".#", "##", "#."; ink runs 1, 2, 1 (mean 1), background
// runs 1, 1 (mean 1); columns ".##" and "##." (ink mean 2).
Bytes SecondaryRecordBytes()
{
    B b;
    // Header: "Upper" (a length byte and five letters, 6 bytes, as the offsets in the damaged-file
    // test use), "A", width 2, height 3, one sample and a factor of 1.0.
    b.str("Upper").str("A").i32(2).i32(3).i32(1).f64(1.0);
    Doubles3(b, {1, 2, 1}); // rows: normalised ink
    Doubles3(b, {1, 0, 1}); // rows: normalised background
    Ints3(b, {1, 1, 1});    // rows: runs
    // Lead counts the paper before the first ink in each stored row (".#" has one); trail counts
    // the paper after the last ink ("#." has one).
    Ints3(b, {1, 0, 0});    // rows: lead
    Ints3(b, {0, 0, 1});    // rows: trail
    Doubles3(b, {1, 1});    // columns: normalised ink
    Doubles3(b, {1, 1});    // columns: normalised background
    Ints3(b, {1, 1});       // columns: runs
    // Column ".##" starts with one paper pixel and "##." ends with one, giving lead 1, 0 and trail
    // 0, 1.
    Ints3(b, {1, 0});       // columns: lead
    Ints3(b, {0, 1});       // columns: trail
    b.i32(0).i32(0).i32(0); // rows: stroke, min, max
    b.i32(0).i32(0).i32(0); // columns
    return b.b;
}

// The tertiary's sample, 2 x 2:  #.  .#  (stored bottom first: ".#", "#.")
const GlobalHandle kTertiarySample = fakes::DrawnCell({"#.", ".#"});
// Three diagonals: background, two ink pixels, background. One ink run of 2
// has no trimmed mean (0), so the ink stays unnormalised and the gap of 0
// between the two ink pixels counts as a stroke.
Bytes TertiaryRecordBytes()
{
    B b;
    b.str("Comma").str(",").i32(2).i32(2).i32(1).f64(1.0);
    // For this sample both groups are written with the same values.
    for (int group = 0; group < 2; ++group) {
        Doubles3(b, {0, 2, 0});
        Doubles3(b, {1, 0, 1});
        // Runs 0, 1, 0: only the middle diagonal holds ink. The two one-pixel diagonals are all
        // paper, so their lead and their trail each equal their length of 1.
        Ints3(b, {0, 1, 0});
        Ints3(b, {1, 0, 1});
        Ints3(b, {1, 0, 1});
        b.i32(1).i32(1).i32(1);
        // The lengths of the three diagonals of a 2 x 2 image.
        Ints(b, {1, 2, 1}); // line lengths
    }
    return b.b;
}

// A set file holds the name, the flags, the factor 1.0, the class count and the engine code, then
// the records end to end.
Bytes SetBytes(std::string_view name, int flags, int engine, std::initializer_list<Bytes> records)
{
    B b;
    b.str(name).i32(flags).f64(1.0).i32(static_cast<int>(records.size())).i32(engine);
    for (const Bytes& r : records)
        b.b.insert(b.b.end(), r.begin(), r.end());
    return b.b;
}

// ReadFile returns a string, so expected bytes are compared as text.
std::string Text(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// Paths under the test's program folder: set files lie in one folder per engine, and training
// files are placed by their extension.
class CharSetFiles : public ProgramFolderTest {
protected:
    fs::path Secondary(const char* name) const { return Home("charSets/Secondary") / name; }
    fs::path Tertiary(const char* name) const { return Home("charSets/Tertiary") / name; }
    // The extension picks the folder: .apd files belong to the tertiary classifier, anything else
    // to the secondary.
    fs::path TrainingFile(const char* name) const
    {
        return Home(std::string(name).ends_with(".apd") ? "Training Files/ThirdEngine"
                                                        : "Training Files/SecondEngine") /
               name;
    }
};

} // namespace

TEST_F(CharSetFiles, GoldenTrainingAndSetFilesReadBackEqual)
{
    // Training file names join the field name and the cell index: cell 0 of Upper gives
    // Upper0.apc, and cell 3 of Comma gives Comma3.apd.
    ASSERT_EQ(TrainSecondary(kSecondarySample.get(), "Upper", 0, "A").result, TrainResult::Added);
    ASSERT_EQ(TrainTertiary(kTertiarySample.get(), "Comma", 3, ",").result, TrainResult::Added);
    EXPECT_EQ(ReadFile(TrainingFile("Upper0.apc")), Text(SecondaryRecordBytes()));
    EXPECT_EQ(ReadFile(TrainingFile("Comma3.apd")), Text(TertiaryRecordBytes()));

    CCharSetStore store;
    std::string error;
    const fs::path upper[] = {TrainingFile("Upper0.apc")};
    const fs::path comma[] = {TrainingFile("Comma3.apd")};
    ASSERT_TRUE(WriteCharSet(store, 2, "Digits", upper, error)) << error;
    ASSERT_TRUE(WriteCharSet(store, 4, "Standard Font Punctuation", comma, error)) << error;
    const Bytes digits = SetBytes("Digits", 0, 2, {SecondaryRecordBytes()});
    // The stored flags come from the set name and the engine: "Standard Font Punctuation" stores 0
    // for engine 4, as the flags test below expects, but 2 for engine 2.
    const Bytes punctuation = SetBytes("Standard Font Punctuation", 0, 4, {TertiaryRecordBytes()});
    EXPECT_EQ(ReadFile(Secondary("Digits.icr")), Text(digits));
    EXPECT_EQ(ReadFile(Tertiary("Standard Font Punctuation.icd")), Text(punctuation));

    // Read back: the same records; the writers reloaded both sets.
    const CCharSet s2 = ReadCharSet(digits, 2);
    const CCharSet s4 = ReadCharSet(punctuation, 4);
    ASSERT_EQ(s2.m_secondaryClasses.size(), 1u);
    ASSERT_EQ(s4.m_tertiaryClasses.size(), 1u);
    // Records built in memory by the trainer's own steps must equal the parsed ones, which ties
    // the hand-spelled bytes to the training code.
    CSecondaryCharClass expected2 = StartRecord<CSecondaryCharClass>("Upper", "A", 2, 3);
    AddSample(expected2, CellImage(kSecondarySample.get()));
    CTertiaryCharClass expected4 = StartRecord<CTertiaryCharClass>("Comma", ",", 2, 2);
    AddSample(expected4, CellImage(kTertiarySample.get()));
    EXPECT_EQ(s2.m_secondaryClasses[0], expected2);
    EXPECT_EQ(s4.m_tertiaryClasses[0], expected4);
    ASSERT_NE(store.Find("Digits", 2), nullptr);
    EXPECT_EQ(store.Find("Digits", 2)->m_secondaryClasses[0], expected2);
    EXPECT_EQ(store.Find("Standard Font Punctuation", 4)->m_tertiaryClasses[0], expected4);
}

TEST_F(CharSetFiles, WritersStoreTheFlagsOfTheSetName)
{
    const struct {
        const char* name;
        int secondary, tertiary;
    } cases[] = {
        {"Digits", 0, 0},
        {"Standard Font Digits", 2, 2},
        {"Extended Uppercase Letters", 1, 1},
        {"Standard Font Extended Lowercase Letters", 3, 3},
        {"Standard Font Punctuation", 2, 0},
        {"Float Punctuation", 0, 0},
    };
    for (const auto& c : cases) {
        // Extended gives 1, Standard Font 2 and both 3. The tertiary gives 0 for "Standard Font
        // Punctuation".
        EXPECT_EQ(CharSetFlags(2, c.name), c.secondary) << c.name;
        EXPECT_EQ(CharSetFlags(4, c.name), c.tertiary) << c.name;
    }
    // An empty list writes a valid set without classes.
    CCharSetStore store;
    std::string error;
    ASSERT_TRUE(WriteCharSet(store, 2, "Standard Font Punctuation", {}, error)) << error;
    EXPECT_EQ(ReadFile(Secondary("Standard Font Punctuation.icr")),
              Text(SetBytes("Standard Font Punctuation", 2, 2, {})));
    ASSERT_NE(store.Find("Standard Font Punctuation", 2), nullptr);
    EXPECT_EQ(store.Find("Standard Font Punctuation", 2)->m_classCount, 0);
}

TEST_F(CharSetFiles, SetsAreKeptByNameAndEngine)
{
    WriteFile(Secondary("Digits.icr"), Text(SetBytes("Digits", 0, 2, {SecondaryRecordBytes()})));
    WriteFile(Tertiary("Digits.icd"), Text(SetBytes("Digits", 0, 4, {TertiaryRecordBytes()})));
    WriteFile(Secondary("Renamed.icr"), Text(SetBytes("Inside", 0, 2, {})));
    CCharSetStore store;
    // A second Load of the same name and engine reports AlreadyLoaded; the same name under engine
    // 4 is a separate set.
    EXPECT_EQ(store.Load(2, "Digits"), CCharSetStore::LoadResult::Loaded);
    EXPECT_EQ(store.Load(2, "Digits"), CCharSetStore::LoadResult::AlreadyLoaded);
    EXPECT_EQ(store.Load(4, "Digits"), CCharSetStore::LoadResult::Loaded);
    EXPECT_EQ(store.Load(2, "Uppercase Letters"), CCharSetStore::LoadResult::Missing);
    EXPECT_EQ(store.Find("Digits", 4)->m_engine, 4);
    EXPECT_EQ(store.Find("Digits", 2)->m_engine, 2);
    // Names match case-sensitively.
    EXPECT_EQ(store.Find("digits", 2), nullptr);

    // A file keeps the name stored in it, and is not appended twice.
    EXPECT_EQ(store.Load(2, "Renamed"), CCharSetStore::LoadResult::Loaded);
    // Both loads report Loaded and Find by the file name fails. Yet the store ends with three
    // sets: Digits for engines 2 and 4, and Inside once.
    EXPECT_EQ(store.Load(2, "Renamed"), CCharSetStore::LoadResult::Loaded);
    EXPECT_EQ(store.Find("Renamed", 2), nullptr);
    EXPECT_NE(store.Find("Inside", 2), nullptr);
    EXPECT_EQ(store.Sets().size(), 3u);

    store.Unload(2, "Digits");
    EXPECT_EQ(store.Find("Digits", 2), nullptr);
    EXPECT_NE(store.Find("Digits", 4), nullptr);
    // Engine -1 with an empty name unloads every set.
    store.Unload(-1, "");
    EXPECT_TRUE(store.Sets().empty());
    // Loading a missing set gives Missing without any message.
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(CharSetFiles, ADamagedSetFileIsSkippedWithAMessageNamingIt)
{
    const Bytes good = SetBytes("Digits", 0, 2, {SecondaryRecordBytes()});
    // Dropping the last 5 bytes makes reading run past the end.
    Bytes truncated(good.begin(), good.end() - 5);
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes tooMany = SetBytes("Digits", 0, 2, {SecondaryRecordBytes()});
    // Offset 7 + 4 + 8 skips "Digits" with its length byte, the flags and the factor, landing on
    // the class count.
    tooMany[7 + 4 + 8] = 64; // class count 64 in the bytes of one class
    Bytes twoInOne = tooMany;
    twoInOne[7 + 4 + 8] = 2; // the 532 bytes of one class hold no two records
    auto withRecord = [](Bytes record) { return SetBytes("Digits", 0, 2, {record}); };
    Bytes noSamples = SecondaryRecordBytes();
    // 6 + 2 skips "Upper" and "A" with their length bytes, and 4 + 4 skips the width and height,
    // landing on the sample count.
    noSamples[6 + 2 + 4 + 4] = 0; // samples 0
    Bytes shortArray = SecondaryRecordBytes();
    // After the sample count and the 8-byte factor comes the count of the first rows array, 3 for
    // the image's 3 rows.
    shortArray[6 + 2 + 4 * 3 + 8] = 2; // first rows array: 2 elements for 3 rows
    Bytes twoCharacters = SecondaryRecordBytes();
    twoCharacters.insert(twoCharacters.begin() + 8, 'B'); // "AB"
    // Byte 6 is the length byte of the character string, raised to 2 to cover the inserted 'B'.
    twoCharacters[6] = 2;
    Bytes nulCharacter = SecondaryRecordBytes();
    // Offset 7 is the character byte itself, just after its length byte.
    nulCharacter[7] = 0; // a zero byte where the character stands
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"truncated", truncated, "end of archive"},
        {"bytes after the last class", trailing, "1 bytes follow the last class"},
        {"more classes than bytes", tooMany, "claims 64 classes"},
        {"more classes than the smallest records fit", twoInOne, "claims 2 classes in 532 bytes"},
        {"a tertiary set in the secondary's folder", SetBytes("Digits", 0, 4, {TertiaryRecordBytes()}),
         "engine code 4"},
        {"a record without samples", withRecord(noSamples), "without samples"},
        {"an array of the wrong length", withRecord(shortArray), "2 elements where the image has 3 lines"},
        {"a character of two bytes", withRecord(twoCharacters), "2 bytes long"},
        {"a zero byte for the character", withRecord(nulCharacter), "the character is a zero byte"},
        {"a tertiary record in a secondary set", SetBytes("Digits", 0, 2, {TertiaryRecordBytes()}), ""},
    };
    for (const auto& c : cases) {
        m_messages.Clear();
        WriteFile(Secondary("Digits.icr"), Text(c.bytes));
        CCharSetStore store;
        // Every case must give Damaged, keep no set and raise exactly one message naming the set,
        // the classifier and the file.
        EXPECT_EQ(store.Load(2, "Digits"), CCharSetStore::LoadResult::Damaged) << c.what;
        EXPECT_TRUE(store.Sets().empty()) << c.what;
        ASSERT_EQ(m_messages.Texts().size(), 1u) << c.what;
        const std::string text = m_messages.Texts()[0];
        EXPECT_NE(text.find("\"Digits\" of the secondary classifier was skipped"), std::string::npos) << text;
        EXPECT_NE(text.find(Secondary("Digits.icr").string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
    }
}

TEST_F(CharSetFiles, WritingRefusesTrainingFilesOfTheOtherClassifierAndKeepsTheOldSet)
{
    ASSERT_EQ(TrainSecondary(kSecondarySample.get(), "Upper", 0, "A").result, TrainResult::Added);
    ASSERT_EQ(TrainTertiary(kTertiarySample.get(), "Comma", 0, ",").result, TrainResult::Added);
    CCharSetStore store;
    std::string error;
    const fs::path secondary[] = {TrainingFile("Upper0.apc")};
    // An empty list first writes an empty tertiary Punctuation set, to compare the refused write
    // against.
    ASSERT_TRUE(WriteCharSet(store, 4, "Punctuation", std::span<const fs::path>(), error));
    const std::string before = ReadFile(Tertiary("Punctuation.icd"));

    // The secondary's file listed for the tertiary writer: nothing is written.
    const fs::path mixed[] = {TrainingFile("Comma0.apd"), TrainingFile("Upper0.apc")};
    EXPECT_FALSE(WriteCharSet(store, 4, "Punctuation", mixed, error));
    EXPECT_NE(error.find("Upper0.apc is not a training file of the tertiary classifier"), std::string::npos) << error;
    // The refused write leaves both the file and the loaded set (0 classes) unchanged.
    EXPECT_EQ(ReadFile(Tertiary("Punctuation.icd")), before);
    EXPECT_EQ(store.Find("Punctuation", 4)->m_classCount, 0);

    const fs::path missing[] = {TrainingFile("Gone0.apc")};
    EXPECT_FALSE(WriteCharSet(store, 2, "Digits", missing, error));
    EXPECT_NE(error.find("Gone0.apc could not be read"), std::string::npos) << error;
    // A file that cannot be read is reported as unreadable, not as belonging to the other
    // classifier.
    EXPECT_EQ(error.find("is not a training file"), std::string::npos) << "a moved file is not of the wrong kind";
    EXPECT_FALSE(fs::exists(Secondary("Digits.icr")));
    // A set name reaching outside the set folder is refused, and no file appears beside that
    // folder.
    EXPECT_FALSE(WriteCharSet(store, 2, "../Digits", secondary, error));
    EXPECT_FALSE(fs::exists(Home("charSets/Digits.icr")));
}

TEST_F(CharSetFiles, TrainingGrowsOneRecordPerFieldAndCell)
{
    // Same 2 x 3 size, class and character as kSecondarySample, so it joins the same record.
    const GlobalHandle other = fakes::DrawnCell({"##", "#.", ".#"});
    ASSERT_EQ(TrainSecondary(kSecondarySample.get(), "Upper", 0, "A").result, TrainResult::Added);
    ASSERT_EQ(TrainSecondary(other.get(), "Upper", 0, "A").result, TrainResult::Added);
    const std::string text = ReadFile(TrainingFile("Upper0.apc"));
    const Bytes bytes(text.begin(), text.end());
    CArchive ar(bytes);
    const CSecondaryCharClass r = ReadRecord<CSecondaryCharClass>(ar);
    EXPECT_EQ(r.m_samples, 2);
    EXPECT_EQ(r.m_factor, 1.0);
    // Row 2 (the top): "#." then "##", ink 1 then 2, both over an ink mean of 1.
    EXPECT_DOUBLE_EQ(r.m_group1.inkSum[2], 3);
    EXPECT_DOUBLE_EQ(r.m_group1.inkMin[2], 1);
    EXPECT_DOUBLE_EQ(r.m_group1.inkMax[2], 2);
    // The top rows were "#." (trail 1) and "##" (trail 0), giving a trail minimum of 0 and a
    // maximum of 1.
    EXPECT_EQ(r.m_group1.trailMin[2], 0);
    EXPECT_EQ(r.m_group1.trailMax[2], 1);

    // Another character, size or class for the same file is dropped; the
    // file stays as it is.
    const std::string before = ReadFile(TrainingFile("Upper0.apc"));
    const GlobalHandle wider = fakes::DrawnCell({"#..", "##.", ".#."});
    EXPECT_EQ(TrainSecondary(kSecondarySample.get(), "Upper", 0, "B").result, TrainResult::Dropped);
    // wider is 3 x 3 against the record's 2 x 3, so its size does not match.
    EXPECT_EQ(TrainSecondary(wider.get(), "Upper", 0, "A").result, TrainResult::Dropped);
    // Cell 0 of A1 and cell 10 of A share A10.apc; its record's name decides.
    ASSERT_EQ(TrainSecondary(kSecondarySample.get(), "A1", 0, "1").result, TrainResult::Added);
    EXPECT_EQ(TrainSecondary(kSecondarySample.get(), "A", 10, "1").result, TrainResult::Dropped);
    EXPECT_EQ(ReadFile(TrainingFile("Upper0.apc")), before);

    // Form-ID fields, blank cells and cells without a character train nothing.
    for (const char* name : {"FormIDNumber", "FormIDNumber1", "FormIDNumber12"})
        EXPECT_EQ(TrainSecondary(kSecondarySample.get(), name, 0, "1").result, TrainResult::Skipped) << name;
    // FormIDNumberX does not end in digits alone, so it trains like any other field.
    EXPECT_EQ(TrainSecondary(kSecondarySample.get(), "FormIDNumberX", 0, "X").result, TrainResult::Added);
    // A null image trains nothing and creates no file.
    EXPECT_EQ(TrainSecondary(nullptr, "Upper", 1, "B").result, TrainResult::Skipped);
    EXPECT_FALSE(fs::exists(TrainingFile("Upper1.apc")));
    EXPECT_TRUE(m_messages.Messages().empty());
}

// A record whose count or sums stand at the top of the int range (a damaged
// file) takes no further sample: training fails and the file stays as it was.
template <class Record>
void ExpectFullRecordRefused(const fs::path& file, const GlobalHandle& sample, const char* field,
                             const char* character)
{
    const struct {
        const char* what;
        void (*doctor)(Record&);
    } cases[] = {
        {"samples", [](Record& r) { r.m_samples = INT_MAX; }},
        {"runs sums", [](Record& r) { r.m_group1.runsSum.assign(r.m_group1.runsSum.size(), INT_MAX); }},
        {"lead sums", [](Record& r) { r.m_group2.leadSum.assign(r.m_group2.leadSum.size(), INT_MAX); }},
        {"trail sums", [](Record& r) { r.m_group1.trailSum.assign(r.m_group1.trailSum.size(), INT_MAX); }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh file holding one sample.
        fs::remove(file);
        ASSERT_EQ(TrainClassifier(Record::kEngine, file.parent_path(), sample.get(), field, 0, character).result,
                  TrainResult::Added);
        const std::string first = ReadFile(file);
        const Bytes firstBytes(first.begin(), first.end());
        CArchive in(firstBytes);
        Record record = ReadRecord<Record>(in);
        c.doctor(record);
        CArchive out;
        // The doctored record is stored back through the record's own writer, so only the chosen
        // counts differ from a valid file.
        record.Store(out);
        const std::string doctored(out.Bytes().begin(), out.Bytes().end());
        WriteFile(file, doctored);

        const TrainOutcome o = TrainClassifier(Record::kEngine, file.parent_path(), sample.get(), field, 0, character);
        EXPECT_EQ(o.result, TrainResult::Failed) << c.what;
        EXPECT_NE(o.message.find("cannot take another sample"), std::string::npos) << c.what << ": " << o.message;
        // The refused sample leaves the file byte for byte as doctored.
        EXPECT_EQ(ReadFile(file), doctored) << c.what;
    }
}

TEST_F(CharSetFiles, ATrainingFileAtTheTopOfItsCountsTakesNoFurtherSample)
{
    ExpectFullRecordRefused<CSecondaryCharClass>(TrainingFile("Upper0.apc"), kSecondarySample, "Upper", "A");
    ExpectFullRecordRefused<CTertiaryCharClass>(TrainingFile("Comma0.apd"), kTertiarySample, "Comma", ",");
}

TEST_F(CharSetFiles, TrainingNeverLeavesItsFolderNorLosesSamples)
{
    // A field name that is no identifier names no file.
    for (const char* name : {"../../etc/x", "a/b", "Upper 2", "9lives", ""}) {
        const TrainOutcome o = TrainSecondary(kSecondarySample.get(), name, 0, "A");
        EXPECT_EQ(o.result, TrainResult::Refused) << name;
        EXPECT_NE(o.message.find("cannot name a training file"), std::string::npos) << o.message;
    }
    EXPECT_FALSE(fs::exists(Home("etc")));
    EXPECT_FALSE(fs::exists(Home("Training Files/a")));

    // A damaged file is left alone.
    WriteFile(TrainingFile("Lower0.apc"), "\x05Lower\x01");
    const TrainOutcome damaged = TrainSecondary(kSecondarySample.get(), "Lower", 0, "r");
    EXPECT_EQ(damaged.result, TrainResult::Failed);
    EXPECT_NE(damaged.message.find("Lower0.apc cannot be read"), std::string::npos) << damaged.message;
    EXPECT_EQ(ReadFile(TrainingFile("Lower0.apc")), "\x05Lower\x01");

    // A write that fails keeps every earlier sample.
    const GlobalHandle big = fakes::BoxCell(60, 76, {{10, 10, 40, 60}});
    ASSERT_EQ(TrainSecondary(big.get(), "Big", 0, "B").result, TrainResult::Added);
    const std::string before = ReadFile(TrainingFile("Big0.apc"));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const TrainOutcome failed = TrainSecondary(big.get(), "Big", 0, "B");
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(failed.result, TrainResult::Failed);
    EXPECT_NE(failed.message.find("keeps its earlier samples"), std::string::npos) << failed.message;
    EXPECT_EQ(ReadFile(TrainingFile("Big0.apc")), before);
}

TEST_F(CharSetFiles, ProgramCopiesTrainingOneCellAtOnceKeepEverySample)
{
    constexpr int kEach = 50;
    std::vector<pid_t> copies;
    for (int copy = 0; copy < 2; ++copy) {
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            // Each child trains 50 samples into the same Upper0.apc at the same time as the other.
            // The expected 100 samples hold only if one process's read, add and write is not
            // interleaved with the other's. _exit ends the child without atexit handlers or stdio
            // flushing, and its status carries whether every sample was Added.
            bool added = true;
            for (int n = 0; n < kEach; ++n)
                added = TrainSecondary(kSecondarySample.get(), "Upper", 0, "A").result == TrainResult::Added && added;
            ::_exit(added ? 0 : 1);
        }
        copies.push_back(pid);
    }
    for (const pid_t pid : copies) {
        int status = 0;
        // waitpid must return that pid; a child that crashed or exited with 1 fails the test.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a sample was not reported added";
    }
    const std::string text = ReadFile(TrainingFile("Upper0.apc"));
    const Bytes bytes(text.begin(), text.end());
    CArchive ar(bytes);
    EXPECT_EQ(ReadRecord<CSecondaryCharClass>(ar).m_samples, 2 * kEach);
    // The training folder holds the training files alone.
    std::vector<std::string> names;
    // Training leaves no file other than the training file in its folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(TrainingFile("Upper0.apc").parent_path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Upper0.apc"});
}
