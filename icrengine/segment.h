// Character segmentation: the blobs of a field that may hold several
// hand-printed characters become character blobs, left to right, and rejects.
// Every measure is scaled by the stroke width (median run length) and the
// tallest blob's height.
#pragma once

#include <span>

#include "icrengine/blobs.h"

namespace icr {

// One blob from several: the box around them all, their rasters OR-ed in and
// their pixel counts added. At least one part.
Blob blobUnion(std::span<const Blob* const> parts);
// Merges blob src into blob dst of the same list: the union box, src's raster
// then dst's OR-ed in; the new blob takes dst's place and src's entry goes.
void mergeWithinBlobs(BlobList& list, int dst, int src);
// Merges blob src of srcList into blob dst of dstList; src's entry goes.
void mergeAmongBlobs(BlobList& dstList, int dst, BlobList& srcList, int src);

// The blob tests of segmentation, exposed for the tests.
bool blobIsTiny(const Blob& b, int esw);
bool blobIsSmall(const Blob& b, int esw);
bool blobIsStrokeLike(const Blob& b, int esw);
// d lies above c within two stroke widths of c's left edge line.
bool blobIsNear(const Blob& d, const Blob& c, int esw);
// b is a short stroke hanging from the upper half of a.
bool blobIsAttached(const Blob& a, const Blob& b, int esw);

// Composes the blobs of the list into characters: merges broken strokes,
// returns specks and dots to their characters, joins hanging strokes, orders
// by centre column and moves noise to the rejects.
void composeFieldChars(BlobList& list, std::span<const int> runLengths, BlobList& rejects);
// The first stage of the above, with the stroke width given.
void composeChars8(BlobList& list, BlobList& rejects, int esw);

} // namespace icr
