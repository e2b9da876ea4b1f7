// What a scanning run needs of the documents above it. The scanner controller
// lies below the page-image document, the form document's processing and
// database parts and the document templates, so it reaches them through these
// interfaces; the application implements them (with windows in the program,
// without in an unattended run) and installs them in the controller.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/globalmem.h"

class CHtmlWriter;

namespace scan {

class Device;
struct SourceInfo;

// The form document a scanned page was handed to: one filled copy of its form.
class ScannedForm {
public:
    virtual ~ScannedForm() = default;
    // Whether it keeps its records in its database.
    virtual bool InDatabaseMode() const = 0;
    // The path of the form file it is a copy of.
    virtual std::string FormPath() const = 0;
    virtual int PageCount() const = 0;
    // Whether every page of the form has been read into this copy.
    virtual bool EveryPageRead() const = 0;
    // The ';'-joined parts of the auto-save image name.
    virtual std::string SaveNameParts() const = 0;
    // The recognised value of the field of that display name, if it has one.
    virtual std::optional<std::string> FieldValueText(const std::string& field) const = 0;
    // Adds or updates the form's record in its database; false when it could
    // not. A stored copy takes no further page, in this run or a later one.
    virtual bool SaveRecord() = 0;
    // The form's block of the scan report.
    virtual void WriteRecordHtml(CHtmlWriter& writer, const std::vector<std::string>& imagePaths, bool saved) = 0;
    // Closes the form document as it stands, without a question (and the
    // page documents linked to it); what was not saved is dropped.
    virtual void Close() = 0;
};

// A new page-image document that holds one transferred page. This is a
// handle: the document belongs to the host, and dropping the handle leaves a
// document of the window as it is (a run without a window lets its page go).
class ScannedPage {
public:
    virtual ~ScannedPage() = default;
    // Whether registration and identification found its form.
    virtual bool Identified() const = 0;
    // The matched form's file path.
    virtual std::string FormPath() const = 0;
    // When the document was made, as "%d%m%Y%H%M%S".
    virtual std::string CreationTime() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetPathName(const std::string& path) = 0;
    // Hands the page to its form document (opened when needed), which
    // processes it; the form document, or null when that failed.
    virtual ScannedForm* NotifyFormIdentified() = 0;
    // Saves the page as a .fim file; false when it was not written.
    virtual bool SaveAs(const std::string& path) = 0;
    // Closes the page document.
    virtual void Close() = 0;
};

class ScanHost {
public:
    virtual ~ScanHost() = default;
    // A new page document of the "XFormImage" type holding the page (the DIB
    // stays the caller's), registered and identified; visible when asked. Null
    // when there is no such document type or the document cannot be made
    // (the host says why).
    virtual std::unique_ptr<ScannedPage> NewPageDocument(HGLOBAL dib, bool visible) = 0;
    // Whether any form of the form folder has a database password.
    virtual bool AnyFormHasDatabasePassword() = 0;
    // Asks for the batch database password; nullopt when not confirmed.
    virtual std::optional<std::string> AskBatchPassword() = 0;
    // Shows the calibration help when it is not switched off.
    virtual void ShowCalibrationHelp() {}
    // The source's own dialog, which SANE sources do not have: shows the
    // opened source's options, sets what the user changes and starts the
    // scan (true) or cancels it (false). Shown only when ShowScannerUI asks
    // for it, never in unattended runs.
    virtual bool ShowSourceDialog(Device& /*source*/) { return true; }
    // Lets the user pick a source among those installed (never none), shown
    // by their product names with their device names (two devices of one
    // product differ only there), starting at the one in use when there is
    // one: the chosen device name, nullopt on cancel. Unattended runs never ask.
    virtual std::optional<std::string> ChooseSource(const std::vector<SourceInfo>& sources,
                                                    std::optional<std::size_t> inUse) = 0;
    // Whether this is the unattended -batchscan run.
    virtual bool IsBatchScan() const = 0;
};

} // namespace scan
