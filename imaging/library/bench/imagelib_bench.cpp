// Decode and encode of a 300-dpi letter page in each format, next to the codec
// library's own plain decode of the same file in the same run.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "imaging/library/rasterimage.h"
#include "platform/dib.h"

namespace {

namespace fs = std::filesystem;

// A form-like page: ruled lines, boxes and blobs of hand-print size.
CRasterImage MakePage()
{
    CRasterImage page(2550, 3300, 1);
    page.SetPaletteEntry(0, 0, 0, 0);
    page.SetPaletteEntry(1, 255, 255, 255);
    page.FillBits(0xFF);
    page.SetHorzDpi(300);
    page.SetVertDpi(300);
    std::mt19937 rng(7);
    auto ink = [&](long x0, long y0, long w, long h) {
        for (long y = y0; y < y0 + h && y < 3300; ++y)
            for (long x = x0; x < x0 + w && x < 2550; ++x)
                page.StorePixelIndex(x, y, 0);
    };
    for (long y = 200; y < 3100; y += 90)
        ink(150, y, 2250, 3);
    for (int i = 0; i < 4000; ++i)
        ink(static_cast<long>(rng() % 2450), static_cast<long>(rng() % 3200), 3 + static_cast<long>(rng() % 25),
            3 + static_cast<long>(rng() % 30));
    return page;
}

struct Files {
    fs::path dir;
    fs::path bmp, png, tif, jpg;
    CRasterImage page;
    CRasterImage grey;
    Files()
    {
        dir = fs::temp_directory_path() / ("ordavo-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        CRasterImage made = MakePage();
        page.Transfer(made);
        grey.CopyFrom(page);
        grey.ConvertToGrey();
        bmp = dir / "page.bmp";
        png = dir / "page.png";
        tif = dir / "page.tif";
        jpg = dir / "page.jpg";
        if (!page.SaveToFile(bmp, RASTER_FORMAT_BMP) || !page.SaveToFile(png, RASTER_FORMAT_PNG) ||
            !page.SaveToFile(tif, RASTER_FORMAT_TIF) || !grey.SaveToFile(jpg, RASTER_FORMAT_JPG))
            std::abort();
    }
    ~Files()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Files& Data()
{
    static Files files;
    return files;
}

void Decode(benchmark::State& state, const fs::path& path, int type)
{
    for (auto _ : state) {
        CRasterImage image;
        if (!image.LoadFromFile(path, type))
            state.SkipWithError(image.LastError());
        benchmark::DoNotOptimize(image.RowBits(0));
    }
}

void Encode(benchmark::State& state, CRasterImage& image, int type)
{
    std::FILE* f = std::tmpfile();
    for (auto _ : state) {
        std::rewind(f);
        if (!image.Encode(f, type))
            state.SkipWithError(image.LastError());
        std::fflush(f);
    }
    std::fclose(f);
}

// ---- the codec libraries on their own ----

void LibtiffStrips(benchmark::State& state)
{
    const std::string path = Data().tif.string();
    for (auto _ : state) {
        TIFF* t = TIFFOpen(path.c_str(), "r");
        std::vector<unsigned char> buffer(static_cast<std::size_t>(TIFFStripSize(t)));
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s)
            TIFFReadEncodedStrip(t, s, buffer.data(), -1);
        benchmark::DoNotOptimize(buffer.data());
        TIFFClose(t);
    }
}

void LibpngRows(benchmark::State& state)
{
    const std::string path = Data().png.string();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)))
            std::abort();
        png_init_io(png, f);
        png_read_info(png, info);
        std::vector<unsigned char> row(png_get_rowbytes(png, info));
        for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y)
            png_read_row(png, row.data(), nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        benchmark::DoNotOptimize(row.data());
    }
}

void LibjpegScanlines(benchmark::State& state)
{
    const std::string path = Data().jpg.string();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f);
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        std::vector<unsigned char> row(static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        benchmark::DoNotOptimize(row.data());
    }
}

// BMP has no codec library: the packed-DIB file reader stands in.
void DibFileRead(benchmark::State& state)
{
    for (auto _ : state) {
        std::ifstream in(Data().bmp, std::ios::binary);
        GlobalHandle h(ReadDibFile(in));
        benchmark::DoNotOptimize(h.get());
    }
}

} // namespace

BENCHMARK_CAPTURE(Decode, bmp, Data().bmp, RASTER_FORMAT_BMP)->Unit(benchmark::kMillisecond);
BENCHMARK(DibFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, png, Data().png, RASTER_FORMAT_PNG)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngRows)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, tif, Data().tif, RASTER_FORMAT_TIF)->Unit(benchmark::kMillisecond);
BENCHMARK(LibtiffStrips)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, jpg, Data().jpg, RASTER_FORMAT_JPG)->Unit(benchmark::kMillisecond);
BENCHMARK(LibjpegScanlines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, bmp, Data().page, RASTER_FORMAT_BMP)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, png, Data().page, RASTER_FORMAT_PNG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, tif, Data().page, RASTER_FORMAT_TIF)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, jpg, Data().grey, RASTER_FORMAT_JPG)->Unit(benchmark::kMillisecond);
