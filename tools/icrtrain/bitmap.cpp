/*
 * Reads and writes the trainer's two-level bitmaps. PBM streams are parsed header by header, one
 * or more images in a row, in raw P4 (eight pixels per byte, most significant bit first) or plain
 * P1 (one '0' or '1' per pixel). PNGs go through libpng's simplified API as grey and are
 * thresholded. ReadLabelledFolder walks one-character label folders and hands each file to the PNG
 * or PBM reader. Both image readers reject any side above kMaxSide and report failure through a
 * bool and an error string.
 */
#include "bitmap.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>

namespace icrtrain {

long Bitmap::inkCount() const
{
    // Counts only bytes equal to 1; the readers here store nothing but 0 or 1.
    return static_cast<long>(std::count(ink.begin(), ink.end(), std::uint8_t{1}));
}

namespace {

// Skips white space and '#' comments of a PBM header.
void SkipSpace(std::istream& in)
{
    // A comment runs to the end of its line: the inner loop consumes the '\n' as well, then
    // skipping goes on.
    for (;;) {
        int c = in.peek();
        if (c == '#') {
            while (c != EOF && c != '\n')
                c = in.get();
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            in.get();
        } else {
            return;
        }
    }
}

// Reads a decimal of at most nine digits, so it fits an int. It returns false when no digit comes
// or a tenth follows: "1234567890" is refused rather than cut to 123456789.
bool ReadNumber(std::istream& in, int& value)
{
    SkipSpace(in);
    long v = 0;
    int digits = 0;
    while (std::isdigit(in.peek()) && digits < 9) {
        v = v * 10 + (in.get() - '0');
        ++digits;
    }
    value = static_cast<int>(v);
    return digits > 0 && !std::isdigit(in.peek());
}

// 32768, the largest width or height either reader accepts.
constexpr int kMaxSide = 1 << 15;

} // namespace

bool ReadPbmStream(std::istream& in, std::vector<Bitmap>& out, std::string& error)
{
    // first is true only until one image has been read. EOF before any image is an error; EOF
    // after at least one ends the stream with success.
    for (bool first = true;; first = false) {
        SkipSpace(in);
        if (in.peek() == EOF) {
            if (first)
                error = "no PBM image";
            return !first;
        }
        char magic[2] = {};
        in.read(magic, 2);
        if (!in || magic[0] != 'P' || (magic[1] != '4' && magic[1] != '1')) {
            error = "not a PBM image";
            return false;
        }
        int w = 0, h = 0;
        if (!ReadNumber(in, w) || !ReadNumber(in, h) || w <= 0 || h <= 0 || w > kMaxSide ||
            h > kMaxSide) {
            error = "bad PBM size";
            return false;
        }
        Bitmap b(w, h);
        if (magic[1] == '4') {
            in.get(); // the single white-space byte before the raster
            // Raw rows are padded to whole bytes: a width of 10 takes 2 bytes, with the last 6
            // bits unused.
            const int rowBytes = (w + 7) / 8;
            std::vector<char> row(static_cast<std::size_t>(rowBytes));
            for (int y = 0; y < h; ++y) {
                in.read(row.data(), rowBytes);
                if (!in) {
                    error = "PBM raster cut short";
                    return false;
                }
                // Pixel x is bit 7 - x % 8 of byte x / 8, so x = 9 is bit 6 of byte 1.
                for (int x = 0; x < w; ++x)
                    b.at(x, y) = (static_cast<unsigned char>(row[x / 8]) >> (7 - x % 8)) & 1;
            }
        } else {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Plain digits may be separated by white space, by comments or by nothing at
                    // all.
                    SkipSpace(in);
                    int c = in.get();
                    if (c != '0' && c != '1') {
                        error = "PBM raster cut short";
                        return false;
                    }
                    b.at(x, y) = static_cast<std::uint8_t>(c - '0');
                }
        }
        out.push_back(std::move(b));
    }
}

