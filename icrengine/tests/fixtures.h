// Small builders shared by the engine tests: images drawn as text and the
// bytes of hand-made character-set files.
#pragma once

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "icrengine/support.h"

namespace fixtures {

// Rows of '#' (ink, 1) and '.' (background, 0), all of one length.
inline icr::Image drawn(std::initializer_list<std::string_view> rows)
{
    icr::Image img;
    img.height = static_cast<int>(rows.size());
    img.width = static_cast<int>(rows.begin()->size());
    for (std::string_view r : rows)
        for (char c : r)
            img.pixels.push_back(c == '#' ? 1 : 0);
    return img;
}

// A blank image with filled rectangles (inclusive corners).
struct Box {
    int left, top, right, bottom;
};
inline icr::Image boxes(int width, int height, std::initializer_list<Box> list)
{
    icr::Image img;
    img.width = width;
    img.height = height;
    img.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (const Box& b : list)
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x)
                img.at(x, y) = 1;
    return img;
}

// Big-endian words of a basis file.
inline void putWord(std::string& out, std::uint32_t w)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<char>((w >> s) & 0xFF));
}
inline void putFloat(std::string& out, float f) { putWord(out, std::bit_cast<std::uint32_t>(f)); }

// A basis file of n vectors of 1024 components: mean m everywhere, standard
// deviation 1, vector i holding value(i, j) at component j.
template <class F>
std::string basisBytes(int n, float mean, F value, int length = 1024)
{
    std::string out;
    putWord(out, static_cast<std::uint32_t>(n));
    putWord(out, static_cast<std::uint32_t>(length));
    for (int j = 0; j < length; ++j)
        putFloat(out, mean);
    for (int j = 0; j < length; ++j)
        putFloat(out, 1.0f);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < length; ++j)
            putFloat(out, value(i, j));
    return out;
}

// The tiny two-class, two-vector set: vector 0 counts the upper half of the
// character, vector 1 the lower half; the network copies them through.
inline std::string tinyBasis()
{
    return basisBytes(2, 0.5f, [](int i, int j) { return (i == 0) == (j < 512) ? 1.0f / 512 : 0.0f; });
}
inline const char* tinyClassMap() { return "2\nA\nB\n"; }
inline const char* tinyWeights()
{
    return "network_type mlp\n"
           "purpose classifier\n"
           "ninps 2\n"
           "nhids 2\n"
           "nouts 2\n"
           "acfunc_hids linear\n"
           "acfunc_outs sigmoid\n"
           "4 0\n0 4\n"
           "0 0\n"
           "4 -4\n-4 4\n"
           "0 0\n";
}

inline void writeText(const std::filesystem::path& p, std::string_view text)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Writes the tiny set under the given stem ("digit", ...) into the folder.
inline void writeTinySet(const std::filesystem::path& folder, const std::string& stem)
{
    writeText(folder / (stem + ".evt"), tinyBasis());
    writeText(folder / (stem + ".set"), tinyClassMap());
    writeText(folder / (stem + ".wts"), tinyWeights());
}

// A fresh folder below the test's temporary folder.
inline std::filesystem::path freshFolder(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / ("ordavo_icr_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace fixtures
