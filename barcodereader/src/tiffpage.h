// TIFF pages: loading one page as a bitmap, the page loop of a read with the
// per-document output files, raw page copies and page counting. A page is
// read in every compression the linked libtiff decodes; a page in any other
// is refused with STAVIK_ERR_OPEN.
#pragma once

#include <cstdlib>
#include <cstdint>
#include <memory>

#include "stavik.h"

typedef struct tiff TIFF;

namespace stavik {

struct Session;

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

// One page: the bitmap header and its bits (malloc'd, bottom row first).
struct TiffPage {
    StavikBitmap bitmap{};
    std::unique_ptr<std::uint8_t, FreeDeleter> bits;
    float dpi = 300.0f; // 300 when the page has no resolution or 0
    short photometric = 0; // the page's, or 1 for grey that became 24-bit colour
};

// Loads the current directory. Returns 0, or STAVIK_ERR_OPEN (a compression
// libtiff cannot decode), STAVIK_ERR_LAYOUT (separate planes) or STAVIK_ERR_MEMORY.
int LoadTiffPage(Session& s, TIFF* tif, TiffPage& page);

// The page loop behind ReadBarCode: the page of parameter 13, or every page
// with the output files of parameter 14. Returns the number of symbols
// reported over the document, or the failing page's negative code.
int ReadTiff(Session& s, const char* path);

// Copies the current page of src to dst without decoding it (tags, then raw
// strips or tiles). False when a read or write fails.
bool CopyTiffPage(TIFF* src, TIFF* dst);

// Number of pages, 0 when the file cannot be opened. Here and in
// OpenTiffAtPage only a regular file is opened: a named pipe or a device is
// refused at once, without waiting for a writer.
int CountTiffPages(const char* path);

// Opens path for reading and steps to page (1 or 0 is the first; past the
// last gives the last, and a page whose directory cannot be read ends the
// file) without the library's warnings when parameter 5 is 0.
TIFF* OpenTiffAtPage(Session& s, const char* path, int page);

} // namespace stavik
