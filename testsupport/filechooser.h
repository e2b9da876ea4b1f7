// What a file dialog on the screen lists: the toolkit's own filters of a
// wxFileDialog, asked about file names as the dialog asks them about the
// files of a folder. dialog is the wxFileDialog's handle (GetHandle()), which
// is there once the dialog is made (in a ModalDriver step, say).
#pragma once

#include <string>
#include <vector>

namespace ordavo_test {

// The names of the dialog's filters, in the order the dialog offers them.
std::vector<std::string> FileFilterNames(void* dialog);

// Whether the dialog's filter of that index (from 0) lists a file of that
// name; false for an index it does not have.
bool FileFilterLists(void* dialog, int filter, const std::string& name);

} // namespace ordavo_test
