// The writer of every HTML page the program makes: scan reports, table
// reports and chart pages. A page is a sequence of primitive calls (Open, text
// lines, breaks, tables, chart applets, Close), each appending one fixed piece
// of markup; the writer keeps no model of the page and checks no nesting.
//
// Text and markup are kept apart by type. Every string a caller passes is
// outside text (a recognised or typed value, a file name...) and is escaped,
// so a stored value can never plant a tag or a command link in a page; the
// program's own markup is passed as HtmlFragment::Markup and written as it
// stands. Inside the program the text is cp1252; the file is UTF-8, marked as
// such by a byte-order mark at its start.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/win32types.h"

class ReplacingFile;

// Outside text with the characters that mean something in HTML (& < > " ')
// replaced by references.
std::string HtmlEscape(std::string_view text);

// The element that names a script of the program's own beside the page, as
// CHtmlWriter::WriteScript writes it (without the line end).
std::string ScriptTag(std::string_view source);

// A piece of a page's HTML (cp1252).
class HtmlFragment {
public:
    HtmlFragment() = default;
    // Outside text, escaped.
    HtmlFragment(std::string_view text) : m_html(HtmlEscape(text)) {}
    HtmlFragment(const std::string& text) : HtmlFragment(std::string_view(text)) {}
    HtmlFragment(const char* text) : HtmlFragment(std::string_view(text)) {}
    // The program's own markup, kept byte for byte.
    static HtmlFragment Markup(std::string_view markup)
    {
        HtmlFragment f;
        f.m_html = markup;
        return f;
    }

    HtmlFragment& operator+=(const HtmlFragment& other)
    {
        m_html += other.m_html;
        return *this;
    }
    friend HtmlFragment operator+(HtmlFragment a, const HtmlFragment& b) { return a += b; }

    const std::string& Html() const noexcept { return m_html; }
    bool IsEmpty() const noexcept { return m_html.empty(); }

private:
    std::string m_html;
};

// A command link of the report view: <a href="ordcommand:command,arg,...">label</a>.
// The command name is the program's own. Each argument is outside text and is
// percent-encoded as UTF-8 (all but ASCII letters, digits and "-._~/"; a blank
// becomes %20), so no value can end an argument, add one or start another
// command; the view decodes the arguments.
HtmlFragment HtmlCommandLink(std::string_view command, const std::vector<std::string>& arguments,
                             const HtmlFragment& label);
std::string PercentEncodeLinkArgument(std::string_view cp1252);
// The other way: every %XX the byte it stands for, the bytes read as UTF-8
// (as links are written and as the browser hands addresses over) and given
// back in the program's code page; a % without two hex digits after it stays.
std::string PercentDecodeLinkArgument(std::string_view text);

// A command link whose one argument is a file: the path's own bytes (UTF-8)
// are encoded as above, so a name the program's code page cannot spell still
// names its file; PercentDecodeLinkPath gives the same path back.
HtmlFragment HtmlFileCommandLink(std::string_view command, const std::filesystem::path& file,
                                 const HtmlFragment& label);
std::filesystem::path PercentDecodeLinkPath(std::string_view text);
// A file's path as the text of a page: escaped, and every character the
// program's code page lacks written as a character reference.
HtmlFragment HtmlPathText(const std::filesystem::path& path);

// Outside texts as fragments (for table rows made only of values).
std::vector<HtmlFragment> HtmlTexts(const std::vector<std::string>& texts);

// A write that failed, with the system error and the file.
class HtmlWriteError : public std::system_error {
public:
    HtmlWriteError(std::error_code code, const std::string& path);
    const std::string& Path() const noexcept { return m_path; }

private:
    std::string m_path;
};

// Chart types of the chart applets.
enum HtmlChartType { HTML_CHART_LINE = 0, HTML_CHART_COLUMN, HTML_CHART_AREA, HTML_CHART_PIE,
                     HTML_CHART_DATE_LINE, HTML_CHART_DATE_COLUMN, HTML_CHART_DATE_AREA };

class CHtmlWriter {
public:
    CHtmlWriter();
    // Closes a file still open, without writing the closing tags.
    virtual ~CHtmlWriter();
    CHtmlWriter(const CHtmlWriter&) = delete;
    CHtmlWriter& operator=(const CHtmlWriter&) = delete;

    // Creates or truncates the file at path (cp1252) and writes the page head.
    // False, with nothing written, when the file cannot be created, and while
    // another writer (of this run or another) has that file open: a page is
    // only ever written by one writer, which keeps it until it closes.
    bool Open(std::string_view path, const HtmlFragment& title);
    // The same for a page made whole at once: written through a temporary
    // file beside it that takes its place only at Close, so a page whose
    // writing fails or is given up (the writer destroyed first) stays as it
    // was. Writers of one page do not wait for each other; the last to close
    // has its page. False when the temporary file cannot be made.
    bool OpenReplacing(std::string_view path, const HtmlFragment& title);
    // Writes the page end and closes the file; the file is closed also when
    // the end cannot be written (HtmlWriteError).
    void Close();
    bool IsOpen() const noexcept { return m_fd >= 0; }

    void WriteBreak();
    // One line. align: 0 left, 1 center, other right. style: 1 bold, 2 italic,
    // 3 underline, other none. colour: red in the low byte.
    void WriteText(const HtmlFragment& text, int size, COLORREF colour, const HtmlFragment& face, int align,
                   int style);

    // wrapperTag is a bare element name of the program ("center").
    void BeginTable(std::string_view wrapperTag, const HtmlFragment& caption);
    // One or more rows: a new row starts after every cellsPerLine cells (0: one
    // row). Empty cells read "-". Bold: every cell of the first row with
    // boldFirstLine, the first cell of each row with boldFirstCell.
    void WriteRow(bool boldFirstLine, bool boldFirstCell, const std::vector<HtmlFragment>& cells, int cellsPerLine);
    void EndTable(std::string_view wrapperTag);

    // Starts a chart applet (codebase: the Plotlet folder of the program
    // folder). pointImage is a path relative to that folder, or empty.
    void WriteChart(int type, const HtmlFragment& title, int width, int height, const HtmlFragment& xTitle,
                    const HtmlFragment& yTitle, const HtmlFragment& pointImage, std::string_view wrapperTag);
    // The data of the chart started last; xValues and yValues are
    // comma-separated lists. count is not written.
    void WriteChartData(int type, int count, const HtmlFragment& seriesName, const HtmlFragment& xValues,
                        const HtmlFragment& yValues);
    void EndChart(std::string_view wrapperTag);
    // Names a script of the program's own (a file name beside the page) that
    // the page runs, such as the one that draws the charts from their applets.
    void WriteScript(std::string_view source);

private:
    // Writes one composed piece (cp1252) as UTF-8; throws HtmlWriteError.
    void Write(std::string_view cp1252);
    void WriteBytes(std::string_view bytes);
    void WriteHead(const HtmlFragment& title);
    void CloseFile() noexcept;

    int m_fd = -1;
    std::string m_path;
    std::unique_ptr<ReplacingFile> m_replacing; // OpenReplacing's file, m_fd its descriptor
};
