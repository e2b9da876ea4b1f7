// The Print Record dialog (File > Print Record...): a form of the form folder
// (one whose database file is missing is listed too; choosing it says so, and
// Print then prints nothing), its records, the columns to load into the
// form's items (those a data item of the form owns; a grouped field is the
// first group's member) and the copies per record (1 to 100). Print loads
// each chosen record into the form, opened anew from its file, and prints it
// through the printer the program gives; the dialog then ends.
#pragma once

#include <functional>
#include <memory>

#include "database/recordprint.h"
#include "records/recordchoicedlg.h"

class wxTextCtrl;

class CCustPrintForms : public records::RecordChoiceDialog {
public:
    enum Id {
        kFormNameId = 5175,
        kCopiesId = 5176,
        kIdentifier1Id = 5177,
        kRecordsId = 5178,
        kIdentifier2Id = 5179,
        kFieldsId = 5180,
        kIdentifier3Id = 5181,
    };
    using PrinterFactory = std::function<std::unique_ptr<formdb::RecordFormPrinter>()>;

    CCustPrintForms(wxWindow* parent, DatabasePasswordPrompt& prompt, PrinterFactory makePrinter);

    // The Print button: false when the copies are refused (the dialog stays);
    // otherwise the chosen records are printed (nothing when none is chosen
    // or no database is open) and the dialog may end.
    bool Print();
    wxTextCtrl* CopiesEdit() const noexcept { return m_copies; }

private:
    std::vector<std::string> FieldChoices(const formdb::CatalogueEntry& form,
                                          const std::vector<std::string>& columns) override;

    PrinterFactory m_makePrinter;
    wxTextCtrl* m_copies = nullptr;
};
