// Loading a word file into the dictionary editor's sorted list (Load File):
// words per second for files of growing size. The rate stays nearly flat
// while a load is sorted in one pass instead of word by word.
#include <random>
#include <string>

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

} // namespace
