// Form identification of a registered page: every form of the form folder
// whose registration marks lie as far apart as the page's (within ten per
// cent either way) is a candidate; the form-ID box of each of its pages is
// cut from the page at that form's layout and read with the hand-print
// engine's digit set (a place is read once per page and serves every form
// whose box lies there at the same scales). The page is identified when the
// first four characters read are the form's ID and the rest the page number,
// as many characters as the form's box has cells. Forms are tried in the
// folder's order; where two claim a page, the one with the longer box (a
// form of ten pages and more) has it when the page shows digits printed in
// the cells the other's box lacks (printedidcells.h), as the other's box
// covers part of it; otherwise the shorter box has it, as the longer one
// read a stray mark beside it.
//
// The page processor receives the matched form's path, ID and page (or those
// of the last form tried) and its scales. Forms that cannot be read, or lack
// marks, a form-ID box or a form ID, are reported one by one and skipped
// (those tried after a page is claimed are skipped silently); a page that no
// form claims is reported with tips. The engine's character sets must be
// loaded.
#pragma once

#include "imaging/page/formimageprocessor.h"
#include "processing/recognisers.h"

namespace processing {

class FolderFormIdentification final : public FormIdentification {
public:
    // recognisers: where the hand-print engine is reached (not owned; the
    // exported engine when none is given). Only the hand-print engine reads
    // form-ID boxes, also while the recognisers are set to train.
    explicit FolderFormIdentification(const Recognisers* recognisers = nullptr) noexcept : m_recognisers(recognisers)
    {}

    BOOL IdentifyForm(CFormImageProcessor& processor, const CRasterImage& page) override;

private:
    const Recognisers* m_recognisers;
};

// The text of the box shown when no form claims a page.
extern const char kUnidentifiedPageText[];

} // namespace processing
