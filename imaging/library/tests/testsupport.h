// Helpers shared by the image library's tests: a scratch folder, whole-file
// reads and writes, and ImageMagick / libtiff-tools as reference decoders.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/library/rasterimage.h"

namespace imagetest {

namespace fs = std::filesystem;

// Owns a fresh directory under the system temp folder and deletes it with all its contents on
// destruction. If mkdtemp fails, the path stays empty, nothing is removed, and operator/ gives
// bare relative names.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (fs::temp_directory_path() / "ordavo-img-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable string.
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    // Copying is deleted so that only one object ever removes the directory.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    fs::path operator/(const std::string& name) const { return m_path / name; }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

inline std::vector<unsigned char> ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // A missing or unreadable file yields an empty vector, because the failed stream's iterator
    // already equals the end iterator.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& p, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        // Each embedded quote becomes '\'', which closes the quoted text, adds an escaped quote
        // and reopens it: it's becomes 'it'\''s'.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Runs a shell command; its standard output, or nullopt-like empty with ok false.
inline bool Shell(const std::string& command, std::string* output = nullptr)
{
    // Standard error is discarded, so only standard output is captured.
    std::FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return false;
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    // pclose gives the command's wait status, so the result is true only for exit code 0. The
    // output is still stored when the command fails.
    const int status = ::pclose(p);
    if (output)
        *output = std::move(text);
    return status == 0;
}

inline bool HaveTool(const char* name)
{
    return Shell(std::string("command -v ") + name + " >/dev/null");
}

#define REQUIRE_TOOL(name)                                                                                             \
    do {                                                                                                               \
        if (!::imagetest::HaveTool(name))                                                                              \
            GTEST_SKIP() << name << " is not installed";                                                               \
    } while (0)

// ImageMagick's decode of a file (or "file[page]") as 8-bit RGB, top row first.
inline std::vector<unsigned char> MagickRgb(const std::string& spec, const std::string& options = "")
{
    std::string out;
    // The options are not quoted, so callers can pass several ImageMagick arguments in one string.
    if (!Shell("convert " + Quote(spec) + " " + options + " -depth 8 rgb:-", &out))
        return {};
    return {out.begin(), out.end()};
}

// Resolution as identify reports it, in dots per inch.
inline bool MagickDpi(const std::string& spec, int& x, int& y)
{
    std::string out;
    if (!Shell("identify -format '%x %y %U\\n' " + Quote(spec), &out))
        return false;
    double dx = 0, dy = 0;
    char unit[64] = {};
    if (std::sscanf(out.c_str(), "%lf %lf %63s", &dx, &dy, unit) != 3)
        return false;
    // Centimetre resolutions are converted to inches and rounded half up: 118.11 per centimetre
    // gives 299.999 and then 300.
    const double scale = std::string(unit) == "PixelsPerCentimeter" ? 2.54 : 1.0;
    x = static_cast<int>(dx * scale + 0.5);
    y = static_cast<int>(dy * scale + 0.5);
    return true;
}

inline int MagickFrames(const std::string& path)
{
    std::string out;
    // identify prints the format once per frame, so head keeps a single count. A non-numeric reply
    // makes atoi return 0.
    if (!Shell("identify -format '%n\\n' " + Quote(path) + " | head -1", &out))
        return -1;
    return std::atoi(out.c_str());
}

// Largest difference of any channel between the image and a top-down RGB buffer;
// -1 when the sizes differ.
inline int MaxDifference(const CRasterImage& image, const std::vector<unsigned char>& rgb)
{
    const long w = image.Width(), h = image.Height();
    if (rgb.size() != static_cast<std::size_t>(w) * h * 3)
        return -1;
    int worst = 0;
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            // Image rows are stored bottom-up while the buffer is top-down: with h = 4, buffer row
            // 0 is compared with image row 3.
            const RGBQUAD c = image.PixelColorAt(x, h - 1 - y);
            const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            worst = std::max({worst, std::abs(c.rgbRed - p[0]), std::abs(c.rgbGreen - p[1]), std::abs(c.rgbBlue - p[2])});
        }
    }
    return worst;
}

} // namespace imagetest
