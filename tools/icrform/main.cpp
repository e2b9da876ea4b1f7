// icrform: runs the engine's whole-form path (icrProessImageBMP) on one page.
//
//   icrform PAGE.bmp|PAGE.fim REGPOINTS TEMPLATE [CHARSETS]
//
// PAGE is a BMP file (a .fim is one); REGPOINTS the list file of the four
// reference positions (left, right, top, bottom); TEMPLATE the field template
// (field, left, top, right, bottom per line, page pixels); CHARSETS the folder
// of the engine's character sets (default: charSets of the program folder).
// Writes each field's result beside PAGE, one "fld_N labels" line per field
// in PAGE's name with .hyp and its confidences likewise with .con, and the
// engine prints each field's result on standard output as it reads it
// ("fld_N:" and a tab before its labels, blank lines around it). Exit status 0
// on success, 1 when the page was rejected or a file could not be read or
// written (the reason on standard error).
#include <cstdio>
#include <fstream>
#include <string>

#include "common/programfolder.h"
#include "icrengine/icr.h"
#include "platform/dib.h"

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) {
        std::fputs("usage: icrform PAGE.bmp REGPOINTS TEMPLATE [CHARSETS]\n", stderr);
        return 2;
    }
    const std::string charSets = argc == 5 ? argv[4] : TextFromPath(ResolveNoCase(ProgramFolderPath(), "charSets"));
    std::ifstream in(argv[1], std::ios::binary);
    GlobalHandle dib(in ? ReadDibFile(in) : nullptr);
    if (!dib) {
        std::fprintf(stderr, "icrform: %s is not a readable BMP file\n", argv[1]);
        return 1;
    }
    if (!icrLoadCharSets(charSets.c_str())) {
        std::fprintf(stderr, "icrform: %s\n", icrGetLastError());
        return 1;
    }
    NVRec* labels = nullptr;
    NVRec* confidences = nullptr;
    const int ok = icrProessImageBMP(dib.get(), argv[1], argv[2], argv[3], &labels, &confidences);
    if (!ok)
        std::fprintf(stderr, "icrform: %s\n", icrGetLastError());
    for (NVRec* r : {labels, confidences}) {
        if (!r)
            continue;
        for (int i = 0; i < r->num; ++i) {
            std::free(r->names[i]);
            std::free(r->values[i]);
        }
        std::free(r->names);
        std::free(r->values);
        std::free(r);
    }
    icrUnloadCharSets();
    return ok ? 0 : 1;
}
