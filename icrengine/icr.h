/* Exported functions of the hand-print recognition engine.
 *
 * Load the character sets once, recognise any number of field or cell images,
 * unload at shutdown. Calls are not re-entrant and must come from one thread.
 * No call ends the process or shows a window: a failure leaves an empty result
 * (or, for loading, the sets unloaded) and a text for icrGetLastError.
 */
#ifndef ORDAVO_ICR_H
#define ORDAVO_ICR_H

#ifdef __cplusplus
#include "platform/globalmem.h"
#else
typedef struct GlobalBlock* HGLOBAL;
#endif

#if defined(ORDAVO_ICR_BUILD)
#define ICR_API __attribute__((visibility("default")))
#else
#define ICR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Loads the digit, lower, upper and mixed sets (digit.evt/.set/.wts, ...) from
 * the folder, a file-system path without a trailing separator. Does nothing
 * while loaded. Returns 1 when the sets are loaded, 0 on failure (every set
 * then stays unloaded and icrGetLastError says why). */
ICR_API int icrLoadCharSets(const char* folder);

/* Frees the four sets; nothing while unloaded. */
ICR_API void icrUnloadCharSets(void);

/* Recognises the packed DIB (stays the caller's) of any uncompressed depth,
 * bottom-up or top-down; a pixel is ink when its colour (through the colour
 * table at 8 bits and below, whatever the index) is darker than mid-grey. A
 * field larger than an A3 page at 600 dpi, 7016 x 9921 pixels either way
 * round, is refused. The mode word: 0x001/0x002 digits (field/single),
 * 0x004/0x008 lower, 0x010/0x020 upper, 0x080/0x040 mixed (field/single),
 * 0x100/0x200 round/square check box. reserved is not used.
 * On return *labels holds one character per recognised character and
 * *confidences one "0.00".."1.00" entry per character separated by blanks; both
 * are malloc'ed for the caller to free. An empty or failed recognition gives
 * null strings and count 0; a mode without any known bit leaves the outputs
 * as they were. */
ICR_API void icrProcessFieldBmp(HGLOBAL dib, int reserved, int mode, char** labels, char** confidences, int* count);

/* A list of name/value pairs: num entries of capacity alloc; a value may be
 * null. Every string, both arrays and the record itself are malloc'ed: the
 * receiver frees them with free(). */
typedef struct NVRec {
    int alloc;
    int num;
    char** names;
    char** values;
} NVRec;

/* Recognises a whole form page (a packed DIB, stays the caller's) in one call:
 * registers it against the four reference positions of the registration-point
 * file (a list file of four integers: left, right, top, bottom; offsets of up
 * to 38 pixels are taken), cuts every field of the field template (groups of
 * five integers: field 1..200, left, top, right, bottom in page pixels) out
 * of the registered page, removes the box lines, and reads fields 1, 23, 45,
 * ... as upper-case and the others as digit fields with its own copies of
 * the digit and upper sets, loaded from the folder last given to
 * icrLoadCharSets (which must have succeeded). Writes one line per field,
 * "fld_N labels" or "fld_N", to imageName cut at its last "." followed by
 * ".hyp", and the confidences likewise to ".con"; the same pairs come back
 * in *labels and *confidences.
 * Returns 1 on success; 0 when a file cannot be read or written, the page
 * cannot be registered or anything else fails (no output file is written,
 * both records are null, icrGetLastError says why). */
ICR_API int icrProessImageBMP(HGLOBAL dib, const char* imageName, const char* regPointsFile,
                              const char* templateFile, NVRec** labels, NVRec** confidences);

/* Text of the last failure of any call above; "" after a call that succeeded.
 * The text belongs to the engine and lives until the next call of
 * icrLoadCharSets, icrUnloadCharSets, icrProcessFieldBmp or icrProessImageBMP, which replaces it:
 * copy it to keep it. */
ICR_API const char* icrGetLastError(void);

#ifdef __cplusplus
}
#endif

#endif
