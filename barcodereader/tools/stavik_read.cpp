// stavik-read [--param N=V]... FILE
// Reads the barcodes of a TIFF file through libstavik and prints one line
// per symbol: page, type, text and rectangle (left top right bottom, pixels
// of the page, y from the top), tab-separated. Exit status 0 after a read
// (also when nothing is found), 1 when the file cannot be read or the lines
// cannot be written, 2 for a usage error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "stavik.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: stavik-read [--param N=V]... FILE\n"
                 "  N is a parameter number of stavik.h; V an integer, a decimal for 1 and 2,\n"
                 "  a text for 12 and 14, and four or five comma-separated integers for 26.\n");
    return 2;
}

// Accepts only a whole base-10 number: errno is cleared first so an out-of-range value (ERANGE)
// fails, end != text rejects an empty text, and *end must be the terminator, so "12x" fails.
bool ParseLong(const char* text, long& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

// Where long is 32 bits wide every value passes; elsewhere this rejects values such as 3000000000
// before the narrowing casts.
bool FitsInt32(long value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// Splits "N=V" at the first '=' and hands V to SetBarCodeParam in the type that the case of N
// picks; any text that does not parse gives false, and main then exits through Usage with 2.
bool SetParam(const std::string& assignment)
{
    const std::size_t eq = assignment.find('=');
    long number = 0;
    if (eq == std::string::npos || !ParseLong(assignment.substr(0, eq).c_str(), number))
        return false;
    const std::string value = assignment.substr(eq + 1);
    switch (number) {
    case 1:
    case 2: {
        char* end = nullptr;
        const float f = std::strtof(value.c_str(), &end);
        if (end == value.c_str() || *end)
            return false;
        SetBarCodeParam(static_cast<short>(number), &f);
        return true;
    }
    case 3: {
        long v = 0;
        if (!ParseLong(value.c_str(), v) || !FitsInt32(v))
            return false;
        const int32_t i = static_cast<int32_t>(v);
        SetBarCodeParam(3, &i);
        return true;
    }
    case 12:
    case 14:
        SetBarCodeParam(static_cast<short>(number), value.c_str());
        return true;
    case 26: {
        int32_t region[5] = {-1, -1, -1, -1, 0};
        std::size_t start = 0;
        // Up to five comma-separated values fill region in order, and entries not given keep -1
        // (the first four) or 0 (the fifth), so "10,20,30,40" sets {10,20,30,40,0}; an empty
        // field, as after a trailing comma, fails ParseLong.
        for (int k = 0; k < 5 && start <= value.size(); ++k) {
            const std::size_t comma = value.find(',', start);
            long v = 0;
            if (!ParseLong(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start).c_str(), v) ||
                !FitsInt32(v))
                return false;
            region[k] = static_cast<int32_t>(v);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        SetBarCodeParam(26, region);
        return true;
    }
    default: {
        // 25 is the one unsigned short of the table; the others are signed.
        long v = 0;
        const long low = number == 25 ? 0 : -32768;
        const long high = number == 25 ? 65535 : 32767;
        if (number < 1 || number > 29 || number == 15 || !ParseLong(value.c_str(), v) || v < low || v > high)
            return false;
        // For 25 the cast keeps the 16 bits, so 65535 is handed over as the short -1.
        const short s = static_cast<short>(v);
        SetBarCodeParam(static_cast<short>(number), &s);
        return true;
    }
    }
}

} // namespace

int main(int argc, char** argv)
{
    InitBarCodeDLL();
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        // A --param with no argument after it falls through to the last branch, since it starts
        // with '-', and ends in Usage.
        if (std::strcmp(argv[i], "--param") == 0 && i + 1 < argc) {
            if (!SetParam(argv[++i])) {
                std::fprintf(stderr, "stavik-read: bad parameter \"%s\"\n", argv[i]);
                return Usage();
            }
        } else if (std::strncmp(argv[i], "--param=", 8) == 0) {
            if (!SetParam(argv[i] + 8)) {
                std::fprintf(stderr, "stavik-read: bad parameter \"%s\"\n", argv[i] + 8);
                return Usage();
            }
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // Help was asked for, so this is not a mistake: the usage text goes to stderr but the
            // exit status is 0.
            Usage();
            return 0;
        } else if (!file && argv[i][0] != '-') {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (!file)
        return Usage();

    char** texts = nullptr;
    char** types = nullptr;
    const int count = ReadBarCode(file, &texts, &types);
    if (count < 0) {
        // Any negative count other than the two named codes is reported as a lack of memory.
        const char* why = count == STAVIK_ERR_OPEN     ? "cannot be opened or uses a compression that is not supported"
                          : count == STAVIK_ERR_LAYOUT ? "has its colours in separate planes"
                                                       : "is too large for memory";
        std::fprintf(stderr, "stavik-read: %s %s (%d)\n", file, why, count);
        return 1;
    }
    // Symbols are numbered from 1 for GetBarCodePos, while texts and types are read from index 0.
    for (int n = 1; n <= count; ++n) {
        int32_t l = 0, t = 0, r = 0, b = 0;
        const int page = GetBarCodePos(n, &l, &t, &r, &b);
        std::printf("%d\t%s\t%s\t%d %d %d %d\n", page, types[n - 1], texts[n - 1], l, t, r, b);
    }
    // A full disk or a closed pipe shows only once the lines are flushed.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "stavik-read: cannot write the output\n");
        return 1;
    }
    return 0;
}
