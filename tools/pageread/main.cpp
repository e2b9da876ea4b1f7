// pageread: reads filled-in page images as the program does, without a
// window and without a display, and prints what it found.
//
//   pageread --home DIR IMAGE...
//
// DIR is the program folder (its Forms, charSets and Dictionary are used as
// the program finds them). Every page of every image prints one JSON object
// on its own line (UTF-8): file, page (in the file, from 1), registered, identified,
// form (the form file's name), formId, formPage, and items, those of the
// form's page in reading order, each with name, class, fieldType (text boxes
// only), value (as the record shows it), recognized (the raw text read) and
// confidence (the confidence string). Messages go to standard error; a page
// outside 200-600 dpi is read at 300 dpi. Exit status: 0 when every page was
// read, 1 when any could not be or the output could not be written, 2 for a
// wrong command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/programfolder.h"
#include "common/strings.h"
#include "formmodel/formsdoc.h"
#include "json.h"
#include "platform/services/messagebox.h"
#include "shell/pagereaders.h"
#include "workflow/pageroad.h"
#include "tools/outputstatus.h"

namespace {

int Usage()
{
    std::cerr << "usage: pageread --home DIR IMAGE...\n";
    return 2;
}

// What one page gave.
struct PageResult {
    std::string file;
    int page = 1;
    bool registered = false;
    bool identified = false;
    CFormImageProcessor* processor = nullptr;
    workflow::OpenForm* form = nullptr;
};

std::vector<CFormItem*> ReadingOrder(std::vector<CFormItem*> items)
{
    std::stable_sort(items.begin(), items.end(), [](const CFormItem* a, const CFormItem* b) {
        double ax = 0, ay = 0, bx = 0, by = 0;
        GetItemPosition(*a, ax, ay);
        GetItemPosition(*b, bx, by);
        return ay != by ? ay < by : ax < bx;
    });
    return items;
}

void WriteItem(pageread::JsonWriter& json, workflow::OpenForm& form, CFormItem& item)
{
    json.BeginObject();
    json.Key("name").String(item.GetDisplayName());
    json.Key("class").String(item.GetRuntimeClass()->m_lpszClassName);
    json.Key("fieldType");
    std::string recognized;
    if (auto* text = dynamic_cast<CTextBox*>(&item)) {
        json.Int(text->m_fieldFormat);
        recognized = text->m_recognizedText;
    } else {
        json.Null();
        if (dynamic_cast<CCheckBox*>(&item) || dynamic_cast<CBarCodeBox*>(&item))
            recognized = form.Database().GetItemValueText(item);
    }
    json.Key("value").String(form.Database().GetItemValueText(item));
    json.Key("recognized").String(recognized);
    json.Key("confidence").String(form.Processing().ItemConfidences(&item));
    json.EndObject();
}

void Print(const PageResult& r)
{
    pageread::JsonWriter json;
    json.BeginObject();
    // As given on the command line, UTF-8 like every file name here.
    json.Key("file").Utf8String(r.file);
    json.Key("page").Int(r.page);
    json.Key("registered").Bool(r.registered);
    json.Key("identified").Bool(r.identified);
    const bool known = r.identified && r.processor;
    json.Key("form").OptionalString(known ? std::optional<std::string>(FileTitleFromPath(r.processor->m_formFile, true) + "." +
                                                                     GetFileExtension(r.processor->m_formFile))
                                          : std::nullopt);
    json.Key("formId").OptionalString(known ? std::optional<std::string>(r.processor->m_formId) : std::nullopt);
    json.Key("formPage");
    if (known)
        json.Int(std::atoi(r.processor->m_page.c_str()));
    else
        json.Null();
    json.Key("items").BeginArray();
    if (r.form && known)
        for (CFormItem* item : ReadingOrder(r.form->Processing().PageItems(std::atoi(r.processor->m_page.c_str()))))
            WriteItem(json, *r.form, *item);
    json.EndArray();
    json.EndObject();
    std::cout << json.Text() << '\n' << std::flush;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> images;
    std::string home;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc)
            home = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else
            images.push_back(arg);
    }
    if (home.empty() || images.empty())
        return Usage();
    // The folder named is the one read: one the program's text cannot name
    // would give way to the standard program folder.
    if (!ExactTextFromPath(std::filesystem::absolute(home))) {
        std::cerr << "pageread: " << home << ": its name holds characters the program cannot keep\n";
        return 1;
    }
    ::setenv("ORDAVO_HOME", home.c_str(), 1);
    // Nobody answers questions here: messages go to standard error.
    SetUnattended(true);

    workflow::PreselectedResolution resolution;
    // The classifiers' start-up sets and the dictionaries, as in the program.
    PageReaders readers;
    workflow::PageRoad road(readers.Recognisers(), readers.Dictionaries());
    workflow::DirectFormHost host(false);
    int status = 0;
    for (const std::string& file : images) {
        const std::filesystem::path path(file);
        int pages = 1;
        for (int index = 0; index < pages; ++index) {
            PageResult result;
            result.file = file;
            result.page = index + 1;
            std::unique_ptr<CRasterImage> image = workflow::LoadPageImage(path, index);
            CFormImageProcessor processor;
            if (image) {
                pages = std::max(image->FrameCount(), 1);
                if (workflow::PreparePage(*image, resolution)) {
                    result.identified = road.RegisterAndIdentify(processor, *image);
                    result.registered = processor.m_registered != FALSE;
                    result.processor = &processor;
                    if (result.identified)
                        result.form = road.HandOver(processor, host);
                }
            }
            if (!result.form)
                status = 1;
            Print(result);
            host.CloseFinished();
        }
    }
    return tooloutput::StatusWithOutputWritten("pageread", status);
}
