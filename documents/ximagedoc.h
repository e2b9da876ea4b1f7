// The document of one page image, opened from a file (.fim, .bmp, .jpg,
// .jpeg, .png, .tif, .tiff) or handed over as a scanned DIB: the "XFormImage"
// document type. The page becomes a two-colour page of a known resolution,
// is registered and identified as it comes in (the page road of workflow/),
// and is handed to its form on request (CPageDocument).
//
// Every page of a multi-page file is read the same way; with the user's
// consent each further page gets a document of its own. Messages go through
// the message service.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "documents/pagedocument.h"
#include "imaging/library/rasterimage.h"
#include "platform/globalmem.h"

class CXImageDoc : public CPageDocument {
    wxDECLARE_DYNAMIC_CLASS(CXImageDoc);

public:
    CXImageDoc() = default;

    const CRasterImage* Image() const noexcept { return m_image.get(); }
    bool HasPage() const override { return m_image && m_image->IsValid(); }
    // The file the page came from and its page in it (from 0).
    const std::filesystem::path& SourceFile() const noexcept { return m_sourceFile; }
    int SourcePage() const noexcept { return m_sourcePage; }

    // Reads page index of the file: prepared (threshold, bit depth,
    // resolution), registered and identified. False, after a message, when
    // the page cannot be read or its resolution is refused.
    bool LoadPage(const std::filesystem::path& path, int index);
    // A scanned page (the block stays the caller's): dithered to two colours
    // when it has more, reduced to 1 bit, registered and identified; it keeps
    // the resolution of its transfer.
    bool LoadFromDib(HGLOBAL dib, const std::string& name);

    // File > Save As (and Save of a page that has no file yet): asks for the
    // name and type with the save dialog of page images, proposing the page's
    // file, else its title ("UntitledImage" when the title holds # % ; / or
    // \). A failed save removes only a file the save itself created.
    bool SaveAs() override;
    // The save of Save As once the file is chosen: the page written in the
    // type of the path's extension, the document then named after that file
    // and the file added to the recent files. The path, like WriteCopy's, is
    // as the file system spells it, so names cp1252 cannot spell are kept.
    bool SaveAsFile(const std::filesystem::path& path);
    // Writes the page to that file in the type of its extension (.fim as
    // BMP), showing the image's error text when the write fails: the
    // document's own save, and a copy the document is not moved to (its file,
    // title and modified flag stay). False, without a message, when the
    // extension is no image type.
    bool WriteCopy(const std::filesystem::path& path);
    // Names the page, in its window's tab too (wx leaves the windows of a
    // document with the name they were made with).
    void Retitle(const std::string& title);

protected:
    bool DoOpenDocument(const wxString& file) override;
    // Saves the page through WriteCopy; the framework then names the
    // document after the file.
    bool DoSaveDocument(const wxString& file) override;

private:
    // Offers the further pages of a multi-page file, each in a document of
    // its own.
    void OfferFurtherPages(const std::filesystem::path& path, int count);
    // The page as it comes in, prepared; registers and identifies it.
    bool TakePage(std::unique_ptr<CRasterImage> image);

    std::unique_ptr<CRasterImage> m_image;
    std::filesystem::path m_sourceFile;
    int m_sourcePage = 0;
};
