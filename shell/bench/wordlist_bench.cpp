// Loading a word file into the dictionary editor's sorted list (Load File):
// words per second for files of growing size. The rate stays nearly flat
// while a load is sorted in one pass instead of word by word, and so does
// removing many selected entries at once.
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "shell/dictionarywords.h"

namespace {

WordList RandomWords(std::size_t count)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(3, 10), letter('a', 'z');
    WordList words;
    words.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string word;
        for (int n = length(random); n > 0; --n)
            word += static_cast<char>(letter(random));
        words.push_back(std::move(word));
    }
    return words;
}

void LoadSortedWordFile(benchmark::State& state)
{
    const WordList words = RandomWords(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        CEditorWordList list(true);
        list.InsertAll(words);
        benchmark::DoNotOptimize(list.Entries().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LoadSortedWordFile)->Arg(10000)->Arg(50000)->Arg(150000)->Unit(benchmark::kMillisecond);

// Remove Items with every other entry of the list selected.
void RemoveEveryOtherWord(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    CEditorWordList full(true);
    full.InsertAll(RandomWords(count));
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < count; i += 2)
        positions.push_back(i);
    for (auto _ : state) {
        state.PauseTiming();
        CEditorWordList list = full;
        state.ResumeTiming();
        list.Remove(positions);
        benchmark::DoNotOptimize(list.Entries().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RemoveEveryOtherWord)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
