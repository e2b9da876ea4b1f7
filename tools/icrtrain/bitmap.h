// Two-level character images as the trainer keeps them (1 ink, 0 background,
// rows top to bottom) and the files they travel in: PBM (one or several
// images in a stream) and PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace icrtrain {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink; // width x height, 1 for ink

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), ink(static_cast<std::size_t>(w) * h, 0) {}
    std::uint8_t& at(int x, int y) { return ink[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    long inkCount() const;
};

// Reads every image of a PBM stream (raw P4 or plain P1, several images may
// follow each other). False with a message on malformed input, and on a
// stream that holds no image (an empty file, as a full disk leaves one);
// images read before the fault stay in out.
bool ReadPbmStream(std::istream& in, std::vector<Bitmap>& out, std::string& error);
// Appends one raw (P4) image.
void WritePbm(std::ostream& out, const Bitmap& image);
// Writes the images one after the other into the file at path (made or
// emptied first). False with a message naming the file and the reason when
// the file cannot be made or any of it did not reach the file (a full disk).
bool WritePbmFile(const std::filesystem::path& path, const std::vector<Bitmap>& images, std::string& error);

// Reads a PNG of any colour type; a pixel is ink when its grey value
// (alpha composed over white) is below 128.
bool ReadPng(const std::filesystem::path& path, Bitmap& out, std::string& error);

struct LabelledImage {
    char label = 0;
    Bitmap image;
};

// Reads a folder with one sub-folder per label, each named by its one
// character and holding .pbm or .png files. Sub-folders whose name is not a
// single character and files of other types are skipped. Files are read in
// name order so that the result does not depend on the directory listing.
bool ReadLabelledFolder(const std::filesystem::path& folder, std::vector<LabelledImage>& out,
                        std::string& error);

} // namespace icrtrain
