// The delimited text format of exported records, written by the export and
// read by the import:
//
//   DatabaseName<d><database name>
//   <empty line>
//   RecordNumber<d><number>          one block per record
//   <column name><d><value text>     one line per exported column
//   <empty line>
//
// d is one character for the whole file: a comma, a tab or a blank. Lines end
// with CR LF. A name or value that is empty or holds the delimiter, a double
// quote, a line break, or white space at either end is written between double
// quotes with its quotes doubled, as CSV does, so that it reads back exactly;
// everything else stands as it is. A null value is nothing at all after the
// delimiter, so the empty text ("") and the null stay apart in the file (the
// import reads either as the empty text of a text column). Text is program
// text (cp1252).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace formdb {

inline constexpr const char* kDatabaseNameKey = "DatabaseName";
inline constexpr const char* kLineEnd = "\r\n";

// A name or value as it stands in a line written with delimiter d.
std::string DelimitedField(std::string_view text, char d);
// One line: name, delimiter, value, line end.
std::string DelimitedLine(std::string_view name, char d, std::string_view value);
// The line of a null value: name and delimiter alone.
std::string DelimitedNullLine(std::string_view name, char d);

// One line of a file read back: the key before the delimiter and the value
// after it (blanks right after the delimiter kept); a line without a
// delimiter has an empty key and the whole line as value.
struct DelimitedEntry {
    std::string key;
    std::string value;
    bool hasDelimiter = false;
    bool quoted = false;        // the value was written between quotes
    std::size_t lineNumber = 0; // 1-based, of the line the entry starts on
};

// Where a line is cut.
enum class LineCut {
    Declared,           // at the delimiter the file declares, when it declares one
    DeclaredTabOrBlank, // at the tab or blank the file declares, else at the
                        // line's own first comma, else tab, else blank
};

// Reads the lines of a whole file. Each line is trimmed of white space at
// both ends and cut at its delimiter: the one the file declares in its
// "DatabaseName" line when it starts with one (with
// LineCut::DeclaredTabOrBlank only a tab or a blank), otherwise, line by
// line, the first comma, else the first tab, else the first blank. Lines may be of any length. A value is
// unquoted only when it stands as the export writes it: re-quoted, its text
// gives back exactly what the file holds, and its closing quote ends a line.
// Such a value may run on over several lines, but never over a line that
// starts a record (a "RecordNumber" line), and a record number is never
// unquoted. Any other value is the text as written ("OK" between its quotes
// stays so), and the lines after it are lines of their own. So a file made by
// hand, where nothing is quoted, reads line by line; and a value the export
// wrote reads back exactly, unless one of its later lines reads as a
// "RecordNumber" line.
class DelimitedReader {
public:
    explicit DelimitedReader(std::string_view content, LineCut cut = LineCut::Declared);

    // The delimiter the file declares; 0 when it declares none (and with
    // LineCut::DeclaredTabOrBlank when it declares a comma: its lines are cut
    // by their own delimiters).
    char Declared() const noexcept { return m_declared; }
    // The next line; false at the end of the content.
    bool Next(DelimitedEntry& entry);

private:
    // Where line is cut into key and value; npos when it has no delimiter.
    std::size_t CutKey(std::string_view line, std::string& key) const;
    // Whether the line text starts with is a "RecordNumber" line.
    bool StartsRecord(std::string_view text) const;

    std::string_view m_content;
    std::size_t m_pos = 0;
    std::size_t m_line = 0;
    char m_declared = 0;
};

} // namespace formdb
