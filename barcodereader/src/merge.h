// Merging of decoded hits into candidates and reported symbols. A hit is a
// text and type read on one row between two x; hits of one text at one place
// add up, and a candidate with enough hits (parameter 8) is reported.
#pragma once

#include "rowreader.h"
#include "session.h"

namespace stavik {

// Takes one hit in the coordinates of the current pass (mirrored back while
// s.read.mirrorWidth is set). Returns 0 when taken, -1 when ignored (outside
// the working region's left and right, 100 symbols reported, or the
// candidate table full).
int RecordBarcode(Session& s, const char* text, const char* type, int row, int startX, int endX);

// True when a hit on `row` between x0 and x1 belongs to candidate c: within
// 0.3 inch of its rows and of its centre, found by the same pass.
bool SameSymbolPlace(const Session& s, const Candidate& c, int row, int x0, int x1);

// When nothing was reported: the candidate with the most hits (the first on
// a tie), if it has at least parameter 4 hits, becomes the only result.
void SelectFallbackResult(Session& s);

class SessionSink final : public HitSink {
public:
    explicit SessionSink(Session& s) : m_s(s) {}
    int Record(const char* text, const char* type, int row, int startX, int endX) override
    {
        return RecordBarcode(m_s, text, type, row, startX, endX);
    }

private:
    Session& m_s;
};

} // namespace stavik
