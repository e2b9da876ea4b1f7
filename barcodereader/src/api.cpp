// The eleven exported functions: C linkage over the global session. Nothing
// else leaves the library (see stavik.map).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include "params.h"
#include "pipeline.h"
#include "session.h"
#include "stavik.h"
#include "tiffpage.h"

using stavik::GlobalSession;

extern "C" {

STAVIK_API int ReadBarCode(const char* path, char*** texts, char*** types)
{
    stavik::Session& s = GlobalSession();
    int result = STAVIK_ERR_OPEN;
    try {
        result = path ? stavik::ReadTiff(s, path) : (stavik::InitResults(s), STAVIK_ERR_OPEN);
    } catch (const std::bad_alloc&) {
        // Nothing may leave a C function: memory that runs out is a read
        // that fails for memory.
        stavik::InitResults(s);
        result = STAVIK_ERR_MEMORY;
    }
    if (texts)
        *texts = s.tables.texts.data();
    if (types)
        *types = s.tables.types.data();
    return result;
}

STAVIK_API int ReadBarCodeFromBitmap(const StavikBitmap* bitmap, float dpi, char*** texts, char*** types)
{
    stavik::Session& s = GlobalSession();
    stavik::InitResults(s);
    s.read.pageIndex = 0;
    int result = 0;
    try {
        if (bitmap)
            result = stavik::ReadBitmap(s, *bitmap, dpi, 1);
    } catch (const std::bad_alloc&) {
        stavik::InitResults(s);
        result = STAVIK_ERR_MEMORY;
    }
    if (texts)
        *texts = s.tables.texts.data();
    if (types)
        *types = s.tables.types.data();
    return result;
}

STAVIK_API void SetBarCodeParam(short number, const void* value)
{
    stavik::Session& s = GlobalSession();
    stavik::SetParameter(s.params, s.log, number, value);
}

STAVIK_API void GetBarCodeParam(short number, void* value)
{
    stavik::Session& s = GlobalSession();
    stavik::GetParameter(s.params, s.log, number, value);
}

STAVIK_API int GetBarCodePos(int n, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    return stavik::ResultRect(GlobalSession(), n, left, top, right, bottom);
}

STAVIK_API int InitBarCodeDLL(void)
{
    // The last read's strings stay valid for a caller that still holds
    // them: they leave the candidates, so the next read does not free them.
    stavik::Session& s = GlobalSession();
    try {
        stavik::DetachResults(s);
    } catch (const std::bad_alloc&) {
        // No room to keep them: they stay with the candidates until the
        // next read, as without this call.
    }
    stavik::ClearRegion(s);
    return 0;
}

STAVIK_API StavikBitmap* LoadTIFImage(const char* path, short page, short* photometric)
{
    if (!path)
        return nullptr;
    stavik::Session& s = GlobalSession();
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(stavik::OpenTiffAtPage(s, path, page), [](TIFF* t) {
        if (t)
            TIFFClose(t);
    });
    if (!tif)
        return nullptr;
    stavik::TiffPage loaded;
    if (stavik::LoadTiffPage(s, tif.get(), loaded) != 0)
        return nullptr;
    auto* record = static_cast<StavikBitmap*>(std::malloc(sizeof(StavikBitmap)));
    if (!record)
        return nullptr;
    *record = loaded.bitmap;
    record->bmBits = loaded.bits.release();
    if (photometric)
        *photometric = loaded.photometric;
    return record;
}

STAVIK_API short GetTIFPageCount(const char* path)
{
    return path ? static_cast<short>(stavik::CountTiffPages(path)) : 0;
}

STAVIK_API int StavikFree(void* block)
{
    std::free(block);
    return 0;
}

STAVIK_API int RegisterOCX(int, int, const char* path)
{
    // There are no component libraries to register here: nothing is loaded
    // or run, and the answer is the one for a library that cannot be loaded.
    stavik::Session& s = GlobalSession();
    s.log.Printf("Register OCX %s: LoadLibrary Failed\n", path ? path : "");
    return -2;
}

STAVIK_API int MySystem(void*, int, const char* path)
{
    if (!path || !*path)
        return 0;
    // The desktop's opener with the path as its one argument, never through a
    // shell, in the path's folder. The opener runs detached: an intermediate
    // child starts it and ends at once, so nothing is left to reap.
    std::string folder;
    std::string file = path;
    if (const char* slash = std::strrchr(path, '/')) {
        folder.assign(path, static_cast<std::size_t>(slash - path));
        // A path relative to the caller's folder would name another file
        // from the file's own folder: the opener gets it made absolute.
        std::error_code error;
        if (path[0] != '/')
            if (auto absolute = std::filesystem::absolute(path, error); !error)
                file = absolute.string();
    }
    const pid_t child = fork();
    if (child < 0)
        return 0;
    if (child == 0) {
        if (fork() == 0) {
            if (!folder.empty() && chdir(folder.c_str()) != 0)
                _exit(127);
            const int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, STDIN_FILENO);
                if (devnull > STDERR_FILENO)
                    close(devnull);
            }
            char* const argv[] = {const_cast<char*>("xdg-open"), file.data(), nullptr};
            execvp("xdg-open", argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

} // extern "C"
