// Helpers for reader tests: run lists made from element widths, a sink that
// keeps every hit, and a session-free reader context.
#pragma once

#include <string>
#include <vector>

#include "debuglog.h"
#include "params.h"
#include "rowreader.h"

namespace stavik_test {

struct Hit {
    std::string text, type;
    int row, x0, x1;
};

class RecordingSink : public stavik::HitSink {
public:
    int Record(const char* text, const char* type, int row, int x0, int x1) override
    {
        hits.push_back(Hit{text, type, row, x0, x1});
        return 0;
    }
    std::vector<Hit> hits;
};

// A run list: white quiet zone, the elements (bar first) times pixelsPerUnit,
// white quiet zone.
inline std::vector<int> RunsOf(const std::vector<int>& elements, int pixelsPerUnit, int quiet = 40)
{
    std::vector<int> runs{quiet};
    for (int e : elements)
        runs.push_back(e * pixelsPerUnit);
    runs.push_back(quiet);
    return runs;
}

inline std::vector<int> Reversed(std::vector<int> runs)
{
    if (runs.size() % 2 == 0)
        runs.push_back(0);
    return {runs.rbegin(), runs.rend()};
}

// Offers position 1 of the list to one reader; returns what it reports.
inline bool DecodeAt(stavik::RowReader& reader, const std::vector<int>& runs, int quiet = 15)
{
    const int m = static_cast<int>(runs.size()) % 2 == 1 ? static_cast<int>(runs.size()) - 1 : static_cast<int>(runs.size());
    stavik::RunRow row{7, runs.data(), m, quiet};
    return reader.Decode(row, 1, runs[0]);
}

} // namespace stavik_test
