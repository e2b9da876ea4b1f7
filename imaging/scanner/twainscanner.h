// The scanner controller: chooses a source, negotiates a two-colour scan and
// runs the transfer of pages, handing each page to a new page document.
//
// The scanner interface is SANE (through our layer in sanedevice.h), in place
// of a TWAIN source manager:
// - "loading the source manager" starts SANE; a source is chosen by its
//   product name, its vendor and model as SANE reports them ("Source"), else
//   by the host's chooser (never in unattended runs). Its device name is kept
//   beside it ("SourceDevice") to tell two devices of one product apart, as
//   the device name alone may change when a scanner is plugged in again;
// - the capabilities map onto the source's SANE options: mode (Lineart, else
//   Gray with depth 1), depth, threshold, brightness, contrast, resolution,
//   the scan area (tl-x ... br-y), and the feeder as a "source" value naming a
//   document feeder (a duplex feeder is chosen through ScannerOptions). A
//   capability the source lacks is skipped, as a refused one would be;
// - "ScannerOptions" of "Scan Control Prefs" holds name=value pairs separated
//   by ";" that are set on the opened source before every run (over what its
//   dialog set in an earlier run), so any option of a device is reachable;
// - SANE sources have no dialog of their own and send no events: there is no
//   message hook. With ShowScannerUI the host shows the source's options in a
//   dialog of ours, where the user starts the scan or cancels it. Scan New
//   Image enables the source and transfers its pages at once, in the same
//   call, until the source has no more (one page from a flatbed, every page
//   of a feeder). After a run without the dialog the source is closed and
//   the next run opens it with the stored settings; after one its dialog
//   started, the source stays open (held by this program) with what the user
//   set there, for the next run's dialog, until the scanner is closed, the
//   dialog is cancelled or the source fails;
// - every page carries the resolution the source reports for it.
//
// The copies the pages fill are finished as CopyOrder says (copies of one
// form fed fronts first and backs after each get their own pages), each
// with the names of its saved pages in its block of the report. In the
// unattended run a page whose form was not identified is said, by its number
// in the run, and fails the run; the window keeps such a page open.
//
// Messages go through the message service; nothing blocks an unattended run.
// All calls come from one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/copyorder.h"
#include "common/scanreport.h"
#include "imaging/scanner/sanedevice.h"
#include "imaging/scanner/scanhost.h"
#include "platform/globalmem.h"

// Brightness and contrast that go with a threshold of 0..255: (t - 128) x
// 7.8125, truncated toward zero (0 gives -1000, 255 gives 992).
int BrightnessFromThreshold(int threshold) noexcept;

// A capability value of the range fromMin..fromMax (brightness and contrast
// -1000..1000, threshold 0..255) mapped linearly onto a source option's range
// toMin..toMax, and kept within it.
double MapOntoRange(double value, double fromMin, double fromMax, double toMin, double toMax) noexcept;

// The name under which an identified page is saved: imageDirectory, "/", and
// the parts of the form's save name ("[Form Name]", "[Current Date Time]",
// "[None]" or a field name) joined by "_", then ".fim". A field value never
// takes the name out of the folder: separators, control characters and ".."
// become "_". A name already taken gets "_2", "_3", ... before ".fim"; the
// name is taken as UniqueImageFileName takes it.
std::string AutoSaveImageName(const std::string& imageDirectory, const std::string& title,
                              const std::string& parts, const std::string& creationTime,
                              const scan::ScannedForm& form);
// The same with the field values from fieldValue (nothing: the form has no
// such field), for a form that is no scanned form of a run (File > Save All
// Scanned Images).
using FieldValueLookup = std::function<std::optional<std::string>(const std::string& field)>;
std::string AutoSaveImageName(const std::string& imageDirectory, const std::string& title,
                              const std::string& parts, const std::string& creationTime,
                              const FieldValueLookup& fieldValue);
// imageDirectory, "/", the stem (taken as it is) and ".fim"; a name already
// taken gets "_2", "_3", ... before ".fim". The name is taken at once as an
// empty file, so that another run picking one at the same moment gets
// another; the save replaces it, and the caller removes it when the save
// fails. In a folder where no file can be made the name is given untaken.
std::string UniqueImageFileName(const std::string& imageDirectory, const std::string& stem);

// The installed sources a stored selection opens, as indexes in the order
// they are tried: the one whose device name is the stored value (an older
// selection stored a device name), then the stored device while it is of the
// stored product, then the other sources of that product in SANE's order.
std::vector<std::size_t> SourcesToTry(const std::vector<scan::SourceInfo>& sources, const std::string& stored,
                                      const std::string& storedDevice);

class CTwainScanner {
public:
    // The application's identity (kept for the record; SANE asks for none).
    CTwainScanner(std::string product, std::string family, std::string manufacturer, int major, int minor,
                  std::string versionText);
    virtual ~CTwainScanner();
    CTwainScanner(const CTwainScanner&) = delete;
    CTwainScanner& operator=(const CTwainScanner&) = delete;

    // The documents the run hands pages to (not owned). Without a host pages
    // are dropped.
    void SetHost(scan::ScanHost* host) noexcept { m_host = host; }

