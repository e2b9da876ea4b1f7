/*
 * Reads and writes the record of shipped files and the list of earlier versions, and computes the
 * stamp and SHA-256 of a file that seeding compares against them. ReadPieces streams a file
 * through a callback. ReadLines builds on it for both Load methods, and Sha256OfFile feeds the
 * pieces to an OpenSSL digest. ShippedRecord::Load splits each line with TakeWord, checks it with
 * IsSha256 and ReadNumber, and skips lines that fail. Set marks the record changed only when an
 * entry differs, and Save writes the entries back in path order under a heading line.
 */
#include "common/shippedfiles.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

#include "platform/safefile.h"

namespace fs = std::filesystem;

namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Falls back to EIO when errno is still 0, so a failure that set no errno is still reported as an
// error and never as success.
std::error_code LastError(int fallback = EIO)
{
    return {errno != 0 ? errno : fallback, std::generic_category()};
}

// Reads a file in pieces; the reason when it cannot be opened or read whole.
template <typename Take>
std::error_code ReadPieces(const fs::path& path, Take take)
{
    // Cleared so that LastError cannot report a value left over from an earlier call.
    errno = 0;
    const File in(std::fopen(path.c_str(), "rb"));
    if (!in)
        return LastError();
    char buffer[65536];
    // fread returns 0 both at end of file and on error; the ferror check below tells the two
    // apart.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
        take(std::string_view(buffer, n));
    if (std::ferror(in.get()))
        return LastError();
    return {};
}

// The whole of a small text file, split into lines (a last line without a
// line break counts; a carriage return before a line break is dropped).
// Nothing and no reason when the file is missing.
std::error_code ReadLines(const fs::path& path, std::vector<std::string>& lines)
{
    std::string text;
    std::error_code ec = ReadPieces(path, [&text](std::string_view piece) { text.append(piece); });
    // A missing file yields no lines and success, so Load sees an empty record or list.
    if (ec == std::errc::no_such_file_or_directory)
        return {};
    if (ec)
        return ec;
    // For example, "a\r\n\nb" gives "a", "" and "b", and "a\n" gives only "a" with no trailing
    // empty line.
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return {};
}

