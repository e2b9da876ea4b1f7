// Line scanning: chooses the rows of a prepared bitmap, turns each into a
// run list, offers the list to the enabled readers forwards and reversed,
// and merges their hits (merge.h).
#pragma once

#include <cstdint>
#include <vector>

#include "rowreader.h"

namespace stavik {

struct InkBitmap;
struct Session;

// Run lengths of one memory row (pixels 0 .. width - 1), alternating white
// and black and starting with white (length 0 when the row starts with ink).
// Stops with the runs so far when `room` runs are stored. Returns the count.
int ExtractRuns(const InkBitmap& b, int memoryRow, int* runs, int room);
// The same walk where a pixel is ink when at least two of the pixels at its
// column in the rows three below, this row and three above are ink. The row
// must have three rows on either side.
int ExtractRunsVoted(const InkBitmap& b, int memoryRow, int* runs, int room);

// Offers every start position of the run list to the readers in order;
// true when any reported a find.
bool DecodeRuns(Session& s, const std::vector<std::unique_ptr<RowReader>>& readers, int row, const int* runs, int n, int quiet);

// Scans one pass over the bitmap (the session's pass flags say which
// directions); returns the number of reported symbols of the read.
int ScanBitmapLines(Session& s, const InkBitmap& b);

} // namespace stavik
