// Where a hand may write on a printed page of a form: the cells of its text
// boxes, the boxes of its check-box groups and the areas of its barcode and
// image boxes, on the pixel grid of the page renderer (pagerender.h) at a
// given resolution, so that tools outside the program can fill pages in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32types.h"

class CCaptureItem;
class CFormsDoc;

// The form units a printed outline (a text box's cell, a check box) takes
// inside its rectangle: the outline starts max(5, lw / 4) in and is lw wide.
int PrintedOutlineInset(int lineWidth) noexcept;

// A barcode or image box's area in form units; none for an item whose place,
// size or pen (from a damaged file) lies beyond what any form draws.
std::optional<RECT> PrintedCaptureArea(const CCaptureItem& item, double unitsPerInch) noexcept;

struct PrintedCell {
    std::string item;  // the item's name
    const char* kind;  // "cell", "checkbox", "barcode" or "image"
    int index = 0;     // within the item from 0: cells line by line, boxes in label order
    // The writable inside in pixels of the page (top-left at 0,0): the whole
    // pixels inside the outline; right and bottom exclusive.
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Every writable rectangle of page (from 1) at dpi, in drawing order of the
// items; empty for a page outside the form or a resolution outside 10-2400
// (those the renderer refuses).
std::vector<PrintedCell> PrintedCells(const CFormsDoc& form, int page, int dpi);
