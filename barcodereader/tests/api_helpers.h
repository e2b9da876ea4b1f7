// Helpers for tests through the public interface of libstavik.so: parameter
// reset to the defaults, temporary folders and pages made with the test kit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "stavik.h"
#include "testkit/symbolpage.h"

namespace stavik_test {

inline void SetShort(short number, int value)
{
    const short v = static_cast<short>(value);
    SetBarCodeParam(number, &v);
}

// Every parameter back to its default (the library keeps them across reads).
inline void ResetParams()
{
    const float maxRatio = 4.0f, minRatio = 1.5f;
    SetBarCodeParam(1, &maxRatio);
    SetBarCodeParam(2, &minRatio);
    const std::int32_t step = 9;
    SetBarCodeParam(3, &step);
    const struct {
        short n, v;
    } shorts[] = {{4, 2}, {5, 0}, {6, 0}, {8, 5}, {9, 0}, {10, 0}, {11, 0}, {13, 0}, {16, 1}, {17, 1}, {18, 1},
                  {19, 0}, {20, 1}, {21, 0}, {22, 1}, {23, 1}, {24, 1}, {27, 0}, {28, 15}, {29, 0}};
    for (const auto& s : shorts)
        SetShort(s.n, s.v);
    SetBarCodeParam(12, "");
    SetBarCodeParam(14, "");
    const unsigned short grey = 128;
    SetBarCodeParam(25, &grey);
    const std::int32_t region[5] = {-1, -1, -1, -1, 0};
    SetBarCodeParam(26, region);
    InitBarCodeDLL();
}

// A fresh folder removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& tag)
        : m_path(std::filesystem::temp_directory_path() / ("stavik_" + tag + "_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A page of w x h inches at dpi with one symbol at (x, y) inches; rect gets
// its pixel rectangle.
inline stavik_testkit::GreyPage PageWith(stavik_testkit::Symbology s, const std::string& data, double w, double h, int dpi,
                                         double x = 0.5, double y = 0.5, stavik_testkit::PixelRect* rect = nullptr,
                                         double module = 0.013)
{
    auto page = stavik_testkit::BlankPage(w, h, dpi);
    stavik_testkit::SymbolSpec spec;
    spec.symbology = s;
    spec.data = data;
    spec.moduleInches = module;
    const auto r = stavik_testkit::DrawSymbol(page, spec, x, y);
    if (rect)
        *rect = r;
    return page;
}

struct Read {
    int count = 0;
    std::vector<std::string> texts, types;
};

inline Read ReadFile(const std::string& path)
{
    char** texts = nullptr;
    char** types = nullptr;
    Read r;
    r.count = ReadBarCode(path.c_str(), &texts, &types);
    for (int n = 0; n < r.count; ++n) {
        r.texts.emplace_back(texts[n]);
        r.types.emplace_back(types[n]);
    }
    return r;
}

} // namespace stavik_test