    // Starts SANE: 0 when started, else non-zero after the failure message.
    int LoadSourceManager();
    // Opens the source of that product name (or device name; see
    // SourcesToTry, with the stored device), else the one the host's chooser
    // picks: 0 when a source was selected (outName its product name), else 1.
    // With no source installed it says so and asks nothing.
    int SelectSource(const std::string& name, std::string& outName);
    // The whole selection: close all, start, select, store Source (the
    // product name) and SourceDevice (a selection the settings cannot keep
    // is said), then threshold, brightness, contrast and resolution from the
    // settings. The selected product name, "" when none.
    std::string SelectScanner(const std::string& name);
    bool OpenSource();
    bool EnableSource();
    bool DisableSource();
    bool CloseSource();
    bool CloseSourceManager();
    void CloseAll();

    bool IsSourceOpen() const noexcept { return m_source != nullptr; }
    bool IsSourceEnabled() const noexcept { return m_sourceEnabled; }
    int GetResolution() const noexcept { return m_xResolution; }
    void SetShowUI(int show) noexcept { m_showUI = show; }
    const std::string& SourceName() const noexcept { return m_sourceName; }
    // The scan area in inches: left, top, right, bottom.
    const float* Frame() const noexcept { return m_frame; }

    // The source's threshold as a range; false when it has none.
    bool GetThresholdRange(int& min, int& max, int& step, int& def, int& current);
    // The resolutions the source offers; null when no source is open.
    std::unique_ptr<std::vector<int>> GetResolutionList();

    // Capabilities; each false when no source is open or the source refuses.
    bool SetPixelType();
    bool SetAutoBrightness();
    bool SetThreshold(int value);
    bool SetBrightness(int value);
    bool SetContrast(int value);
    bool SetBitDepth();
    bool SetTransferFileFormat();
    bool SetUnits();
    bool SetBitDepthReduction();
    bool SetXResolution(int dpi);
    bool SetYResolution(int dpi);
    bool QueryPhysicalWidth();
    bool QueryPhysicalHeight();
    bool QueryPixelFlavor();
    bool QueryFeederEnabled();
    int IsFeederLoaded();
    bool EnableFeeder();
    bool SetImageLayout(float left, float top, float right, float bottom);
    // Sets the pairs of ScannerOptions on the open source; false (after a
    // message naming the option) when one could not be set.
    bool ApplyScannerOptions();

    // The scanning run.
    void ScanNewImage();
    bool TransferImages();
    void HandOverImage(HGLOBAL dib);
    std::string GetBatchPassword() const { return m_batchPassword; }

    // How the last run went: the pages transferred, and why it stopped short
    // or what of it was not kept (the first of them: a record or a page image
    // that could not be saved); "" when it ran to the end of the source's
    // pages and kept everything.
    int LastRunPages() const noexcept { return m_runPages; }
    const std::string& LastRunError() const noexcept { return m_runError; }
    // "Scanning stopped: <why>." after a run that stopped short, "Scanning
    // finished, but <what>." after one that went on to the source's last page
    // and could not keep something; "" otherwise.
    std::string LastRunStopText() const;
    // Whether the user already knows why the last run stopped: its source
    // selection said why no source could be opened, or the user cancelled
    // the chooser; or the run went to its end and what it could not keep was
    // said when it happened. A window adds no stop text then; an unattended
    // run still gives its reason.
    bool LastRunStopShown() const noexcept { return m_runStopShown; }
    // The scan report of the last run ("" when none was written).
    const std::string& LastReportPath() const noexcept { return m_reportPath; }
private:
    // Finishes a copy as common/copyfinish.h says, with AutoSaveToDB and
    // AutoCloseForm read afresh for each copy: saves its record (always in
    // the batch run, else with AutoSaveToDB), writes its block of the report
    // with the names of its saved pages and closes it (always in the batch
    // run, else with AutoCloseForm, but not when its record was to be saved
    // and could not be: it stays open to be saved). A form not in database
    // mode has no record: nothing is saved or reported, and it stays open.
    void FinishFormDocument(scan::ScannedForm* form, const std::vector<std::string>& savedImageNames);

    // The SANE option behind a two-colour, threshold, etc. capability; sets a
    // numeric value mapped from the capability's own range onto the option's.
    bool SetScaled(const char* option, double value, double capabilityMin, double capabilityMax);
    std::string FeederSourceValue() const;
    // Keeps the first thing of the run that could not be kept, already said.
    void KeepRunLoss(const std::string& what);

    scan::ScanHost* m_host = nullptr;
    ScanReport m_report;
    int m_reportFlag = 0;
    std::string m_reportPath;
    std::unique_ptr<scan::Session> m_session;
    std::unique_ptr<scan::Device> m_source;
    bool m_sourceEnabled = false;
    int m_showUI = 0;
    int m_xResolution = 300, m_yResolution = 300;
    float m_frame[4] = {0, 0, 8.5f, 11};
    std::string m_sourceName;   // the product name
    std::string m_sourceDevice; // the SANE device that has it now
    std::string m_batchPassword;
    int m_pixelFlavor = 0;
    std::string m_product, m_family, m_manufacturer, m_versionText;
    int m_major = 1, m_minor = 0;
    // The copies of the run still open, each with its saved page names.
    CopyOrder<scan::ScannedForm*, std::string> m_copies;
    int m_runPages = 0;
    std::string m_runError;
    // m_runError is what the run could not keep, and the run went on.
    bool m_runWentOn = false;
    bool m_runStopShown = false;
    // The last selection told the user why it opened no source.
    bool m_selectionTold = false;
};
