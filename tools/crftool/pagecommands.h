// The page commands of crftool: a printed page as an image, and where a hand
// may write on it, on the same pixel grid.
//   render FORM.crf PAGE DPI OUT.png   the page as printed (needs a display;
//                                      status 2 when there is none)
//   cells FORM.crf PAGE DPI            one line per writable rectangle:
//                                      item kind index left top right bottom
// Both answer 1 with a message for a page or resolution the form cannot be
// printed at.
#pragma once

#include <ostream>
#include <string>

class CFormsDoc;

// The exit status of render: 0 when the PNG was written.
int RenderPageCommand(const CFormsDoc& form, const std::string& page, const std::string& dpi, const std::string& out,
                      const char* programName);
int PrintCellsCommand(const CFormsDoc& form, const std::string& page, const std::string& dpi, std::ostream& out);
