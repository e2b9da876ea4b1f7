/*
 * Carries one image of a filled-in page to a filled form. PreparePage and PrepareScannedPage bring
 * a decoded image to one bit per pixel with a resolution in range, LoadPageImage decodes one frame
 * of a file, and PageRoad::RegisterAndIdentify finds the page's marks and form. HandOver then asks
 * a FormHost for the form, checks its ID, lets OpenForm::PrepareForPage bring the form back to its
 * copy's record, processes the page and marks its values as a new or a continued record. CanJoin
 * and FormToJoin choose the open form a page joins; DirectFormHost applies them for runs without a
 * window and owns the forms it opens.
 */
#include "workflow/pageroad.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "common/strings.h"
#include "icrengine/icr.h"
#include "platform/services/messagebox.h"
#include "processing/leadingnumber.h"

namespace workflow {

// Shown by HandOver when the processor did not identify the page; declared extern so other callers
// can show the same box.
const char kNotRegisteredText[] =
    "Form was not properly registered when opened!\n\n"
    "Tips:\n"
    "1) Only scan forms printed from the application in color.\n"
    "2) Insure all 3 corner registration marks are clearly visible image.\n"
    "   Set the check menu \"Scanner/Show Scanned Image\" to view the image\n"
    "3) Calibrate the application for your printer/scanner. See the Help.\n"
    "4) Use a scanner resolution of 300 DPI for best results.\n"
    "5) Insure your scanner brightness setting is properly adjusted.\n"
    "   If set to dark the registration marks may not be readable.\n";

namespace {

// Used both when the form's ID differs from the page's and when the form could not process the
// page.
void ReportNotAPageOfTheForm(const CFormImageProcessor& page)
{
    ShowMessage("Page " + page.m_page + " is not a page of the form " + page.m_formFile + ".",
                MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// Never returns nothing, so a run without a person never refuses a page for its resolution; the
// notice goes to standard error, off standard output.
std::optional<int> PreselectedResolution::AskResolution(int reportedDpi)
{
    std::fprintf(stderr, "Image resolution %d dpi is outside %d-%d dpi; taking %d dpi.\n", reportedDpi, kMinPageDpi,
                 kMaxPageDpi, kPreselectedDpi);
    return kPreselectedDpi;
}

bool PreparePage(CRasterImage& image, ResolutionQuestion& question)
{
    // Colour count from the palette at four bytes per entry; images above 8 bits count as 0.
    // Example: an 8-bit grey page with 256 entries gives 1024 / 4 = 256 and is thresholded, while
    // a 1-bit page with 2 entries is left as it is.
    const int colours = image.BitsPerPixel() > 8 ? 0 : static_cast<int>(image.PaletteBytes() / 4);
    if (colours == 0 || colours > 2)
        image.ThresholdToMono(GetSettingInt(Setting::ImageConvThreshold));
    // Still runs after thresholding, for any image that is left deeper than 1 bit.
    if (image.BitsPerPixel() > 1)
        image.ReduceBitDepth(1, false, nullptr, 0);
    const int dpi = image.XDpi();
    // Example: a page reporting 72 dpi asks the question; PreselectedResolution answers 300, and
    // both directions become 300. An answer outside 200-600 is refused like no answer, and the
    // message cites the reported dpi.
    if (dpi < kMinPageDpi || dpi > kMaxPageDpi) {
        const std::optional<int> chosen = question.AskResolution(dpi);
        if (!chosen || *chosen < kMinPageDpi || *chosen > kMaxPageDpi) {
            ShowMessage("Invalid image resolution: " + std::to_string(dpi), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        image.SetHorzDpi(*chosen);
        image.SetVertDpi(*chosen);
    } else {
        // Only the X resolution was checked; each direction keeps its own reported value.
        image.SetHorzDpi(image.XDpi());
        image.SetVertDpi(image.YDpi());
    }
    return true;
}

bool PrepareScannedPage(CRasterImage& image)
{
    // Unlike PreparePage, an image above 8 bits (count 0) is not dithered; it goes straight to the
    // bit-depth reduction.
    const int colours = image.BitsPerPixel() > 8 ? 0 : static_cast<int>(image.PaletteBytes() / 4);
    if (colours > 2)
        image.DitherToMono(0);
    if (image.BitsPerPixel() > 1)
        image.ReduceBitDepth(1, false, nullptr, 0);
    return image.BitsPerPixel() == 1;
}

std::unique_ptr<CRasterImage> LoadPageImage(const std::filesystem::path& path, int index)
{
    // An unknown extension returns null with no message; a type of 0 is read as BMP.
    int type = ImageTypeFromExtension(GetFileExtension(TextFromPath(path)));
    if (type == kImageTypeUnknown)
        return nullptr;
    if (type == 0)
        type = RASTER_FORMAT_BMP;
    auto image = std::make_unique<CRasterImage>(type);
    // The frame index is set before loading, so a multi-page file yields the page at index.
    image->SetFrameIndex(index);
    // A load that reports success but leaves an invalid image also fails, with the library's last
    // error as the message.
    if (!image->LoadFromFile(path, type) || !image->IsValid()) {
        ShowMessage(image->LastError(), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return image;
}

bool LoadEngineCharSets()
{
    // The engine loads its sets once per run and does nothing while loaded.
    const std::string folder = DefaultFolder("charSets");
    // Only a return of 1 counts as loaded; any other value shows the folder and the engine's last
    // error.
    if (icrLoadCharSets(PathFromText(folder).c_str()) == 1)
        return true;
    ShowMessage("Unable to load the character sets of " + folder + ": " + icrGetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool HasHadPage(const CFormsDoc& form)
{
    const auto& processed = form.m_pageProcessed;
    return std::any_of(processed.begin(), processed.end(), [](BYTE done) { return done != 0; });
}

bool CanJoin(const CFormsDoc& form, const CFormImageProcessor& page)
{
    if (FileTitleFromPath(form.m_pathName, true) != FileTitleFromPath(page.m_formFile, true))
        return false;
    if (form.m_pageCount <= 1)
        return false;
    // A window that has had no page of a copy yet shows a record of its
    // database: changes to it not saved yet would be replaced by the page,
    // and a later page there would be parted from the front that began its
    // copy elsewhere. Such a window takes only a front page, and only clean.
    const auto& processed = form.m_pageProcessed;
    // Example: a three-page form with flags {1,0,0} takes page 2 (processed[1] is 0), but not page
    // 1 again. A form with flags {0,0,0} takes only page 1, and only while m_recordChanged is
    // false. Numbers below 1 or past the flags never join.
    const int n = processing::LeadingInt(page.m_page);
    if ((form.m_recordChanged || n != 1) && !HasHadPage(form))
        return false;
    return n >= 1 && static_cast<std::size_t>(n) <= processed.size() && processed[static_cast<std::size_t>(n - 1)] == 0;
}

std::optional<std::size_t> FormToJoin(const std::vector<const CFormsDoc*>& forms, const CFormImageProcessor& page)
{
    // The first form without pages is only remembered: a form already holding a copy wins even if
    // it comes later. Example: for page 1 with [A with no pages, B holding page 2], B (index 1) is
    // returned.
    std::optional<std::size_t> pageless;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        if (!CanJoin(*forms[i], page))
            continue;
        if (HasHadPage(*forms[i]))
            return i;
        if (!pageless)
            pageless = i;
    }
    return pageless;
}

PageRoad::PageRoad(const processing::Recognisers* recognisers, processing::DictionarySource* dictionaries)
    : m_recognisers(recognisers), m_dictionaries(dictionaries), m_identification(recognisers)
{
}

bool PageRoad::RegisterAndIdentify(CFormImageProcessor& processor, const CRasterImage& image)
{
    LoadEngineCharSets();
    // The processor keeps a pointer to this road's member, so it must not identify pages after the
    // PageRoad is gone.
    processor.SetIdentification(&m_identification);
    processor.FindRegistrationMarks(&image);
    return processor.m_identified != FALSE;
}

OpenForm* PageRoad::HandOver(CFormImageProcessor& processor, FormHost& host)
{
    // An unidentified page is refused before the host is asked, so no form is opened or linked and
    // Refused is not called.
    if (!processor.m_identified) {
        ShowMessage(kNotRegisteredText, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    OpenForm* form = nullptr;
    // The try also covers FormFor; an exception there leaves form null, so the host gets no
    // Refused call.
    try {
        form = host.FormFor(processor);
        if (!form)
            return nullptr;
        // The form's file may have been replaced since the page was
        // identified (by another copy of the program, a file manager), and a
        // copy the page joins was read from its file before: a page goes only
        // into a form of the ID it was identified by.
        if (form->Doc().GetFormIDNumber() != processor.m_formId) {
            ReportNotAPageOfTheForm(processor);
            host.Refused(*form, processor);
            return nullptr;
        }
        // False only when saving the changes of the record shown failed; the form keeps those
        // changes.
        if (!form->PrepareForPage()) {
            host.Refused(*form, processor);
            return nullptr;
        }
        CFormProcessing& processing = form->Processing();
        // Set on every hand-over, so a form the host has just opened reads with this road's
        // recognisers and dictionaries.
        processing.SetRecognisers(m_recognisers);
        processing.SetDictionaries(m_dictionaries);
        if (!processing.ProcessScannedImage(processor)) {
            ReportNotAPageOfTheForm(processor);
            host.Refused(*form, processor);
            return nullptr;
        }
        CFormsDoc& doc = form->Doc();
        // A further page of a copy saved page by page goes into its record;
        // any other page's values are a scanned copy, every group written on
        // it a row.
        if (form->Database().IsOpen() && doc.m_databaseMode && !form->ContinueStoredCopy()) {
            doc.m_recordNumber = 0;
            doc.m_newRecord = TRUE;
            doc.m_recordChanged = TRUE;
            // Tells the next PrepareForPage that the items hold an unsaved copy.
            doc.m_fromScannedPage = TRUE;
        }
        doc.ShowRecordNumber(doc.m_recordNumber);
        host.Processed(*form, processor);
        return form;
    } catch (const std::exception& e) {
        ShowMessage(std::string("The page could not be processed: ") + e.what(), MB_OK | MB_ICONEXCLAMATION);
    } catch (...) {
        ShowMessage("The page could not be processed.", MB_OK | MB_ICONEXCLAMATION);
    }
    // The page stays unprocessed: its form may take it again.
    if (form) {
        // Clears the page's flag so that CanJoin lets this form take the page again. Example: page
        // "2" clears processed[1]; a number out of range leaves the flags alone.
        const int n = processing::LeadingInt(processor.m_page);
        auto& processed = form->Doc().m_pageProcessed;
        if (n >= 1 && static_cast<std::size_t>(n) <= processed.size())
            processed[static_cast<std::size_t>(n - 1)] = 0;
        host.Refused(*form, processor);
    }
    return nullptr;
}

} // namespace workflow

namespace workflow {

OpenForm* DirectFormHost::FormFor(CFormImageProcessor& page)
{
    std::vector<const CFormsDoc*> docs;
    // Kept in opening order, the order FormToJoin relies on.
    for (const auto& form : m_forms)
        docs.push_back(&form->Doc());
    if (const std::optional<std::size_t> joined = FormToJoin(docs, page))
        return m_forms[*joined].get();
    // No open form can take the page, so a new one is read from the page's form file. A load
    // exception is reported and the new form is discarded.
    auto form = std::make_unique<OpenForm>();
    try {
        form->Load(page.m_formFile);
    } catch (const std::exception& e) {
        ShowMessage("Can't open document: " + page.m_formFile + "\n" + e.what(), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    form->Doc().m_fromScannedPage = TRUE;
    // A failed database open returns null and discards the form without a message here.
    if (m_withDatabase) {
        form->Doc().m_databaseMode = TRUE;
        form->Database().SetBatchPassword(m_batchPassword);
        if (!form->Database().OpenDatabase(TRUE))
            return nullptr;
    }
    m_forms.push_back(std::move(form));
    return m_forms.back().get();
}

void DirectFormHost::CloseFinished()
{
    // all_of is true for an empty flag vector, so a form with no pages at all is dropped too.
    // Dropping destroys the OpenForm, whose destructor closes its database.
    std::erase_if(m_forms, [](const std::unique_ptr<OpenForm>& form) {
        const auto& processed = form->Doc().m_pageProcessed;
        return std::all_of(processed.begin(), processed.end(), [](BYTE done) { return done != 0; });
    });
}

void DirectFormHost::Close(const OpenForm& form)
{
    // Matches by address: a form the host does not hold leaves the list unchanged, and the
    // reference is dangling after a match.
    std::erase_if(m_forms, [&form](const std::unique_ptr<OpenForm>& open) { return open.get() == &form; });
}

} // namespace workflow
