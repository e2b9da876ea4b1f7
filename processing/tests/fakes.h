// Stand-ins for the recognisers and small cell images drawn as text.
#pragma once

#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dib.h"
#include "processing/recognisers.h"

namespace fakes {

// A classifier that answers from a script, one answer per call, then blanks;
// it records the mask of every call and whether it got an image.
class Classifier : public processing::TrainableClassifier {
public:
    // Queues answers: one per character of text, each with the confidence.
    Classifier& Say(std::string_view text, double confidence)
    {
        for (char c : text)
            answers.push_back({c, confidence});
        return *this;
    }
    processing::ClassifierAnswer Classify(HGLOBAL normalized, int mask, int) override
    {
        masks.push_back(mask);
        images.push_back(normalized != nullptr);
        if (answers.empty())
            return {};
        const processing::ClassifierAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void Train(HGLOBAL normalized, std::string_view fieldName, int cellIndex, std::string_view character) override
    {
        trained.push_back({normalized != nullptr, std::string(fieldName), cellIndex, std::string(character)});
    }

    struct Sample {
        bool image;
        std::string fieldName;
        int cellIndex;
        std::string character;
        bool operator==(const Sample&) const = default;
    };
    std::deque<processing::ClassifierAnswer> answers;
    std::vector<int> masks;
    std::vector<bool> images;
    std::vector<Sample> trained;
};

// A hand-print engine that answers from a script: each call takes the next
// (labels, confidences) pair; empty labels or an empty script find nothing.
struct Engine {
    std::deque<std::pair<std::string, std::string>> answers;
    std::vector<int> modes;

    // Queues one answer (empty labels: nothing found).
    static void Say(std::string labels, std::string confidences)
    {
        Instance().answers.emplace_back(std::move(labels), std::move(confidences));
    }

    static Engine& Instance()
    {
        static Engine e;
        return e;
    }
    static void Reset() { Instance() = Engine{}; }
    static void Read(HGLOBAL, int, int mode, char** labels, char** confidences, int* count)
    {
        Engine& e = Instance();
        e.modes.push_back(mode);
        if (e.answers.empty())
            return;
        const auto [l, c] = e.answers.front();
        e.answers.pop_front();
        if (l.empty())
            return;
        *labels = strdup(l.c_str());
        *confidences = strdup(c.c_str());
        *count = static_cast<int>(l.size());
    }
};

// An 8-bit cell image (0 ink, 1 white, rows bottom-up) from rows given top
// first, '#' for ink.
inline GlobalHandle CellFromRows(const std::vector<std::string>& rows)
{
    const long h = static_cast<long>(rows.size()), w = static_cast<long>(rows.front().size());
    const std::size_t stride = DibRowBytes(w, 8);
    GlobalHandle block(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 8 + stride * static_cast<std::size_t>(h)));
    GlobalLockGuard<BITMAPINFOHEADER> p(block.get());
    p->biSize = sizeof(BITMAPINFOHEADER);
    p->biWidth = w;
    p->biHeight = h;
    p->biPlanes = 1;
    p->biBitCount = 8;
    p->biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(h));
    p->biClrUsed = 2;
    p->biXPelsPerMeter = p->biYPelsPerMeter = 11811;
    RGBQUAD* colours = reinterpret_cast<RGBQUAD*>(p.get() + 1);
    colours[1] = RGBQUAD{255, 255, 255, 0};
    for (long y = 0; y < h; ++y) {
        BYTE* out = DibBits(p.get()) + stride * static_cast<std::size_t>(h - 1 - y);
        for (long x = 0; x < w; ++x)
            out[x] = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? 0 : 1;
    }
    return block;
}

inline GlobalHandle DrawnCell(std::initializer_list<std::string_view> rows)
{
    return CellFromRows(std::vector<std::string>(rows.begin(), rows.end()));
}

// A white w x h cell with ink rectangles (columns x0..x1, rows y0..y1 from
// the top, inclusive).
struct Box {
    long x0, y0, x1, y1;
};
inline GlobalHandle BoxCell(long w, long h, std::initializer_list<Box> boxes)
{
    std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (const Box& b : boxes)
        for (long y = b.y0; y <= b.y1; ++y)
            for (long x = b.x0; x <= b.x1; ++x)
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '#';
    return CellFromRows(rows);
}

} // namespace fakes
