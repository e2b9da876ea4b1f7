/*
 * Turns bitmap rows into alternating white and black run lists and hands them to the enabled
 * readers. ScanBitmapLines builds the readers with a SessionSink, sets the working region for the
 * pass, and walks memory rows 3 to h-4 at the row step. After a line that finds a symbol, it scans
 * every line for the next ten. ProcessScanLine extracts runs, either plain or voted over three
 * rows, and decodes them forward and/or reversed. For the reversed list it sets mirrorWidth, so
 * the sink maps x back. If nothing was reported at the end of a scan, SelectFallbackResult is
 * tried.
 */
#include "scanner.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "bitmap.h"
#include "merge.h"
#include "session.h"

namespace stavik {

// The order matters: DecodeRuns stops at the first reader that returns true.
std::vector<std::unique_ptr<RowReader>> MakeEnabledReaders(const ReaderContext& c)
{
    const Params& p = c.params;
    std::vector<std::unique_ptr<RowReader>> readers;
    if (p.code39)
        readers.push_back(MakeCode39Reader(c));
    if (p.ean13)
        readers.push_back(MakeEanUpcReader(c, EanMode::Ean13));
    if (p.ean8)
        readers.push_back(MakeEanUpcReader(c, EanMode::Ean8));
    // UPC-A uses the EAN-13 reader and is added only when EAN-13 is off, so that reader is never
    // added twice.
    if (!p.ean13 && p.upca)
        readers.push_back(MakeEanUpcReader(c, EanMode::Ean13));
    if (p.upce)
        readers.push_back(MakeEanUpcReader(c, EanMode::UpcE));
    if (p.code128)
        readers.push_back(MakeCode128Reader(c));
    if (p.itf)
        readers.push_back(MakeItfReader(c));
    if (p.patch)
        readers.push_back(MakePatchReader(c));
    return readers;
}

namespace {

// Builds a run list from any ink test. The first run is white and may be 0 when pixel 0 is ink.
template <typename InkAt>
int WalkRuns(int width, int* runs, int room, InkAt inkAt)
{
    int n = 0;
    bool ink = false;
    int start = 0;
    for (int x = 0; x < width; ++x) {
        if (inkAt(x) == ink)
            continue;
        // When the room is full, the runs so far are returned and the rest of the row is dropped.
        if (n >= room)
            return n;
        runs[n++] = x - start;
        start = x;
        ink = !ink;
    }
    if (n >= room)
        return n;
    // The last run reaches from the last change to the row's end.
    runs[n++] = width - start;
    return n;
}

} // namespace

int ExtractRuns(const InkBitmap& b, int memoryRow, int* runs, int room)
{
    const std::uint8_t* row = b.Row(memoryRow);
    int n = 0;
    bool ink = false;
    int start = 0;
    const int width = b.width;
    for (int x = 0; x < width;) {
        const std::uint8_t byte = row[x >> 3];
        // Whole bytes of the current colour are skipped at once.
        if ((x & 7) == 0 && x + 8 <= width && byte == (ink ? 0xFF : 0x00)) {
            x += 8;
            continue;
        }
        // Bits are read most significant first.
        const bool here = (byte >> (7 - (x & 7))) & 1;
        if (here != ink) {
            if (n >= room)
                return n;
            runs[n++] = x - start;
            start = x;
            ink = here;
        }
        ++x;
    }
    if (n >= room)
        return n;
    runs[n++] = width - start;
    return n;
}

int ExtractRunsVoted(const InkBitmap& b, int memoryRow, int* runs, int room)
{
    const int below = memoryRow - 3, above = memoryRow + 3;
    return WalkRuns(b.width, runs, room, [&](int x) {
        const int votes = (b.Ink(x, below) ? 1 : 0) + (b.Ink(x, memoryRow) ? 1 : 0) + (b.Ink(x, above) ? 1 : 0);
        // A pixel counts as ink when at least two of the three rows have ink there, which smooths
        // out single-row specks.
        return votes >= 2;
    });
}

bool DecodeRuns(Session& s, const std::vector<std::unique_ptr<RowReader>>& readers, int row, const int* runs, int n, int quiet)
{
    // m is n rounded down to even, so the list the readers see ends with a bar.
    const int m = n % 2 == 1 ? n - 1 : n;
    RunRow list{row, runs, m, quiet, s.read.mirrorWidth != 0};
    bool found = false;
    // x starts at the first bar's pixel, which is the width of the leading white run.
    int x = runs[0];
    for (int i = 1; i < m; i += 2) {
        // A bar is tried as a start only if it is the first bar or has at least quiet pixels of
        // white before it.
        if (i == 1 || runs[i - 1] >= quiet) {
            for (const auto& reader : readers) {
                if (reader->Decode(list, i, x)) {
                    found = true;
                    break;
                }
            }
            // In single-result mode the row stops as soon as anything has been reported.
            if (s.params.multiple == 0 && s.tables.reported > 0)
                break;
        }
        // Moves past this bar and the space after it to the next bar.
        x += runs[i] + runs[i + 1];
    }
    return found;
}

namespace {

bool ProcessScanLine(Session& s, const std::vector<std::unique_ptr<RowReader>>& readers, const InkBitmap& b, int memoryRow, std::vector<int>& runs, int quiet)
{
    // One slot is held back for the extra run a reversed list may gain.
    const int room = static_cast<int>(runs.size()) - 1;
    int n = s.params.vote ? ExtractRunsVoted(b, memoryRow, runs.data(), room) : ExtractRuns(b, memoryRow, runs.data(), room);
    if (s.log.IsOpen()) {
        s.log.Printf("Runs = ");
        for (int k = 0; k < n; ++k) {
            s.log.Printf("%2d ", runs[static_cast<std::size_t>(k)]);
            if (k % 10 == 0)
                s.log.Printf("\n");
        }
        s.log.Printf("\n");
    }
    // Memory row 0 is page row h-1; rectangles use page rows.
    const int row = b.height - memoryRow - 1;
    bool result = false;
    if (s.read.forward) {
        s.read.mirrorWidth = 0;
        result = DecodeRuns(s, readers, row, runs.data(), n, quiet);
    }
    if (s.read.reversed && n > 0) {
        // An even list gains a white run of 0, so the reversed list also starts with white: W B W
        // B 0 reverses to 0 B W B W.
        if (n % 2 == 0)
            runs[static_cast<std::size_t>(n++)] = 0;
        std::reverse(runs.begin(), runs.begin() + n);
        // With mirrorWidth set, the sink maps x back to page x. It is cleared afterwards so later
        // forward hits are not mirrored.
        s.read.mirrorWidth = b.width;
        result = DecodeRuns(s, readers, row, runs.data(), n, quiet);
        s.read.mirrorWidth = 0;
    }
    // When both directions run, the result is the reversed pass's answer only.
    return result;
}

} // namespace

int ScanBitmapLines(Session& s, const InkBitmap& b)
{
    const Params& p = s.params;
    // The default quiet zone is 0.05 inch: 15 pixels at 300 dpi.
    const int quiet = p.quietZone != 0 ? p.quietZone : static_cast<int>(static_cast<double>(s.read.dpi) * 0.05);
    const int h = b.height;

    // h - v for a region side, in 64 bits since a side may be any 32-bit
    // value; a side off the page ends at its edge.
    const auto fromEnd = [h](std::int32_t v) {
        // With h = 1000, a side at 100 gives 900; a side beyond the page clamps to 0 or h.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{h} - v, 0, h));
    };
    // The region as this pass sees it, made afresh from parameter 26 for
    // every pass: a left of -1 is the whole page, whatever an earlier read
    // or pass left here.
    auto& work = s.read.working;
    // In the rotated pass the region's sides are swapped and measured from the other end to match
    // the turned bitmap.
    if (p.region[0] == -1)
        work = {-1, -1, -1, -1};
    else if (!s.read.rotated)
        work = {p.region[0], p.region[1], p.region[2], p.region[3]};
    else
        work = {p.region[1], p.region[2] == -1 ? -1 : fromEnd(p.region[2]), p.region[3], fromEnd(p.region[0])};
    // low and high are memory rows, from the region's bottom and top. With h = 1000 and top 100,
    // high is 900.
    const int low = work[3] == -1 ? 0 : fromEnd(work[3]);
    const int high = work[1] == -1 ? h : fromEnd(work[1]);

    SessionSink sink(s);
    const ReaderContext context{s.params, s.log, sink};
    const auto readers = MakeEnabledReaders(context);
    // One run per pixel of the row and the final white run, plus the one a
    // reversed even list gains; only for a bitmap with lines to scan, and one
    // that cannot be had decodes nothing.
    std::vector<int> runs;
    if (h >= 7 && CheckedBlockSize(1, (static_cast<std::int64_t>(b.width) + 3) * std::int64_t{sizeof(int)}) > 0) {
        try {
            runs.resize(static_cast<std::size_t>(b.width) + 3);
        } catch (const std::bad_alloc&) {
            // A failed allocation scans no lines, but the fallback below still runs.
            runs.clear();
        }
    }

    const int step = p.EffectiveRowStep();
    int dense = 0;
    if (!runs.empty()) {
        for (int line = 3; line <= h - 4; ++line) {
            if (line < low || line > high)
                continue;
            // dense keeps every line scanned for ten lines after a find, whatever the step.
            if (line % step == 0 || dense > 0) {
                s.log.Printf("Process line %d\n", line);
                if (ProcessScanLine(s, readers, b, line, runs, quiet))
                    dense = 10;
            }
            // Single-result mode returns at the first report and skips the fallback.
            if (p.multiple == 0 && s.tables.reported > 0)
                return s.tables.reported;
            dense = std::max(0, dense - 1);
        }
    }
    // The fallback is tried only when the scan reported nothing.
    if (s.tables.reported == 0)
        SelectFallbackResult(s);
    return s.tables.reported;
}

} // namespace stavik
