// The training files chosen in the Write Character Set dialog: one entry per
// title (the file name without its extension, blanks kept), in list order
// (without regard to case, then byte by byte), each with the path it was
// first chosen with. The dialog's window only shows it. No GUI.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CTrainingFileList {
public:
    // Adds chosen paths (program text) for the classifier whose training
    // files end in extension ("apc" or "apd", compared exactly): other paths
    // are skipped, and a title listed already (without regard to case) keeps
    // the path it came with first.
    void AddChosen(const std::vector<std::string>& paths, std::string_view extension);
    void Clear() noexcept { m_entries.clear(); }

    std::vector<std::string> Titles() const;
    // The paths in list order: the order of the records in a written set.
    std::vector<std::filesystem::path> Paths() const;

private:
    struct Entry {
        std::string title;
        std::string path;
    };
    std::vector<Entry> m_entries; // in list order
};
