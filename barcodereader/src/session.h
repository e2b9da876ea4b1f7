// The library's one state: parameters, the debug log, the candidate and
// result tables and the read-wide variables. The exported functions work on
// the global session; tests make their own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "debuglog.h"
#include "params.h"

namespace stavik {

inline constexpr int kMaxSymbols = 100; // candidates and reported symbols

struct SymbolRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int16_t rotated = 0; // 0 found by the horizontal pass, 1 by the rotated one
};

struct Candidate {
    // Owned, in blocks that never move: results and the caller's arrays
    // point into them. Null when empty.
    std::unique_ptr<char[]> text;
    std::unique_ptr<char[]> type;
    std::int32_t hits = 0;
    SymbolRect rect;
    std::int32_t page = 0;      // page index, 0 for the first
    std::int32_t pageWidth = 0; // width of the page it was found on, to turn rotated rectangles back
};

struct Result {
    SymbolRect rect;
    std::int32_t page = 0;
    std::int32_t pageWidth = 0;
    int candidate = -1;
};

struct Tables {
    std::array<Candidate, kMaxSymbols> candidates;
    int candidateCount = 0;
    std::array<Result, kMaxSymbols> results;
    // The arrays handed to the caller: entries 0 .. reported - 1 are valid.
    std::array<char*, kMaxSymbols> texts{};
    std::array<char*, kMaxSymbols> types{};
    int reported = 0;
    // Strings InitBarCodeDLL took from the candidates: a caller may still
    // hold them, so they live as long as the session.
    std::vector<std::unique_ptr<char[]>> detached;
};

struct ReadState {
    int pageIndex = 0;
    int lastWidth = 0;  // of the last bitmap handed to the pipeline
    int lastHeight = 0;
    int dpi = 300;      // whole dpi of the bitmap being read
    int error = 0;
    std::array<std::int32_t, 4> working{-1, -1, -1, -1}; // region as the pass sees it
    bool forward = false;
    bool reversed = false;
    bool rotated = false;
    int mirrorWidth = 0; // 0 while decoding forward, the bitmap width while reversed
};

struct Session {
    Params params;
    DebugLog log;
    Tables tables;
    ReadState read;
};

// The state behind the exported functions.
Session& GlobalSession();

// Frees the last read's strings and empties the tables before a read.
void InitResults(Session& s);

// Hands the reported strings to the session's detached list, where they
// stay valid, and leaves the candidates without strings. Strong guarantee
// on std::bad_alloc.
void DetachResults(Session& s);

// A copy of text in a block of its own.
std::unique_ptr<char[]> CopyText(const char* text);

// Rectangle of reported symbol n (from 1) in page coordinates; returns the
// page number from 1, or -1. A null out pointer writes nothing.
int ResultRect(const Session& s, int n, std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom);

// Resets the scan region (parameter 26 and the working region) to the whole page.
void ClearRegion(Session& s);

} // namespace stavik
