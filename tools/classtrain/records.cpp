/*
 * Turns folders of labelled character images into classifier records. ReadPool reads each label's
 * images, takes an evenly spread share of them, and normalises each one for a text field of the
 * mask, and also for a second field type when one is given. BuildRecords then splits each label's
 * samples into look-alike groups with k-means over coarse block pictures. It makes one record per
 * group from the samples nearest that group's middle. The grouping is seeded per label, so the
 * same seed and samples give the same records.
 */
#include "records.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>

#include "cell.h"
#include "parallel.h"
#include "processing/cellimage.h"
#include "processing/normalisation.h"
#include "rng.h"
#include "samples.h"

namespace classtrain {

namespace fs = std::filesystem;

namespace {

// The coarse picture k-means groups by: ink share of 5 x 4 blocks.
constexpr int kBlockW = 5, kBlockH = 4;
// This gives 12 by 19 blocks, 228 values in all, each the share of its 20 pixels that carry ink,
// from 0 to 1.
constexpr int kCoarseW = 60 / kBlockW, kCoarseH = 76 / kBlockH;
using Coarse = std::vector<float>;

Coarse CoarsePicture(HGLOBAL image)
{
    const processing::CellImage cell(image);
    Coarse v(static_cast<std::size_t>(kCoarseW * kCoarseH), 0.0f);
    // An invalid image, or one that is not 60 by 76, gives all zeros, so such samples group
    // together.
    if (!cell.Valid() || cell.Width() != 60 || cell.Height() != 76)
        return v;
    for (long r = 0; r < 76; ++r)
        for (long c = 0; c < 60; ++c)
            if (cell.Ink(c, r))
                v[static_cast<std::size_t>((r / kBlockH) * kCoarseW + c / kBlockW)] += 1.0f / (kBlockW * kBlockH);
    return v;
}

// Squared Euclidean distance; both pictures must have the same length.
double Distance(const Coarse& a, const Coarse& b)
{
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double e = a[i] - b[i];
        d += e * e;
    }
    return d;
}

// Groups of sample indexes, largest first; each group's members nearest its
// middle first.
std::vector<std::vector<std::size_t>> Group(const std::vector<Coarse>& pictures, int k, std::uint64_t seed)
{
    const std::size_t n = pictures.size();
    // k is held to 1 .. n. pictures must not be empty, because the first centre is drawn from
    // them.
    k = std::max(1, std::min<int>(k, static_cast<int>(n)));
    icrtrain::Rng rng(seed);
    // k-means++ seeding.
    std::vector<Coarse> centres{pictures[static_cast<std::size_t>(rng.below(static_cast<int>(n)))]};
    std::vector<double> nearest(n, std::numeric_limits<double>::max());
    while (static_cast<int>(centres.size()) < k) {
        double total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // nearest keeps each sample's squared distance to its closest centre, checked each
            // round only against the newest centre.
            nearest[i] = std::min(nearest[i], Distance(pictures[i], centres.back()));
            total += nearest[i];
        }
        // Every sample already sits on a centre, so seeding stops with fewer than k centres.
        if (total <= 0)
            break;
        // A sample is picked with a chance in proportion to its distance. chosen starts at n - 1
        // in case rounding leaves pick just above zero.
        double pick = rng.uniform() * total;
        std::size_t chosen = n - 1;
        for (std::size_t i = 0; i < n; ++i) {
            pick -= nearest[i];
            if (pick < 0) {
                chosen = i;
                break;
            }
        }
        centres.push_back(pictures[chosen]);
    }
    std::vector<std::size_t> assignment(n, 0);
    for (int iteration = 0; iteration < 30; ++iteration) {
        // The first pass always counts as changed, so the centres are recomputed at least once;
        // ties go to the lower centre index.
        bool changed = iteration == 0;
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t best = 0;
            double bestDistance = std::numeric_limits<double>::max();
            for (std::size_t c = 0; c < centres.size(); ++c) {
                const double d = Distance(pictures[i], centres[c]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            changed = changed || assignment[i] != best;
            assignment[i] = best;
        }
        if (!changed)
            break;
        std::vector<Coarse> sums(centres.size(), Coarse(pictures[0].size(), 0.0f));
        std::vector<int> counts(centres.size(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < pictures[i].size(); ++j)
                sums[assignment[i]][j] += pictures[i][j];
            ++counts[assignment[i]];
        }
        // A centre with no samples keeps its old value.
        for (std::size_t c = 0; c < centres.size(); ++c)
            if (counts[c] > 0)
                for (std::size_t j = 0; j < sums[c].size(); ++j)
                    centres[c][j] = sums[c][j] / static_cast<float>(counts[c]);
    }
    std::vector<std::vector<std::size_t>> groups(centres.size());
    for (std::size_t i = 0; i < n; ++i)
        groups[assignment[i]].push_back(i);
    for (std::size_t c = 0; c < groups.size(); ++c)
        std::stable_sort(groups[c].begin(), groups[c].end(), [&](std::size_t a, std::size_t b) {
            return Distance(pictures[a], centres[c]) < Distance(pictures[b], centres[c]);
        });
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const auto& g) { return g.empty(); }),
                 groups.end());
    // Groups of equal size are ordered by the index of the member nearest their middle, so the
    // order is the same on every run.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return a.size() != b.size() ? a.size() > b.size() : a.front() < b.front();
    });
    return groups;
}

} // namespace