bool IsSha256(std::string_view text)
{
    // Only lower-case digits pass, which matches what Sha256OfFile produces; an upper-case digest
    // is rejected.
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The next word of a line (up to a blank), taken off it.
std::string_view TakeWord(std::string_view& line)
{
    // Without a blank, the whole line is the word and the line becomes empty. Two adjacent blanks
    // give an empty word.
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(std::min(end + 1, line.size()));
    return word;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& number)
{
    // Fails on trailing characters, on a sign, on empty text, and on a value out of range for
    // Number.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// It starts with '#', so Load rejects it through IsSha256 when the record is read back.
constexpr std::string_view kRecordHeading = "# The files copied from the shipped data: SHA-256 of the shipped content, "
                                            "size and time of the shipped file, path\n";

} // namespace

std::optional<FileStamp> StampOf(const fs::path& file, std::error_code& ec)
{
    // Any failure, a missing file included, returns nullopt with ec set by the filesystem call.
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        return std::nullopt;
    const fs::file_time_type time = fs::last_write_time(file, ec);
    if (ec)
        return std::nullopt;
    // Kept as signed nanoseconds since the file clock's epoch, so that Save can print the value
    // and Load can read it back with ReadNumber.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
    return FileStamp{size, static_cast<std::int64_t>(nanoseconds.count())};
}

std::optional<std::string> Sha256OfFile(const fs::path& file, std::error_code& ec)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // sound records whether every OpenSSL step so far has succeeded. A failed allocation or
    // initialisation is reported as not_enough_memory.
    bool sound = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    if (!sound) {
        ec = std::make_error_code(std::errc::not_enough_memory);
        return std::nullopt;
    }
    ec = ReadPieces(file, [&](std::string_view piece) {
        // After one update fails, the rest of the pieces are still read but no longer hashed. The
        // failure appears as io_error below.
        sound = sound && EVP_DigestUpdate(context.get(), piece.data(), piece.size()) == 1;
    });
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A read error from ReadPieces is kept; otherwise a failed update or finalisation becomes
    // io_error.
    if (!ec && !(sound && EVP_DigestFinal_ex(context.get(), digest, &length) == 1))
        ec = std::make_error_code(std::errc::io_error);
    if (ec)
        return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    // Each byte gives two digits, high nibble first (0xA5 becomes "a5"), so the 32 bytes of
    // SHA-256 give the 64 digits that IsSha256 expects.
    for (const unsigned char byte : std::span(digest, length)) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

std::error_code ShippedRecord::Load(const fs::path& file)
{
    // Cleared first, so the record is empty after a failed read and Changed reports only Sets made
    // after this Load.
    m_files.clear();
    m_changed = false;
    std::vector<std::string> lines;
    if (const std::error_code ec = ReadLines(file, lines))
        return ec;
    for (const std::string& text : lines) {
        std::string_view line = text;
        const std::string_view sha256 = TakeWord(line);
        ShippedFile shipped;
        // A line is "sha256 size time path". The path is the rest after the third blank and may
        // itself hold blanks. Lines with an empty path are skipped, and a later line for the same
        // path replaces an earlier one.
        if (!IsSha256(sha256) || !ReadNumber(TakeWord(line), shipped.stamp.size) ||
            !ReadNumber(TakeWord(line), shipped.stamp.time) || line.empty())
            continue;
        shipped.sha256 = sha256;
        m_files[std::string(line)] = std::move(shipped);
    }
    return {};
}

std::error_code ShippedRecord::Save(const fs::path& file) const
{
    std::string text(kRecordHeading);
    for (const auto& [relative, shipped] : m_files)
        text += shipped.sha256 + ' ' + std::to_string(shipped.stamp.size) + ' ' + std::to_string(shipped.stamp.time) +
                ' ' + relative + '\n';
    // Cleared so that LastError falls back to EIO when a failed replace leaves errno unset.
    errno = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (WriteFileReplacing(file, std::span(bytes, text.size())) != FileReplace::Done)
        return LastError();
    return {};
}

const ShippedFile* ShippedRecord::Find(const std::string& relative) const
{
    const auto found = m_files.find(relative);
    // The pointer survives later Set calls, because map elements do not move, but not the next
    // Load, which clears the map.
    return found == m_files.end() ? nullptr : &found->second;
}

void ShippedRecord::Set(const std::string& relative, const ShippedFile& file)
{
    // An empty path is refused as well, since Load skips a line whose path is empty.
    if (relative.empty() || relative.find_first_of("\r\n") != std::string::npos)
        return;
    // m_changed is set only when the stored stamp or digest differs from the one given.
    ShippedFile& kept = m_files[relative];
    if (kept.stamp == file.stamp && kept.sha256 == file.sha256)
        return;
    kept = file;
    m_changed = true;
}

std::error_code EarlierVersions::Load(const fs::path& file)
{
    m_versions.clear();
    std::vector<std::string> lines;
    if (const std::error_code ec = ReadLines(file, lines))
        return ec;
    for (const std::string& line : lines) {
        // Needs 64 digest digits, two blanks and a non-empty path. Lines in sha256sum's binary
        // form (" *" after the digest) fail the check and are skipped.
        if (line.size() > 66 && IsSha256(std::string_view(line).substr(0, 64)) && line.compare(64, 2, "  ") == 0)
            m_versions.emplace(line.substr(66), line.substr(0, 64));
    }
    return {};
}

bool EarlierVersions::Holds(const std::string& relative, const std::string& sha256) const
{
    // Both the path and the digest must match byte for byte.
    return m_versions.contains({relative, sha256});
}
