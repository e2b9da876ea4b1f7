#include "database/delimitedtext.h"

#include <algorithm>

#include "common/strings.h"
#include "database/formtable.h"

namespace formdb {

namespace {

bool IsDelimiterChar(char c) noexcept
{
    return c == ',' || c == '\t' || c == ' ';
}

// Where a line is cut when the file declares no delimiter: the first comma,
// else the first tab, else the first blank.
std::size_t FindAnyDelimiter(std::string_view line) noexcept
{
    for (char d : {',', '\t', ' '})
        if (const std::size_t at = line.find(d); at != std::string_view::npos)
            return at;
    return std::string_view::npos;
}

// Reads a quoted field that starts at text[0] == '"'. On success returns the
// unquoted text and sets used to the characters taken, closing quote included.
// The field fails at a line break when mayRunOnto refuses the text after it.
bool Unquote(std::string_view text, std::string& out, std::size_t& used, const auto& mayRunOnto)
{
    out.clear();
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\n' && !mayRunOnto(text.substr(i + 1)))
            return false;
        if (text[i] != '"') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '"') {
            out += '"';
            ++i;
            continue;
        }
        used = i + 1;
        return true;
    }
    return false;
}

} // namespace

std::string DelimitedField(std::string_view text, char d)
{
    bool quote = text.empty() || IsWhiteSpace(text.front()) || IsWhiteSpace(text.back());
    for (char c : text)
        quote = quote || c == d || c == '"' || c == '\r' || c == '\n';
    if (!quote)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string DelimitedLine(std::string_view name, char d, std::string_view value)
{
    return DelimitedField(name, d) + d + DelimitedField(value, d) + kLineEnd;
}

std::string DelimitedNullLine(std::string_view name, char d)
{
    return DelimitedField(name, d) + d + kLineEnd;
}

DelimitedReader::DelimitedReader(std::string_view content, LineCut cut) : m_content(content)
{
    // The first line that holds anything declares the delimiter when it is
    // the "DatabaseName" line.
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t end = std::min(content.find('\n', pos), content.size());
        const std::string_view line = TrimWhiteSpace(content.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty())
            continue;
        const std::string_view key = kDatabaseNameKey;
        if (line.size() > key.size() && line.starts_with(key) && IsDelimiterChar(line[key.size()]))
            m_declared = line[key.size()];
        break;
    }
    if (cut == LineCut::DeclaredTabOrBlank && m_declared == ',')
        m_declared = 0;
}

std::size_t DelimitedReader::CutKey(std::string_view line, std::string& key) const
{
    auto isDelimiter = [this](char c) { return m_declared ? c == m_declared : IsDelimiterChar(c); };
    // Quoted when it starts with a quote that closes right before a
    // delimiter, else the text up to the delimiter.
    if (!line.empty() && line.front() == '"') {
        std::size_t used = 0;
        if (Unquote(line, key, used, [](std::string_view) { return true; }) && used < line.size() &&
            isDelimiter(line[used]))
            return used;
    }
    const std::size_t cut = m_declared ? line.find(m_declared) : FindAnyDelimiter(line);
    key = cut == std::string_view::npos ? std::string() : std::string(line.substr(0, cut));
    return cut;
}

bool DelimitedReader::StartsRecord(std::string_view text) const
{
    const std::string_view line = TrimWhiteSpace(text.substr(0, text.find('\n')));
    if (!line.starts_with(kRecordNumber) && !line.starts_with('"'))
        return false;
    std::string key;
    return CutKey(line, key) != std::string_view::npos && key == kRecordNumber;
}

bool DelimitedReader::Next(DelimitedEntry& entry)
{
    if (m_pos >= m_content.size())
        return false;
    const std::size_t end = std::min(m_content.find('\n', m_pos), m_content.size());
    const std::string_view raw = m_content.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    entry = DelimitedEntry{};
    entry.lineNumber = ++m_line;
    const std::string_view line = TrimWhiteSpace(raw);

    const std::size_t cut = CutKey(line, entry.key);
    if (cut == std::string_view::npos) {
        entry.value = std::string(line);
        return true;
    }
    entry.hasDelimiter = true;
    const std::string_view value = line.substr(cut + 1);
    entry.value = std::string(value);
    // A record number stands as written: the export never quotes one.
    if (value.empty() || value.front() != '"' || entry.key == kRecordNumber)
        return true;

    // A value the export quoted may run on over the following lines, never
    // over one that starts a record: read it from the content itself, line
    // breaks and all.
    const std::size_t start = static_cast<std::size_t>(value.data() - m_content.data());
    std::string text;
    std::size_t used = 0;
    if (!Unquote(m_content.substr(start), text, used, [this](std::string_view next) { return !StartsRecord(next); }))
        return true; // no closing quote before the end or the next record: the value stands as written
    const std::size_t after = start + used;
    const std::size_t lineEnd = std::min(m_content.find('\n', after), m_content.size());
    if (!TrimWhiteSpace(m_content.substr(after, lineEnd - after)).empty())
        return true; // more text after the closing quote: not a quoted value
    if (DelimitedField(text, line[cut]) != m_content.substr(start, used))
        return true; // quotes the export would not write ("OK", a lone quote inside) are the value's own
    for (std::size_t i = start; i < after; ++i)
        m_line += m_content[i] == '\n' ? 1 : 0;
    m_pos = std::max(m_pos, lineEnd + 1);
    entry.value = std::move(text);
    entry.quoted = true;
    return true;
}

} // namespace formdb
