/*
 * Holds the one session shared by all calls, and the handling of its result tables. InitResults
 * empties candidates and results for a new read. DetachResults moves the reported strings into a
 * list kept in the session, so pointers already handed out survive, and frees the rest. CopyText
 * makes the owned strings, and ResultRect turns a stored rectangle back into page coordinates.
 */
#include "session.h"

#include <algorithm>
#include <cstring>

namespace stavik {

Session& GlobalSession()
{
    // A function-local static: every call returns the same session.
    static Session session;
    return session;
}

void InitResults(Session& s)
{
    Tables& t = s.tables;
    // Every candidate is cleared, not only the first candidateCount.
    for (Candidate& c : t.candidates) {
        c.text.reset();
        c.type.reset();
        c.hits = 0;
    }
    for (std::size_t k = 0; k < t.texts.size(); ++k) {
        t.texts[k] = nullptr;
        t.types[k] = nullptr;
    }
    t.reported = 0;
    t.candidateCount = 0;
    s.read.pageIndex = 0;
    s.read.error = 0;
}

void DetachResults(Session& s)
{
    // Only reported strings reached the caller; each candidate is reported
    // in one slot at most.
    Tables& t = s.tables;
    // Grown by doubling: a caller may keep strings over many reads.
    const std::size_t need = t.detached.size() + 2 * static_cast<std::size_t>(t.reported);
    if (need > t.detached.capacity())
        t.detached.reserve(std::max(need, 2 * t.detached.capacity()));
    for (int k = 0; k < t.reported; ++k) {
        Candidate& c = t.candidates[static_cast<std::size_t>(t.results[static_cast<std::size_t>(k)].candidate)];
        // Moving a string leaves the candidate's pointer null, so a candidate that appears in two
        // slots is not moved twice.
        if (c.text)
            t.detached.push_back(std::move(c.text));
        if (c.type)
            t.detached.push_back(std::move(c.type));
    }
    // Strings of candidates that were never reported are freed here.
    for (Candidate& c : t.candidates) {
        c.text.reset();
        c.type.reset();
    }
}

std::unique_ptr<char[]> CopyText(const char* text)
{
    // The + 1 includes the terminator. No zeroing is needed, since memcpy fills all n bytes.
    const std::size_t n = std::strlen(text) + 1;
    auto copy = std::make_unique_for_overwrite<char[]>(n);
    std::memcpy(copy.get(), text, n);
    return copy;
}

int ResultRect(const Session& s, int n, std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom)
{
    if (n < 1 || n > s.tables.reported)
        return -1;
    const Result& r = s.tables.results[static_cast<std::size_t>(n - 1)];
    if (left && top && right && bottom) {
        // A rotated rectangle is turned back to the page. With pageWidth 1000 and a rect of 100,
        // 200, 300, 220, it becomes left 780, top 100, right 800, bottom 300.
        if (r.rect.rotated) {
            const std::int32_t w = r.pageWidth;
            *left = w - r.rect.bottom;
            *top = r.rect.left;
            *right = w - r.rect.top;
            *bottom = r.rect.right;
        } else {
            *left = r.rect.left;
            *top = r.rect.top;
            *right = r.rect.right;
            *bottom = r.rect.bottom;
        }
    }
    // n and the returned page number are both counted from 1.
    return r.page + 1;
}

void ClearRegion(Session& s)
{
    // Only the four sides are reset; the region's fifth value is left as it was.
    for (int k = 0; k < 4; ++k) {
        s.params.region[static_cast<std::size_t>(k)] = -1;
        s.read.working[static_cast<std::size_t>(k)] = -1;
    }
}

} // namespace stavik
