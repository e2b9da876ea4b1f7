// crftool: inspects and rewrites files that hold form items.
//   crftool dump FILE       every item with all members, one "name = value" per line
//   crftool resave IN OUT   reads IN and writes it again to OUT
#include <cstring>
#include <iostream>

#include "itemfile.h"

namespace {

int usage()
{
    std::cerr << "usage: crftool dump FILE\n"
                 "       crftool resave IN OUT\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    try {
        if (command == "dump" && argc == 3) {
            const std::vector<BYTE> bytes = ReadArchiveFile(argv[2]);
            DumpItemFile(ParseItemFile(bytes), std::cout);
            return 0;
        }
        if (command == "resave" && argc == 4) {
            const std::vector<BYTE> bytes = ReadArchiveFile(argv[2]);
            const ItemFile file = ParseItemFile(bytes);
            WriteArchiveFile(argv[3], StoreItemFile(file));
            return 0;
        }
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
