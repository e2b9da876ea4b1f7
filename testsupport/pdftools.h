// Reading PDF files back in tests through poppler-utils: the text of a file
// (pdftotext), its page count (pdfinfo) and a page rasterised to grey pixels
// (pdftoppm), so printed output is checked as the paper would show it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pdftools {

inline std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs a shell command and returns its standard output.
inline std::string Capture(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

inline std::string Text(const std::filesystem::path& pdf)
{
    return Capture("pdftotext -layout " + Quote(pdf.string()) + " - 2>/dev/null");
}

inline int PageCount(const std::filesystem::path& pdf)
{
    const std::string info = Capture("pdfinfo " + Quote(pdf.string()) + " 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Occurrences of word in text.
inline int Count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++n;
    return n;
}

struct GreyPage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels; // rows from the top, 0 black .. 255 white
    int At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[static_cast<std::size_t>(y) * width + x] : 255;
    }
    bool Ink(int x, int y) const { return At(x, y) < 128; }
};

// Page (1-based) of the file at dpi pixels per inch, no anti-aliasing.
inline GreyPage Rasterise(const std::filesystem::path& pdf, int page, int dpi)
{
    GreyPage result;
    const std::filesystem::path out = pdf.string() + ".p" + std::to_string(page);
    const std::string command = "pdftoppm -gray -aa no -aaVector no -r " + std::to_string(dpi) + " -f " +
                                std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
                                Quote(pdf.string()) + " " + Quote(out.string()) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return result;
    std::ifstream in(out.string() + ".pgm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> result.width >> result.height >> maxval;
    in.get();
    if (magic != "P5" || maxval != 255 || result.width <= 0 || result.height <= 0)
        return GreyPage{};
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    in.read(reinterpret_cast<char*>(result.pixels.data()), static_cast<std::streamsize>(result.pixels.size()));
    std::filesystem::remove(out.string() + ".pgm");
    return result;
}

} // namespace pdftools

namespace pdftools {

// The centre of the ink inside a square window of half-size `half` around
// (x, y), as the middle of the ink's bounding box; (-1, -1) when there is none.
inline std::pair<double, double> InkCentre(const GreyPage& page, int x, int y, int half)
{
    int left = x + half + 1, right = x - half - 1, top = y + half + 1, bottom = y - half - 1;
    for (int py = y - half; py <= y + half; ++py)
        for (int px = x - half; px <= x + half; ++px)
            if (page.Ink(px, py)) {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    if (left > right)
        return {-1.0, -1.0};
    return {(left + right) / 2.0, (top + bottom) / 2.0};
}

} // namespace pdftools
