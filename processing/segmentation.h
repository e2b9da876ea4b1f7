// Splitting the cleaned cell of a one-cell free field into character images.
#pragma once

#include <vector>

#include "platform/globalmem.h"

namespace processing {

// The character images of a cell image (8-bit, 0 ink, rows bottom-up), left
// to right: one per run of ink columns; a blank image (no ink) wherever the
// gap before a run is wider than both 1.75 times the mean gap and half the
// mean run width (a space); runs more than twice as wide as high cut into
// pieces of the mean width (touching characters); and runs lower than half the
// cell (punctuation) widened to the full height and into the gaps beside them.
// Empty for a cell without ink or an image that is not an 8-bit DIB; an image
// that cannot be allocated is left out.
std::vector<GlobalHandle> SegmentCharacters(HGLOBAL cell);

} // namespace processing
