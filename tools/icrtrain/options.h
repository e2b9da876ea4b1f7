// The numbers on the trainers' command lines (icrtrain and classtrain): the
// values of --key options and numeric arguments, each read as a whole number
// (decimal, or hexadecimal as "0x10000") or a decimal fraction within its
// range. A value that is not one is named on standard error
// ("icrtrain: bad --epochs: ten (a whole number from 1 to 10000)") and makes
// the command line wrong: the caller asks Bad() once everything is read.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace icrtrain {

// The range of --dpi, the resolution written into the cell images read.
constexpr long long kMinCellDpi = 10, kMaxCellDpi = 2400;

// A whole number in decimal or hexadecimal ("0x" first), blanks around it allowed.
std::optional<long long> ParseWhole(std::string_view text);

class NumberOptions {
public:
    NumberOptions(std::string tool, const std::map<std::string, std::string>& options)
        : m_tool(std::move(tool)), m_options(options)
    {
    }

    // The value of --key, or fallback when the option is not given.
    long long Whole(const char* key, long long fallback, long long low, long long high);
    double Fraction(const char* key, double fallback, double low, double high);
    // A comma-separated list of whole numbers.
    std::vector<int> Wholes(const char* key, std::vector<int> fallback, int low, int high);
    // One of the listed values.
    long long OneOf(const char* key, long long fallback, std::initializer_list<long long> allowed);
    // --threads (1 to 256) and --seed (not negative).
    int Threads(int fallback);
    std::uint64_t Seed(std::uint64_t fallback);
    // A numeric argument, named as "bad NAME: text".
    long long Argument(const char* name, const std::string& text, long long low, long long high);

    // True when any value read so far was refused.
    bool Bad() const noexcept { return m_bad; }

private:
    const std::string* Find(const char* key) const;
    void Refuse(const std::string& what, const std::string& text, const std::string& expected);

    std::string m_tool;
    const std::map<std::string, std::string>& m_options;
    bool m_bad = false;
};

} // namespace icrtrain
