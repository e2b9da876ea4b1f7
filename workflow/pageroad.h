// The road of one filled-in page, the same for the program's window, its
// unattended runs and the tools:
//
//   image in     a page of an image file: thresholded to two colours
//                (ImageConvThreshold), reduced to 1 bit, its resolution asked
//                when it lies outside 200-600 dpi; a scanned page: dithered
//                when it has a colour table of more than two entries, reduced
//                to 1 bit, keeping the resolution of its transfer;
//   register     the three corner marks give origin, skew and scale;
//   identify     the forms of the form folder are tried for the page's
//                form-ID box;
//   hand-over    the page's form is found or opened (FormHost says how);
//   process      the form's items get their values from the page.
//
// Every page of a multi-page file takes the same steps. Saving the record is
// left to the caller. Messages go through the message service; nothing here
// needs a window.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/library/rasterimage.h"
#include "imaging/page/formimageprocessor.h"
#include "processing/dictionary.h"
#include "processing/formidentification.h"
#include "processing/recognisers.h"
#include "workflow/openform.h"

namespace workflow {

// Asks for the resolution of a page that reports one outside 200-600 dpi:
// the chosen dpi, or nothing to refuse the page.
class ResolutionQuestion {
public:
    virtual ~ResolutionQuestion() = default;
    virtual std::optional<int> AskResolution(int reportedDpi) = 0;
};

// The answer of a run without a person: 300 dpi, said on standard error.
class PreselectedResolution final : public ResolutionQuestion {
public:
    std::optional<int> AskResolution(int reportedDpi) override;
};

inline constexpr int kMinPageDpi = 200;
inline constexpr int kMaxPageDpi = 600;
inline constexpr int kPreselectedDpi = 300;

// Makes a decoded page a two-colour page of a known resolution: thresholded
// when it is not two-colour, reduced to 1 bit, its resolution asked when it
// lies outside 200-600 dpi (and set in both directions). False, after the
// message "Invalid image resolution: %d", when the question is refused.
bool PreparePage(CRasterImage& image, ResolutionQuestion& question);

// Makes a scanned page two-colour, the same in the window and in a run
// without one: a page whose colour table has more than two entries (grey) is
// dithered by error diffusion, and one still above 1 bit (colour) is reduced
// to the nearer of black and white. No resolution question: the page keeps
// the resolution of its transfer. False when it could not be made 1-bit.
bool PrepareScannedPage(CRasterImage& image);

// Reads page index (from 0) of an image file, as the program opens it: the
// format from the file's extension (.fim is BMP). Null, after the image
// library's message, when the file cannot be read; null without a message
// for an extension that is no image type.
std::unique_ptr<CRasterImage> LoadPageImage(const std::filesystem::path& path, int index);

// Loads the hand-print engine's character sets from the program folder's
// charSets folder; the engine loads them once per run, so later calls cost
// nothing. False, after a message, when they cannot be loaded.
bool LoadEngineCharSets();

// Finds or opens the form of an identified page and links the page to it.
class FormHost {
public:
    virtual ~FormHost() = default;
    // The open form the page is to fill (not owned), or null after the host
    // has said why.
    virtual OpenForm* FormFor(CFormImageProcessor& page) = 0;
    // Called after the form was filled from the page (views refresh here).
    virtual void Processed(OpenForm&, CFormImageProcessor&) {}
    // Called when the form FormFor gave could not take the page: the host
    // undoes the link FormFor made, so that the page has no form.
    virtual void Refused(OpenForm&, CFormImageProcessor&) {}
};

// Whether a page of a copy has been processed in the open form (a window
// holding a copy, not a database window).
bool HasHadPage(const CFormsDoc& form);

// Whether an open form can take the page as a further page of the same
// filled-in copy: the same form file, a form of several pages, and this
// page not yet processed in it. A form that has had no page yet (a database
// window) takes only a page 1, and only while its record holds no changes
// not saved.
bool CanJoin(const CFormsDoc& form, const CFormImageProcessor& page);

// Of the open forms, in the order they were opened, the one the page joins:
// the first holding a copy that CanJoin lets take it, else the first form that
// has had no page and may take it; none when no form can.
std::optional<std::size_t> FormToJoin(const std::vector<const CFormsDoc*>& forms, const CFormImageProcessor& page);

// The host of runs without a window: forms are read straight from their
// files (a page joins the open copy of its form by the rule of CanJoin), with
// their databases opened when asked for.
class DirectFormHost final : public FormHost {
public:
    // batchPassword: the password given for the whole run, checked against
    // each form's own (empty: none given).
    explicit DirectFormHost(bool withDatabase, std::string batchPassword = {})
        : m_withDatabase(withDatabase), m_batchPassword(std::move(batchPassword))
    {
    }

    OpenForm* FormFor(CFormImageProcessor& page) override;
    // Drops the forms whose every page has been processed.
    void CloseFinished();
    // Drops that form (a filled copy that is finished, whatever pages it got).
    void Close(const OpenForm& form);

private:
    bool m_withDatabase;
    std::string m_batchPassword;
    std::vector<std::unique_ptr<OpenForm>> m_forms;
};

// The road's steps with what they share: the identification and the
// recognisers and dictionaries the forms are read with.
class PageRoad {
public:
    // recognisers and dictionaries are not owned; null for the hand-print
    // engine alone and no dictionaries.
    explicit PageRoad(const processing::Recognisers* recognisers = nullptr,
                      processing::DictionarySource* dictionaries = nullptr);

    FormIdentification& Identification() noexcept { return m_identification; }

    // Registers the page and identifies its form; the processor keeps what
    // was found and cuts fields from image from then on. The engine's
    // character sets are loaded first. True when the page was identified.
    bool RegisterAndIdentify(CFormImageProcessor& processor, const CRasterImage& image);

    // Hands an identified page to its form and fills the form's items. The
    // form gets the page's values as a new record when its database is open
    // (record number 0, new record, changed), unless the page continues a
    // copy saved page by page: its record is changed then
    // (OpenForm::PrepareForPage, ContinueStoredCopy). A page that was not
    // identified is refused with the tips; one handed to a form whose ID is
    // not the one the page was identified by (its form file replaced since,
    // or the copy it joins read before its file changed) is refused as "Page
    // N is not a page of the form FILE." and told to the host (Refused),
    // before the form is touched; one whose form could not save the
    // changes of the record it showed (PrepareForPage) is told to the host
    // (Refused) after the save's message. Any failure while
    // processing (a page the form does not have, an error) is reported,
    // leaves the page unprocessed and is told to the host (Refused). The
    // filled form, or null.
    OpenForm* HandOver(CFormImageProcessor& processor, FormHost& host);

private:
    const processing::Recognisers* m_recognisers;
    processing::DictionarySource* m_dictionaries;
    processing::FolderFormIdentification m_identification;
};

// The text of the box shown when a page that was not identified is to be
// processed.
extern const char kNotRegisteredText[];

} // namespace workflow
