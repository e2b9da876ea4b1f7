/*
 * Stavik: a barcode reader library. Reads Code 39, Code 128, interleaved
 * 2 of 5, EAN-13, EAN-8, UPC-A, UPC-E and patch codes from the pages of a
 * TIFF file or from a caller's bitmap.
 *
 * Contract
 * - One global state: parameters, the last read's results and an optional
 *   debug log. Nothing is re-entrant; call from one thread at a time.
 * - Calling order: InitBarCodeDLL once; SetBarCodeParam for each parameter to
 *   change; ReadBarCode or ReadBarCodeFromBitmap; then for n = 1..count read
 *   (*texts)[n - 1], (*types)[n - 1] and GetBarCodePos(n, ...).
 * - The texts and types arrays and their strings belong to the library and
 *   stay valid until the next read, which frees them. InitBarCodeDLL before
 *   that read keeps the strings (not the arrays' entries) valid until the
 *   library is unloaded.
 * - Pixel coordinates: x from the left, y from the top row of the page (row 0).
 * - Errors are negative return codes: STAVIK_ERR_OPEN (-1, the file cannot be
 *   opened or its compression is not one libtiff decodes), STAVIK_ERR_LAYOUT (-2,
 *   separate colour planes, or a bitmap with more than one plane),
 *   STAVIK_ERR_MEMORY (-4, out of memory or a page too large).
 *
 * Parameter numbers (SetBarCodeParam/GetBarCodeParam; "short" is a signed
 * 16-bit integer, the value pointer points at a value of that form):
 *   1 float Code 39 largest wide/narrow ratio (4.0)   2 float smallest (1.5)
 *   3 int32 row step (9)                  4 short least hits of a fallback (2)
 *   5 short keep libtiff warnings (0)     6 short read every symbol (0)
 *   7 short single direction 0-3 (0)      8 short hits to report (5)
 *   9 short noise filter closes gaps (0) 10 short noise filter run limit (0)
 *  11 short quiet zone in pixels, 0: 0.05 x dpi
 *  12 char* debug log path ("")         13 short page to read from 1, 0 all (0)
 *  14 char* output TIFF name pattern with one integer conversion ("")
 *  16 short Code 39 (1)   17 short EAN-13 (1)   18 short EAN-8 (1)
 *  19 short UPC-A (0)     20 short UPC-E (1)
 *  21 short keep EAN-13/UPC check digit (0)  22 short Code 39 start/stop (1)
 *  23 short Code 128 (1)  24 short interleaved 2 of 5 (1)
 *  25 unsigned short grey threshold 0-255 (128)
 *  26 int32[5] scan region left, top, right, bottom, spare (-1,-1,-1,-1,0)
 *  27 short patch codes (0)  28 short direction mask 1|2|4|8 (15)
 *  29 short three-row vote (0)
 * For 12 and 14 SetBarCodeParam takes the string itself and GetBarCodeParam
 * writes a const char* into *value. Numbers 0, 15 and above 29 do nothing.
 * The region of 26 is in effect only when its left is not -1 (another side
 * of -1 leaves that side open); a left of -1 scans the whole page.
 */
#ifndef STAVIK_H
#define STAVIK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(STAVIK_BUILD)
#define STAVIK_API __attribute__((visibility("default")))
#else
#define STAVIK_API
#endif

enum {
    STAVIK_ERR_OPEN = -1,
    STAVIK_ERR_LAYOUT = -2,
    STAVIK_ERR_MEMORY = -4
};

/* A bitmap as it crosses the interface, laid out as a Windows BITMAP record:
 * rows bottom row first, each padded to a multiple of 4 bytes; 1, 4, 8, 16,
 * 24 or 32 bits per pixel. As in that record, a bmWidthBytes that is not a
 * multiple of 4 is rounded up to one: rows start (bmWidthBytes + 3) / 4 x 4
 * bytes apart and bmBits must hold bmHeight times that many bytes (rows of
 * 78 bytes must be stored 80 bytes apart). In a 1-bit bitmap a set bit is white paper; deeper
 * bitmaps are grey or blue-green-red with 0 black. */
typedef struct StavikBitmap {
    int32_t bmType;       /* no meaning here */
    int32_t bmWidth;      /* pixels */
    int32_t bmHeight;     /* rows */
    int32_t bmWidthBytes; /* bytes per row, taken rounded up to a multiple of 4 */
    uint16_t bmPlanes;    /* must be 1 */
    uint16_t bmBitsPixel;
    void* bmBits;
} StavikBitmap;

/* Reads the page chosen by parameter 13, or every page, of a TIFF file.
 * Returns the number of symbols reported over the document, or a negative
 * code; *texts and *types receive the library's arrays. */
STAVIK_API int ReadBarCode(const char* path, char*** texts, char*** types);

/* Reads a caller's bitmap at dpi (0 or less: 300). The bitmap is not changed. */
STAVIK_API int ReadBarCodeFromBitmap(const StavikBitmap* bitmap, float dpi, char*** texts, char*** types);

STAVIK_API void SetBarCodeParam(short number, const void* value);
STAVIK_API void GetBarCodeParam(short number, void* value);

/* Rectangle of symbol n (from 1) in pixels of its page; a null pointer writes
 * nothing. Returns the page number from 1, or -1 for no such symbol. */
STAVIK_API int GetBarCodePos(int n, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);

/* Resets the scan region (parameter 26) to the whole page; keeps the rest.
 * The last read's strings are kept until unload instead of being freed by
 * the next read. */
STAVIK_API int InitBarCodeDLL(void);

/* One page (1 is the first; past the last gives the last) as a new bitmap,
 * bits bottom row first in their own block. Free bmBits, then the record,
 * with StavikFree. 1-, 4- and 8-bit grey pages keep their depth; every other
 * page comes as 24-bit blue-green-red. *photometric receives the page's TIFF
 * photometric value, or 1 (min-is-black) for a grey page of another depth or
 * with an alpha sample. Null on failure. */
STAVIK_API StavikBitmap* LoadTIFImage(const char* path, short page, short* photometric);
STAVIK_API short GetTIFPageCount(const char* path);
STAVIK_API int StavikFree(void* block);

/* Kept for callers of the original interface. RegisterOCX loads nothing and
 * returns -2; MySystem opens path with the desktop's default application
 * (xdg-open, no shell) and returns 0. */
STAVIK_API int RegisterOCX(int unused1, int unused2, const char* path);
STAVIK_API int MySystem(void* ownerWindow, int unused, const char* path);

#ifdef __cplusplus
}
#endif

#endif /* STAVIK_H */