void WritePbm(std::ostream& out, const Bitmap& image)
{
    // The raw form is always written, with the header and bit order ReadPbmStream expects, so a
    // written image reads back pixel for pixel.
    out << "P4\n" << image.width << ' ' << image.height << '\n';
    const int rowBytes = (image.width + 7) / 8;
    std::vector<char> row(static_cast<std::size_t>(rowBytes));
    for (int y = 0; y < image.height; ++y) {
        // The row is cleared for every line because bits are only ever set below, never cleared.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y))
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out.write(row.data(), rowBytes);
    }
}

bool WritePbmFile(const std::filesystem::path& path, const std::vector<Bitmap>& images, std::string& error)
{
    // The stream keeps what it writes in its buffer: a full disk often shows
    // only when the rest goes out as the file is closed.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // An ofstream that failed to open ignores these writes, and the failure shows in the state
    // checked after close.
    for (const auto& b : images)
        WritePbm(out, b);
    out.close();
    if (out)
        return true;
    // errno is read only when the stream failed. It was cleared before the open, so zero means no
    // system reason was recorded, and the message falls back to "cannot write".
    const int why = errno;
    error = path.string() + ": " + (why != 0 ? std::strerror(why) : "cannot write");
    return false;
}

bool ReadPng(const std::filesystem::path& path, Bitmap& out, std::string& error)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    // Only the header is read here; the pixels come with png_image_finish_read.
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        error = img.message;
        return false;
    }
    // libpng converts any colour type to one grey byte per pixel during the finish step.
    img.format = PNG_FORMAT_GRAY;
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide) {
        png_image_free(&img);
        error = "bad PNG size";
        return false;
    }
    // With the grey format and a row stride of 0 the buffer is width * height bytes, the same
    // row-major layout as ink below.
    std::vector<png_byte> grey(PNG_IMAGE_SIZE(img));
    // This is the background for alpha composition, so transparent pixels come out white and count
    // as background.
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&img, &white, grey.data(), 0, nullptr)) {
        error = img.message;
        png_image_free(&img);
        return false;
    }
    out = Bitmap(static_cast<int>(img.width), static_cast<int>(img.height));
    for (std::size_t i = 0; i < out.ink.size(); ++i)
        out.ink[i] = grey[i] < 128 ? 1 : 0;
    return true;
}

bool ReadLabelledFolder(const std::filesystem::path& folder, std::vector<LabelledImage>& out,
                        std::string& error)
{
    namespace fs = std::filesystem;
    // Filesystem errors go into ec instead of throwing; only the check at the end reports them.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "not a folder: " + folder.string();
        return false;
    }
    std::vector<fs::path> labels;
    // Only sub-folders with a one-character name become labels, and that character is the label.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_directory() && e.path().filename().string().size() == 1)
            labels.push_back(e.path());
    // Sorting makes the label order, and so the output order, independent of the directory
    // listing.
    std::sort(labels.begin(), labels.end());
    for (const auto& dir : labels) {
        const char label = dir.filename().string()[0];
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            const auto ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".pbm" || ext == ".png"))
                files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::string why;
            // The extension picks the reader. A .pbm may hold several images, and each gets the
            // folder's label.
            if (f.extension() == ".png") {
                LabelledImage li{label, {}};
                if (!ReadPng(f, li.image, why)) {
                    error = f.string() + ": " + why;
                    return false;
                }
                out.push_back(std::move(li));
            } else {
                std::ifstream in(f, std::ios::binary);
                std::vector<Bitmap> images;
                if (!in || !ReadPbmStream(in, images, why)) {
                    // why stays empty when the file could not be opened, so the message falls back
                    // to "cannot read".
                    error = f.string() + ": " + (why.empty() ? "cannot read" : why);
                    return false;
                }
                for (auto& b : images)
                    out.push_back({label, std::move(b)});
            }
        }
    }
    // An iteration error left in ec is reported once after all folders, naming the top folder.
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace icrtrain