bool ReadPool(const std::vector<fs::path>& folders, std::string_view filter, int pool, int mask, int alsoType,
              int threads, std::vector<Normalised>& out, std::string& error)
{
    // Every label's files, over all folders, in order.
    std::map<char, std::vector<fs::path>> files;
    // order keeps the labels in the order first met, across all folders.
    std::vector<char> order;
    for (const auto& folder : folders) {
        LabelFiles labels;
        if (!ListLabelFiles(folder, labels, error))
            return false;
        for (const auto& [label, pbms] : labels) {
            // An empty filter keeps every label.
            if (!filter.empty() && filter.find(label) == std::string_view::npos)
                continue;
            if (!files.count(label))
                order.push_back(label);
            auto& list = files[label];
            list.insert(list.end(), pbms.begin(), pbms.end());
        }
    }
    for (const char label : order) {
        std::vector<icrtrain::Bitmap> images;
        // A read error stops the whole pool at once; out may already hold the samples of earlier
        // labels.
        for (const auto& f : files[label])
            if (!ReadPack(f, images, error))
                return false;
        // Evenly spread over the files, so every source of the label is in.
        const std::size_t take = std::min(images.size(), static_cast<std::size_t>(std::max(1, pool)));
        std::vector<Normalised> chosen(take), also(take);
        // Each worker writes only slot i of chosen and also, so the workers touch disjoint slots.
        icrtrain::ParallelFor(take, threads, [&](std::size_t i, int) {
            // Image i * size / take is used: 10 images with take 4 use images 0, 2, 5 and 7.
            const icrtrain::Bitmap& b = images[i * images.size() / take];
            const GlobalHandle cell = icrtrain::MakeCellDib(b, 300);
            chosen[i].label = also[i].label = label;
            chosen[i].image.reset(processing::NormalizeCharacter(cell.get(), "Field", mask, 0));
            if (alsoType == 0)
                return;
            // The same character in a field of the other type, when that
            // normalises it differently.
            also[i].image.reset(processing::NormalizeCharacter(cell.get(), "Field", mask, alsoType));
            const std::size_t size = GlobalSize(also[i].image.get());
            // The other-type sample is dropped when its bytes equal the text-field one, so the
            // same picture is not counted twice.
            if (chosen[i].image && also[i].image && GlobalSize(chosen[i].image.get()) == size &&
                std::memcmp(GlobalLockGuard<BYTE>(chosen[i].image.get()).get(),
                            GlobalLockGuard<BYTE>(also[i].image.get()).get(), size) == 0)
                also[i].image.reset();
        });
        // The label's text-field samples come first, then its other-type ones; samples whose
        // normalisation gave no image are left out.
        for (auto* list : {&chosen, &also})
            for (auto& n : *list)
                if (n.image)
                    out.push_back(std::move(n));
    }
    return true;
}

namespace {

using Members = std::vector<const Normalised*>; // nearest the group's middle first

template <class Record>
Record RecordOf(const Members& group, int samples)
{
    // group must not be empty; its first member gives the label.
    const char label = group.front()->label;
    Record r = processing::StartRecord<Record>("Char_" + LabelFolder(label), std::string(1, label), 60, 76);
    // A positive samples value keeps that many members nearest the middle: a group of 50 with
    // samples 10 uses its 10 most central members. Zero uses all of them.
    const std::size_t take =
        samples > 0 ? std::min(group.size(), static_cast<std::size_t>(samples)) : group.size();
    for (std::size_t i = 0; i < take; ++i)
        processing::AddSample(r, processing::CellImage(group[i]->image.get()));
    return r;
}

// Groups the samples by likeness into at most k groups.
std::vector<Members> GroupsOf(const Members& samples, int k, std::uint64_t seed)
{
    std::vector<Coarse> pictures;
    for (const Normalised* s : samples)
        pictures.push_back(CoarsePicture(s->image.get()));
    std::vector<Members> groups;
    // Group returns sample indexes, which are mapped back to the pointers here.
    for (const auto& indexes : Group(pictures, k, seed)) {
        Members g;
        for (const std::size_t i : indexes)
            g.push_back(samples[i]);
        groups.push_back(std::move(g));
    }
    return groups;
}

} // namespace

template <class Record>
std::vector<Record> BuildRecords(const std::vector<const Normalised*>& samples, const RecordOptions& o)
{
    std::vector<char> labels;
    std::vector<Members> byLabel;
    for (const Normalised* s : samples) {
        // Labels are kept in first-met order and found by linear search; byLabel[i] holds label
        // i's samples in input order.
        auto at = std::find(labels.begin(), labels.end(), s->label);
        if (at == labels.end()) {
            labels.push_back(s->label);
            byLabel.emplace_back();
            at = labels.end() - 1;
        }
        byLabel[static_cast<std::size_t>(at - labels.begin())].push_back(s);
    }
    std::vector<std::vector<Members>> groups(labels.size());
    icrtrain::ParallelFor(labels.size(), o.threads, [&](std::size_t l, int) {
        // Each label gets its own seed: label 'A' (0x41) uses o.seed ^ (0x41 << 40). Runs
        // therefore repeat for a given seed, whatever the thread count, since each worker writes
        // only groups[l].
        groups[l] = GroupsOf(byLabel[l], o.records, o.seed ^ (static_cast<std::uint64_t>(labels[l] & 0xFF) << 40));
    });
    std::vector<Record> records;
    // Records come out label by label in first-met order, with each label's groups largest first.
    for (const auto& list : groups)
        for (const Members& g : list)
            records.push_back(RecordOf<Record>(g, o.samples));
    return records;
}

// Instantiated for the two record types that main builds.
template std::vector<processing::CSecondaryCharClass> BuildRecords(const std::vector<const Normalised*>&,
                                                                   const RecordOptions&);
template std::vector<processing::CTertiaryCharClass> BuildRecords(const std::vector<const Normalised*>&,
                                                                  const RecordOptions&);

} // namespace classtrain
