// The format coders behind CRasterImage's dispatch. Each coder is an image of
// its own format type: a decode fills it from a stream, an encode writes a
// shared view of the caller's image. A coder may let std::bad_alloc escape;
// the dispatch turns it into a failed call.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "imaging/library/rasterimage.h"

typedef struct tiff TIFF;

class CRasterBMP : public CRasterImage {
public:
    CRasterBMP() noexcept : CRasterImage(RASTER_FORMAT_BMP) {}
    bool Decode(CRasterStream& stream);
    bool Encode(CRasterStream& stream);
    // Reads the info header that follows the file header; extra holds the
    // bytes of a header longer than 40 (where bit-field masks may sit).
    static bool ReadBitmapInfo(CRasterStream& stream, BITMAPINFOHEADER& header, std::vector<BYTE>* extra = nullptr);
};

struct ExifRecord {
    char version[5] = {};
    char cameraMake[32] = {};
    char cameraModel[40] = {};
    char dateTime[20] = {};
    int width = 0;
    int height = 0;
    int orientation = 0;
    bool isColour = false;
    int process = 0;
    int flashUsed = 0;
    double focalLength = 0;
    double exposureTime = 0;
    double apertureFNumber = 0;
    double distance = 0;
    double ccdWidth = 0;
    double exposureBias = 0;
    int whiteBalance = 0;
    int meteringMode = 0;
    int exposureProgram = 0;
    int isoEquivalent = 0;
    double compressionLevel = 0;
    double focalPlaneXRes = 0;
    double focalPlaneYRes = 0;
    double focalPlaneUnits = 0;
    double xResolution = 0;
    double yResolution = 0;
    double resolutionUnit = 0;
    double brightness = 0;
    char comments[200] = {};
    unsigned thumbnailOffset = 0;
    unsigned thumbnailSize = 0;
    bool isExif = false;
};

class CRasterJPG : public CRasterImage {
public:
    CRasterJPG() noexcept : CRasterImage(RASTER_FORMAT_JPG) {}
    bool Decode(CRasterStream& stream);
    bool Encode(CRasterStream& stream);
    // Scans the markers before the first scan; true when a valid EXIF block
    // was found. The stream position is restored.
    bool ReadExifInfo(CRasterStream& stream) noexcept;
    const ExifRecord& Exif() const noexcept { return m_exif; }
    std::string JpegComment() const { return m_comment; }

    // Parses the body of an APP1 segment (from "Exif"); exposed for tests.
    static bool ParseExifBlock(const BYTE* data, std::size_t length, ExifRecord& exif) noexcept;

private:
    ExifRecord m_exif;
    std::string m_comment;
};

class CRasterPNG : public CRasterImage {
public:
    CRasterPNG() noexcept : CRasterImage(RASTER_FORMAT_PNG) {}
    bool Decode(CRasterStream& stream);
    bool Encode(CRasterStream& stream);
};

class CRasterTIF : public CRasterImage {
public:
    CRasterTIF() noexcept : CRasterImage(RASTER_FORMAT_TIF) {}
    CRasterTIF(const CRasterTIF&) = delete;
    CRasterTIF& operator=(const CRasterTIF&) = delete;
    ~CRasterTIF() override;
    // Decodes the page given by the frame index; the frame count is the
    // number of pages in the file.
    bool Decode(CRasterStream& stream);
    // Writes one page. With append the file stays open for further pages
    // (each a page of a multi-page file) until Close or destruction.
    bool Encode(CRasterStream& stream, bool append);
    bool EncodeBody(TIFF* tif, bool multiPage, int page, int pageCount);
    bool Close() noexcept;

private:
    TIFF* m_out = nullptr;
    bool m_multiPage = false;
    int m_pages = 0;
};

// A libtiff handle reading ("r") or writing ("w", "a") through a stream;
// libtiff's errors for this handle go to sink's last error, and each of its
// warnings sets *warned when warned is given.
TIFF* OpenTiffOverStream(CRasterStream& stream, const char* mode, CRasterImage* sink, bool* warned = nullptr) noexcept;

// The TIFF compressions the image library reads and writes, and whether the
// linked libtiff has each of them.
struct TiffCodec {
    unsigned code;
    const char* name;
    bool configured;
    bool writable;
};
std::vector<TiffCodec> RasterTiffCodecs();
