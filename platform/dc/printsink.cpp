#include "platform/dc/printsink.h"

#include <cstdlib>
#include <memory>

#include "platform/dc/pdfdc.h"

namespace {

// Destroyed at exit, which finishes a file nobody finished.
std::unique_ptr<CPdfDocument>& sinkDocument()
{
    static std::unique_ptr<CPdfDocument> document;
    return document;
}

} // namespace

std::optional<std::filesystem::path> PrintToFilePath()
{
    const char* value = std::getenv("ORDAVO_PRINT_TO_FILE");
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

CPdfDocument* PrintToFileDocument()
{
    const auto path = PrintToFilePath();
    if (!path)
        return nullptr;
    auto& document = sinkDocument();
    if (document && document->Path() != *path)
        document.reset(); // the variable now names another file: the old one is finished
    if (!document)
        document = std::make_unique<CPdfDocument>(*path);
    return document.get();
}

bool FinishPrintToFile(std::string* error)
{
    auto& document = sinkDocument();
    if (!document)
        return true;
    const bool ok = document->Finish();
    if (!ok && error)
        *error = document->Error();
    return ok;
}
