/*
 * Builds a text record of the engine's field answers over labelled sample folders. Each case's
 * folder is read, every image becomes a 300 dpi cell bitmap passed to icrProcessFieldBmp in the
 * case's mode word, and one line is appended per cell. The character sets must already be loaded.
 */
#include "answers.h"

#include <cstdio>
#include <cstdlib>

#include "cell.h"
#include "icrengine/icr.h"

namespace icrtrain {

const std::vector<SampleCase>& ShippedSampleCases()
{
    // A folder may appear more than once with different mode words; each pair is read separately.
    static const std::vector<SampleCase> cases = {
        {"digit", 0x002},  {"formid", 0x002}, {"formid-varied", 0x002}, {"upper", 0x020},
        {"lower", 0x008},  {"upper", 0x040},  {"lower", 0x040},
    };
    return cases;
}

bool RecordAnswers(const std::filesystem::path& sampleRoot, const std::vector<SampleCase>& cases,
                   std::string& text, std::string& error)
{
    // Cleared first, so a failing folder leaves only the lines of the cases read before it.
    text.clear();
    for (const SampleCase& c : cases) {
        std::vector<LabelledImage> images;
        if (!ReadLabelledFolder(sampleRoot / c.folder, images, error))
            return false;
        for (std::size_t i = 0; i < images.size(); ++i) {
            GlobalHandle dib = MakeCellDib(images[i].image, 300);
            char* labels = nullptr;
            char* confidences = nullptr;
            int count = 0;
            // The return value is not checked; a null labels or confidence string is written as
            // empty.
            icrProcessFieldBmp(dib.get(), 0, c.mode, &labels, &confidences, &count);
            char head[96];
            // For example, a cell at index 2 of "digit" labelled '7' with count 1 starts "digit
            // 0x002 2 7: 1 ".
            std::snprintf(head, sizeof head, "%s 0x%03x %zu %c: %d ", c.folder, static_cast<unsigned>(c.mode), i,
                          images[i].label, count);
            text += head;
            text += labels ? labels : "";
            text += '|';
            text += confidences ? confidences : "";
            text += '\n';
            std::free(labels);
            std::free(confidences);
        }
    }
    return true;
}

} // namespace icrtrain
