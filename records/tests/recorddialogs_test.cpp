/*
 * Drives the record dialogs against a real form folder and database. The RecordDialogs fixture
 * saves one form, creates its password-protected database with three records and answers password
 * prompts through ScriptedPrompt; m_messages holds the texts of the messages shown, which the
 * tests compare. The tests cover Export Data, Import Data, Print Record, Find Record and the
 * password dialog, setting controls directly and calling the handlers, or pressing buttons and
 * scripting modal file dialogs with ModalDriver.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <sstream>

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "common/programfolder.h"
#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "platform/db/recordset.h"
#include "records/dbpassworddlg.h"
#include "records/exportdatadlg.h"
#include "records/findrecorddlg.h"
#include "records/importdatadlg.h"
#include "records/printrecorddlg.h"
#include "testsupport/guienv.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testfolder.h"

namespace {

// Returns the scripted answer and counts the calls; an answer left unset acts as a cancelled
// prompt.
class ScriptedPrompt : public DatabasePasswordPrompt {
public:
    std::optional<std::string> AskPassword(bool) override
    {
        ++asked;
        return answer;
    }
    std::optional<std::string> answer;
    int asked = 0;
};

// The form "People.v2" (its title holds a dot) with the database "People",
// password "pw", and records 1, 2 and 10.
class RecordDialogs : public ProgramFolderTest {
protected:
    RecordDialogs()
    {
        std::setlocale(LC_TIME, "C");
        CFormsDoc doc;
        doc.PrepareBlankForm();
        doc.m_databaseName = "People";
        doc.m_password = "pw";
        TextBoxAttributes t = TextBoxAttributes::NewField();
        t.m_fieldName = "Name";
        t.m_fieldFormat = FF_TEXT;
        t.m_x = 1;
        t.m_y = 2;
        doc.AddTextBox(t, 1);
        std::filesystem::create_directories(PathFromText(FormFolder()));
        // The file name without its extension is the title "People.v2" the form lists show.
        doc.SaveFile(JoinPath(FormFolder(), "People.v2.crf"));
        CFormDatabase fdb(doc);
        EXPECT_TRUE(fdb.CreateUserDatabase());
        m_db = *fdb.DatabasePath();
        db::Database d;
        d.Open(m_db, "pw");
        auto rs = d.OpenRecordset("FormDataTable");
        // Records 1, 2 and 10 sort as text into "1", "10", "2", unlike numbers.
        for (LONG n : {1, 2, 10}) {
            rs->AddNew();
            rs->SetFieldValue("RecordNumber", n);
            rs->SetFieldValue("Name", "Name" + std::to_string(n));
            rs->Update();
        }
        // Messages from the setup are cleared so every test starts with none.
        m_messages.Clear();
        prompt.answer = "pw";
    }
    std::vector<std::string> Names() const
    {
        db::Database d;
        d.Open(m_db, "pw");
        // Reads the rows ordered by RecordNumber as "number=name".
        auto rs = d.OpenRecordset("FormDataTable", "RecordNumber");
        std::vector<std::string> names;
        for (; !rs->IsEOF(); rs->MoveNext())
            names.push_back(std::to_string(std::get<LONG>(rs->GetFieldValue("RecordNumber"))) + "=" +
                            std::get<std::string>(rs->GetFieldValue("Name")));
        return names;
    }

    ScriptedPrompt prompt;
    std::filesystem::path m_db;
};

std::vector<std::string> Strings(const wxItemContainerImmutable& list)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetString(i).utf8_string());
    return out;
}

TEST_F(RecordDialogs, ExportWritesTheChosenRecordsAndFieldsOfTheChosenForm)
{
    CExportData dlg(nullptr, prompt);
    EXPECT_EQ(Strings(*dlg.FormList()), std::vector<std::string>{"People.v2"});
    ASSERT_TRUE(dlg.HasOpenDatabase());
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(Strings(*dlg.RecordList()), (std::vector<std::string>{"1", "10", "2"})); // sorted as text
    EXPECT_EQ(Strings(*dlg.FieldList()), std::vector<std::string>{"Name"});

    // Nothing chosen: each refusal keeps the dialog.
    EXPECT_FALSE(dlg.Export());
    // This chooses the entry "2" and no field, so the second Export refuses for want of fields.
    dlg.RecordList()->SetSelection(2);
    EXPECT_FALSE(dlg.Export());
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Please select one or more records for exporting.",
                                                              "Please select one or more fields for exporting."}));

    // On an extended list SetSelection adds to the selection without firing an event, so records 1
    // and 2 are chosen here.
    dlg.RecordList()->SetSelection(0);
    dlg.FieldList()->SetSelection(0);
    // The tab radio makes the file tab-delimited, as the expected text shows.
    dynamic_cast<wxRadioButton*>(dlg.FindWindow(CExportData::kTabId))->SetValue(true);
    const auto out = m_tmp / "out.txt";
    dlg.FileNameEdit()->ChangeValue(out.string());
    ASSERT_TRUE(dlg.Export());
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A DatabaseName line, then each record's fields, each block ended by a blank line, all with
    // CRLF.
    EXPECT_EQ(text.str(), "DatabaseName\tPeople\r\n\r\nRecordNumber\t1\r\nName\tName1\r\n\r\n"
                          "RecordNumber\t2\r\nName\tName2\r\n\r\n");

    // Cancelled password: no database, and Export says so.
    ScriptedPrompt cancel;
    // Left unanswered, this prompt cancels, so the dialog opens no database.
    CExportData none(nullptr, cancel);
    EXPECT_FALSE(none.HasOpenDatabase());
    EXPECT_FALSE(none.Export());
    EXPECT_EQ(m_messages.Texts().back(), "Either there is no database with the database is not open.");
}

TEST_F(RecordDialogs, ExportBrowseGivesANameTypedWithoutExtensionTheTextExtension)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"expnoext", "expnoext.txt"},
        {"exp.csv", "exp.csv"}, // an extension of its own stays
    };
    for (const auto& c : cases) {
        CExportData dlg(nullptr, prompt);
        // The driver's step fills in the file dialog that Browse shows; AllStepsTaken proves that
        // dialog appeared.
        ordavo::testsupport::ModalDriver driver;
        driver.Then([&](wxDialog& dialog) {
            return ordavo::testsupport::ChooseFile(dialog, (m_tmp / c.typed).string());
        });
        ordavo::testsupport::Press(dlg, CExportData::kBrowseId);
        EXPECT_TRUE(driver.AllStepsTaken()) << c.typed;
        EXPECT_EQ(dlg.FileNameEdit()->GetValue().utf8_string(), (m_tmp / c.shown).string()) << c.typed;
    }
}

TEST_F(RecordDialogs, ImportReadsTheFilesDatabaseAndDelimiterAndAppendsItsRecords)
{
    const auto file = m_tmp / "in.txt";
    // Tab-delimited and with the database name in capitals, so the case-blind match and the tab
    // radio are both tested.
    std::ofstream(file) << "DatabaseName\tPEOPLE\r\n\r\nRecordNumber\t3\r\nName\tAnn, Bee\r\n\r\n";
    CImportData dlg(nullptr, prompt);
    EXPECT_FALSE(dlg.DatabaseList()->IsEnabled());
    EXPECT_EQ(dlg.DatabaseList()->GetStringSelection(), CImportData::kNoDatabase);
    // SetValue fires the text event, so the header is read at once.
    dlg.FileNameEdit()->SetValue(file.string());
    EXPECT_EQ(dlg.DatabaseList()->GetStringSelection(), "People");
    EXPECT_EQ(dlg.DelimiterChoice(), 1);
    ASSERT_TRUE(dlg.Import()) << testing::PrintToString(m_messages.Texts());
    // The imported record 3 is stored as 11, after the highest number, 10.
    EXPECT_EQ(Names(), (std::vector<std::string>{"1=Name1", "2=Name2", "10=Name10", "11=Ann, Bee"}));

    // A file naming no known database leaves the choice to the user.
    std::ofstream(m_tmp / "other.txt") << "DatabaseName,Elsewhere\r\nRecordNumber,1\r\nName,X\r\n";
    CImportData other(nullptr, prompt);
    other.FileNameEdit()->SetValue((m_tmp / "other.txt").string());
    EXPECT_TRUE(other.DatabaseList()->IsEnabled());
    EXPECT_FALSE(other.Import());
    EXPECT_EQ(m_messages.Texts().back(), "Please enter a valid database name to import to.");

    // A wrong password imports nothing.
    prompt.answer = "nope";
    other.DatabaseList()->SetStringSelection("People");
    EXPECT_FALSE(other.Import());
    EXPECT_EQ(m_messages.Texts().back(), "Invalid database password was entered!");
    EXPECT_EQ(Names().size(), 4u);

    // A file without any record says so, and the dialog stays.
    std::ofstream(m_tmp / "none.txt") << "DatabaseName,People\r\nRecordNumber;1\r\nName;X\r\n";
    prompt.answer = "pw";
    CImportData empty(nullptr, prompt);
    empty.FileNameEdit()->SetValue((m_tmp / "none.txt").string());
    EXPECT_FALSE(empty.Import());
    EXPECT_EQ(m_messages.Texts().back(), "The input file " + (m_tmp / "none.txt").string() + " holds no records.");
    EXPECT_EQ(Names().size(), 4u);
}

// A file name the code page cannot spell names the file each dialog uses,
// not one whose name differs where the code page has no letter.
TEST_F(RecordDialogs, ExportAndImportUseTheFileNamedOutsideTheCodePage)
{
    // A name with letters outside the code page; the decoy spells it with '?' in place of two of
    // them.
    const auto named = m_tmp / "\xC5\x81\xC3\xB3" "d\xC5\xBA.txt";
    const auto decoy = m_tmp / "?\xC3\xB3" "d?.txt";
    const std::string decoyText = "DatabaseName,Elsewhere\r\nRecordNumber,1\r\nName,Decoy\r\n";
    std::ofstream(decoy, std::ios::binary) << decoyText;

    CExportData out(nullptr, prompt);
    out.RecordList()->SetSelection(0);
    out.FieldList()->SetSelection(0);
    out.FileNameEdit()->ChangeValue(wxString::FromUTF8(named.string()));
    ASSERT_TRUE(out.Export()) << testing::PrintToString(m_messages.Texts());
    std::ifstream decoyFile(decoy, std::ios::binary);
    std::stringstream decoyNow;
    decoyNow << decoyFile.rdbuf();
    // The decoy keeps its text, so Export wrote to the named file.
    EXPECT_EQ(decoyNow.str(), decoyText);

    CImportData in(nullptr, prompt);
    in.FileNameEdit()->SetValue(wxString::FromUTF8(named.string()));
    EXPECT_EQ(in.DatabaseList()->GetStringSelection(), "People"); // the named file's header
    ASSERT_TRUE(in.Import()) << testing::PrintToString(m_messages.Texts());
    // The record exported above comes back as record 11.
    EXPECT_EQ(Names(), (std::vector<std::string>{"1=Name1", "2=Name2", "10=Name10", "11=Name1"}));
}

// Keeps what each printed copy showed in the field Name.
class RecordingPrinter : public formdb::RecordFormPrinter {
public:
    explicit RecordingPrinter(std::vector<std::string>& printed) : m_printed(printed) {}
    CFormsDoc* OpenForm(const std::string& path) override
    {
        // Each OpenForm reloads the one document this printer owns and returns it; the pointer
        // lives as long as the printer.
        m_doc.LoadFile(path);
        return &m_doc;
    }
    bool PrintForm(CFormsDoc& doc) override
    {
        auto* name = dynamic_cast<CTextBox*>(doc.FindItem("Name"));
        // A hidden Name field is recorded as "<not shown>".
        m_printed.push_back(name && name->m_showValue ? name->m_textValue : "<not shown>");
        return true;
    }

private:
    std::vector<std::string>& m_printed;
    CFormsDoc m_doc;
};

TEST_F(RecordDialogs, PrintRecordLoadsEachChosenRecordIntoTheFormAndPrintsItsCopies)
{
    std::vector<std::string> printed;
    CCustPrintForms dlg(nullptr, prompt, [&] { return std::make_unique<RecordingPrinter>(printed); });
    EXPECT_EQ(Strings(*dlg.FormList()), std::vector<std::string>{"People.v2"});
    EXPECT_EQ(Strings(*dlg.FieldList()), std::vector<std::string>{"Name"});
    EXPECT_EQ(Strings(*dlg.RecordList()), (std::vector<std::string>{"1", "10", "2"}));

    // Out of range twice, then not a number, which gives the order of the three messages.
    for (const char* bad : {"0", "101", "two"}) {
        dlg.CopiesEdit()->ChangeValue(bad);
        EXPECT_FALSE(dlg.Print()) << bad;
    }
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Please enter an integer between 1 and 100.",
                                                              "Please enter an integer between 1 and 100.",
                                                              "Please enter an integer."}));
    EXPECT_TRUE(printed.empty());

    dlg.CopiesEdit()->ChangeValue("2");
    dlg.RecordList()->SetSelection(0);
    // Records 1 and 10 are both chosen; two copies each make four prints.
    dlg.RecordList()->SetSelection(1);
    // No field chosen: the form prints as its file holds it.
    ASSERT_TRUE(dlg.Print());
    EXPECT_EQ(printed, (std::vector<std::string>(4, "<not shown>")));
    printed.clear();
    dlg.FieldList()->SetSelection(0);
    ASSERT_TRUE(dlg.Print());
    // The copies of one record print together before the next record's.
    EXPECT_EQ(printed, (std::vector<std::string>{"Name1", "Name1", "Name10", "Name10"}));
}

// Print Record lists every form of the form folder and says so when the
// chosen one has no database file (Print then prints nothing); Export Data
// lists only the forms whose database file is there.
TEST_F(RecordDialogs, PrintRecordListsAFormWithoutItsDatabaseAndExportDataDoesNot)
{
    CFormsDoc doc;
    doc.PrepareBlankForm();
    doc.m_databaseName = "Missing";
    // A form whose database file does not exist.
    doc.SaveFile(JoinPath(FormFolder(), "Without Database.crf"));
    m_messages.Clear();

    std::vector<std::string> printed;
    CCustPrintForms print(nullptr, prompt, [&] { return std::make_unique<RecordingPrinter>(printed); });
    EXPECT_EQ(Strings(*print.FormList()), (std::vector<std::string>{"People.v2", "Without Database"}));
    print.RecordList()->SetSelection(0);
    print.FormList()->SetSelection(1);
    // SetSelection fires no event, so the handler is called directly.
    print.OnSelchangeFormName();
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"No database exists for the form!"});
    EXPECT_TRUE(Strings(*print.FieldList()).empty());
    // The record list still shows People's records, but with no database open Print prints none.
    EXPECT_EQ(Strings(*print.RecordList()), (std::vector<std::string>{"1", "10", "2"}));
    EXPECT_TRUE(print.Print());
    EXPECT_TRUE(printed.empty());

    CExportData exportData(nullptr, prompt);
    // Export Data leaves the form without a database out of its list.
    EXPECT_EQ(Strings(*exportData.FormList()), std::vector<std::string>{"People.v2"});
}

TEST_F(RecordDialogs, FindRecordBuildsTheConditionAndStepsThroughTheMatches)
{
    CFormsDoc doc;
    doc.LoadFile(JoinPath(FormFolder(), "People.v2.crf"));
    doc.m_databaseMode = TRUE;
    CFormDatabase fdb(doc);
    fdb.SetPasswordPrompt(&prompt);
    ASSERT_TRUE(fdb.OpenDatabase(FALSE));
    CFindRecordDlg dlg(fdb, nullptr);
    // "None" heads each field list; the first list starts on RecordNumber and the second on
    // "None".
    EXPECT_EQ(Strings(*dlg.FieldList(1)), (std::vector<std::string>{"None", "RecordNumber", "Name"}));
    EXPECT_EQ(dlg.FieldList(1)->GetSelection(), 1);
    EXPECT_EQ(dlg.FieldList(2)->GetSelection(), 0);

    dlg.ValueEdit(1)->ChangeValue("10");
    // A number is written bare, and text in quotes, as the OR filter below shows.
    EXPECT_EQ(dlg.Filter(), "[RecordNumber] = 10");
    dlg.FindRecord(db::FindFirst);
    EXPECT_EQ(doc.m_recordNumber, 10);
    EXPECT_EQ(dynamic_cast<CTextBox*>(doc.FindItem("Name"))->m_textValue, "Name10");

    dlg.FieldList(2)->SetSelection(2);
    dlg.ValueEdit(2)->ChangeValue("Name2");
    dlg.SetOrJoin(true);
    EXPECT_EQ(dlg.Filter(), "[RecordNumber] = 10 OR [Name] = 'Name2'");
    dlg.FindRecord(db::FindFirst);
    EXPECT_EQ(doc.m_recordNumber, 2);
    dlg.FindRecord(db::FindLast);
    EXPECT_EQ(doc.m_recordNumber, 10);
    // FindNext past the last match leaves the current record.
    dlg.FindRecord(db::FindNext); // nothing after the last match: it stays
    EXPECT_EQ(doc.m_recordNumber, 10);

    // No usable field: nothing is searched.
    dlg.FieldList(1)->SetSelection(0);
    dlg.FieldList(2)->SetSelection(0);
    EXPECT_EQ(dlg.Filter(), "");
    dlg.FindRecord(db::FindFirst);
    EXPECT_EQ(doc.m_recordNumber, 10);
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());

    // A number typed with a condition after it is no number: the search is
    // refused and the record stays.
    dlg.FieldList(1)->SetSelection(1);
    dlg.ValueEdit(1)->ChangeValue("7 OR [Name] = 'Name2'");
    dlg.FindRecord(db::FindLast);
    EXPECT_EQ(doc.m_recordNumber, 10);
    ASSERT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
    // rfind at position 0 checks that the message starts with this text.
    EXPECT_EQ(m_messages.Texts()[0].rfind("Unable to search the records.", 0), 0u) << m_messages.Texts()[0];
}

// Only a password the program keeps letter for letter can be right: any other
// would reach the database with '?' in place of its letters.
TEST_F(RecordDialogs, ThePasswordDialogRefusesLettersThatHaveNoWesternEuropeanCode)
{
    struct Case {
        const char* typedUtf8;
        const char* password; // cp1252, empty when refused
    };
    const Case cases[] = {
        {"\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c", ""}, // Cyrillic
        {"\xce\xba\xce\xbb\xce\xb5\xce\xb9\xce\xb4\xce\xaf", ""}, // Greek
        {"\xe2\x82\xac", "\x80"},                                 // the euro sign
        {"\xc3\xa4'\"", "\xe4'\""},
    };
    for (const Case& c : cases) {
        m_messages.Clear();
        CDbPasswordDlg dlg(false, nullptr);
        dynamic_cast<wxTextCtrl*>(dlg.FindWindow(CDbPasswordDlg::kPasswordEditId))
            ->ChangeValue(wxString::FromUTF8(c.typedUtf8));
        // A return code of 0 tells a refused password from an accepted one.
        dlg.SetReturnCode(0);
        ordavo::testsupport::Press(dlg, wxID_OK);
        // An empty expected password marks a case the dialog must refuse.
        if (!*c.password) {
            EXPECT_NE(dlg.GetReturnCode(), wxID_OK) << c.typedUtf8;
            EXPECT_EQ(m_messages.Texts(),
                      std::vector<std::string>{
                          "The password can hold only the letters and signs of Western European languages."})
                << c.typedUtf8;
            continue;
        }
        EXPECT_EQ(dlg.GetReturnCode(), wxID_OK) << c.typedUtf8;
        EXPECT_TRUE(m_messages.Texts().empty()) << c.typedUtf8;
        ASSERT_EQ(dlg.Password(), c.password);
        const auto file = m_tmp / "keyed.mdb";
        // The file is removed so Create makes a fresh database keyed with this case's password.
        std::filesystem::remove(file);
        db::Database().Create(file, c.password);
        db::Database d;
        // Opening with the dialog's password proves the database takes it byte for byte.
        EXPECT_NO_THROW(d.Open(file, dlg.Password())) << c.typedUtf8;
    }
}

} // namespace
