/*
 * Reads grey digit samples from JSON text. It finds the first '[' after the "data" key, reads
 * numbers with strtod up to the closing ']', and cuts the values into 28 x 28 GreyImages appended
 * to out. LoadMnistDigits reads a whole file into memory and prefixes any parse error with the
 * file's path.
 */
#include "mnist.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace icrtrain {

bool ParseMnistDigits(const std::string& json, std::vector<GreyImage>& out, std::string& error)
{
    const auto key = json.find("\"data\"");
    const auto open = key == std::string::npos ? key : json.find('[', key);
    if (open == std::string::npos) {
        error = "no data array";
        return false;
    }
    std::vector<float> values;
    const char* p = json.c_str() + open + 1;
    for (;;) {
        // Commas and blanks are skipped alike, so the separators between numbers are not checked.
        while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ',')
            ++p;
        if (*p == ']')
            break;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // Reaching the end of the text without a ']' also stops here, since strtod reads nothing
        // at the terminator.
        if (end == p) {
            error = "bad number in data array";
            return false;
        }
        values.push_back(static_cast<float>(v));
        p = end;
    }
    constexpr std::size_t n = kMnistSide * kMnistSide;
    // 1568 values make two samples; 1570 is refused before anything is appended to out.
    if (values.size() % n != 0) {
        error = "data array is not a whole number of 28 x 28 samples";
        return false;
    }
    for (std::size_t s = 0; s < values.size() / n; ++s) {
        GreyImage g(kMnistSide, kMnistSide);
        std::copy(values.begin() + static_cast<long>(s * n), values.begin() + static_cast<long>((s + 1) * n),
                  g.value.begin());
        out.push_back(std::move(g));
    }
    return true;
}

bool LoadMnistDigits(const std::filesystem::path& file, std::vector<GreyImage>& out, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!ParseMnistDigits(ss.str(), out, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

} // namespace icrtrain
