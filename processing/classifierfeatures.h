// The run-length measures the two trainable classifiers take of a normalised
// character image, along two families of pixel lines (line groups): the
// secondary reads the stored rows and the columns, the tertiary the
// anti-diagonals walked once in each direction. Training accumulates these
// measures into class records; classification compares them with the records.
//
// A pixel is ink when its byte is 0 (the 8-bit images of the cell pipeline).
// Stored row 0 is the first row in memory, the bottom row of a bottom-up
// image. No state of its own.
#pragma once

#include <vector>

#include "processing/cellimage.h"

namespace processing {

// The pixel lines of one group.
enum class LineFamily {
    Rows,          // line r: stored row r, columns 0 .. W - 1
    Columns,       // line c: column c, stored rows 0 .. H - 1
    Diagonals,     // line i: pixels with row + column = i, increasing column
    DiagonalsBack, // the same lines walked the other way, increasing row
};

// Number of lines of a family in a W x H image: H, W, or W + H - 1.
long LineCount(LineFamily family, long width, long height) noexcept;

// Measures of one line.
struct LineMeasures {
    int ink = 0;   // ink pixels
    int white = 0; // background pixels
    int lead = 0;  // background before the first ink pixel (all of it without ink)
    int trail = 0; // background after the last ink pixel (all of it without ink)
    int runs = 0;  // maximal ink runs
    int length = 0;
    double normInk = 0;   // ink over the group's ink mean (ink itself when the mean is 0)
    double normWhite = 0; // white over the group's background mean (likewise)
};

// Measures of one group.
struct GroupMeasures {
    std::vector<LineMeasures> lines;
    double inkMean = 0;   // trimmed mean of the lengths of every ink run
    double whiteMean = 0; // trimmed mean of the lengths of every background run
    int stroke = 0;       // gaps before non-first ink pixels at least as long as inkMean
    int inkRuns = 0;      // number of ink runs in the group
    long inkTotal = 0;    // ink pixels met along the group: all the ink of the image
};

// Measures a group of an image that is Valid().
GroupMeasures MeasureGroup(const CellImage& image, LineFamily family);

} // namespace processing
