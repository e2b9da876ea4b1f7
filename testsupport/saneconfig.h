// A private SANE configuration naming only SANE's own virtual backends,
// "test" (a frontend tester with a feeder and status codes on demand) and
// "pnm" (reads its page from the file of its "filename" option), so scanner
// tests need no hardware and never see the machine's scanners; or, for a test
// of a machine without a scanner, naming none.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/library/rasterimage.h"
#include "testsupport/testfolder.h"

// SANE reads where its configuration lies once per process, so the folder is
// made once and kept for the whole test program.
class SaneConfig {
public:
    // The backends of dll.conf.
    static constexpr const char* kBackends = "test\npnm\n";

    SaneConfig()
    {
        static const std::filesystem::path folder = [] {
            const auto f = std::filesystem::temp_directory_path() / ("ordavo-sane-" + std::to_string(::getpid()));
            WriteFile(f / "dll.conf", kBackends);
            setenv("SANE_CONFIG_DIR", f.c_str(), 1);
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                                ("ordavo-sane-" + std::to_string(::getpid())),
                                            ec);
            });
            return f;
        }();
        (void)folder;
    }
    // A folder for this test's pages.
    std::filesystem::path Folder() const { return m_pages.Path(); }
    // The configuration folder, for programs the test starts.
    static std::filesystem::path ConfigFolder()
    {
        return std::filesystem::temp_directory_path() / ("ordavo-sane-" + std::to_string(::getpid()));
    }

private:
    TempFolder m_pages;
};

// No scanner installed while it lives: the configuration names no backend, so
// SANE finds no source. SANE reads the configuration folder's name once per
// process but dll.conf at each start, so this empties the file and puts the
// backends back after.
class NoSaneSources {
public:
    NoSaneSources() { WriteFile(SaneConfig::ConfigFolder() / "dll.conf", "\n"); }
    ~NoSaneSources() { WriteFile(SaneConfig::ConfigFolder() / "dll.conf", SaneConfig::kBackends); }
    NoSaneSources(const NoSaneSources&) = delete;
    NoSaneSources& operator=(const NoSaneSources&) = delete;

private:
    SaneConfig m_config; // the folder SANE reads
};

// A PBM (P4) file: a set bit is black.
inline std::string PbmBytes(int width, int height, const std::vector<bool>& black)
{
    std::string out = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    const int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        std::string row(static_cast<std::size_t>(rowBytes), '\0');
        for (int x = 0; x < width; ++x)
            if (black[static_cast<std::size_t>(y * width + x)])
                row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        out += row;
    }
    return out;
}

// A test pattern: a frame, a diagonal and a checkered block.
inline std::vector<bool> Pattern(int width, int height)
{
    std::vector<bool> black(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            black[static_cast<std::size_t>(y * width + x)] =
                x == 0 || y == 0 || x == width - 1 || y == height - 1 || x == y ||
                (x > width / 2 && y > height / 2 && (x + y) % 3 == 0);
    return black;
}

// A two-colour page as the pnm scanner reads it: a PBM file of its ink.
inline std::string PbmBytes(const CRasterImage& page)
{
    const long w = page.Width(), h = page.Height();
    std::vector<bool> black(static_cast<std::size_t>(w * h));
    const int ink = page.InkIndex();
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            black[static_cast<std::size_t>(y * w + x)] = page.PixelIndexAt(x, h - 1 - y) == ink;
    return PbmBytes(static_cast<int>(w), static_cast<int>(h), black);
}
