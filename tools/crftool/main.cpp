// crftool: inspects and rewrites form files (.crf) and the other files that
// hold form items (templates, the designer's clipboard file).
//   crftool dump FILE       every stored member, one "name = value" per line
//   crftool resave IN OUT   reads IN and writes it again to OUT (forms as the
//                           newest version)
//   crftool createdb FORM.crf [DBFILE]
//                           makes the form's database (by default in the
//                           database folder of the program folder)
//   crftool records DBFILE  prints the rows of a form database, one per line
//                           (a password comes from ORDAVO_DB_PASSWORD)
//   crftool render FORM.crf PAGE DPI OUT.png
//                           the page as printed, as a PNG (needs a display;
//                           status 2 without one)
//   crftool cells FORM.crf PAGE DPI
//                           the writable rectangles of that printed page in
//                           its pixels: item kind index left top right bottom
// A file whose name ends in .crf (any case) is read as a whole form; any
// other as a list of items with an optional bounding rectangle.
#include <cstring>
#include <iostream>

#include "formmodel/formsdoc.h"
#include "dbcommands.h"
#include "itemfile.h"
#include "pagecommands.h"
#include "platform/db/database.h"
#include "tools/outputstatus.h"

namespace {

int usage()
{
    std::cerr << "usage: crftool dump FILE\n"
                 "       crftool resave IN OUT\n"
                 "       crftool createdb FORM.crf [DBFILE]\n"
                 "       crftool records DBFILE\n"
                 "       crftool render FORM.crf PAGE DPI OUT.png\n"
                 "       crftool cells FORM.crf PAGE DPI\n";
    return 2;
}

bool IsFormFile(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext == ".crf";
}

std::unique_ptr<CFormsDoc> ReadForm(const std::vector<BYTE>& bytes)
{
    auto doc = std::make_unique<CFormsDoc>();
    doc->SetCatalogue(nullptr);
    CArchive ar(bytes);
    doc->Serialize(ar);
    return doc;
}

int Run(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    try {
        if (command == "dump" && argc == 3) {
            const std::vector<BYTE> bytes = ReadArchiveFile(argv[2]);
            if (IsFormFile(argv[2]))
                DumpFormFile(*ReadForm(bytes), std::cout);
            else
                DumpItemFile(ParseItemFile(bytes), std::cout);
            return 0;
        }
        if (command == "resave" && argc == 4) {
            const std::vector<BYTE> bytes = ReadArchiveFile(argv[2]);
            if (IsFormFile(argv[2]))
                WriteArchiveFile(argv[3], ReadForm(bytes)->SaveToBytes());
            else
                WriteArchiveFile(argv[3], StoreItemFile(ParseItemFile(bytes)));
            return 0;
        }
        if (command == "createdb" && (argc == 3 || argc == 4))
            return CreateDatabaseCommand(*ReadForm(ReadArchiveFile(argv[2])), argc == 4 ? argv[3] : "");
        if (command == "records" && argc == 3)
            return PrintRecordsCommand(argv[2], std::cout);
        if (command == "render" && argc == 6)
            return RenderPageCommand(*ReadForm(ReadArchiveFile(argv[2])), argv[3], argv[4], argv[5], argv[0]);
        if (command == "cells" && argc == 5)
            return PrintCellsCommand(*ReadForm(ReadArchiveFile(argv[2])), argv[3], argv[4], std::cout);
    } catch (const db::Error& e) {
        std::cerr << "crftool: " << argv[2] << ": " << e.what() << '\n';
        return 1;
    } catch (const ArchiveError& e) {
        if (e.kind() == ArchiveError::Kind::Io)
            std::cerr << "crftool: " << e.what() << '\n';
        else
            std::cerr << "crftool: " << argv[2] << ": " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "crftool: " << argv[2] << ": " << e.what() << '\n';
        return 1;
    }
    return usage();
}

} // namespace

int main(int argc, char** argv)
{
    return tooloutput::StatusWithOutputWritten("crftool", Run(argc, argv));
}
