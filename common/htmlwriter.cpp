/*
 * Writes the program's HTML pages and the text that goes into them. The free functions escape
 * outside text, percent-encode command-link arguments as UTF-8 and decode them back, and turn file
 * paths into page text. CHtmlWriter holds one descriptor, m_fd. It comes either from a file it
 * locks and empties (Open) or from a ReplacingFile (OpenReplacing). WriteHead then puts the
 * byte-order mark and head first. Every later call composes cp1252 markup that Write turns into
 * UTF-8 and WriteBytes writes out in full. Close writes the page end and either commits the
 * replacing file or closes the descriptor; any write with no file open throws HtmlWriteError.
 */
#include "common/htmlwriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/cp1252.h"
#include "platform/safefile.h"
#include "platform/utf8.h"
#include "common/programfolder.h"

namespace {

// Written first by WriteHead, ahead of any markup, so the whole page reads as UTF-8.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The applet class and jar archive that WriteChart puts into the applet tag.
struct ChartApplet {
    const char* code;
    const char* archive;
};

// Any type not listed, HTML_CHART_LINE or a value outside the enum, gets the line applet.
ChartApplet AppletOf(int type)
{
    switch (type) {
    case HTML_CHART_COLUMN: return {"plotlet.applet.columnApp", "columnApp.jar"};
    case HTML_CHART_AREA: return {"plotlet.applet.areaApp", "areaApp.jar"};
    case HTML_CHART_PIE: return {"plotlet.applet.pieApp", "pieApp.jar"};
    case HTML_CHART_DATE_LINE: return {"plotlet.applet.dateLineApp", "dateLineApp.jar"};
    case HTML_CHART_DATE_COLUMN: return {"plotlet.applet.dateColumnApp", "dateColumnApp.jar"};
    case HTML_CHART_DATE_AREA: return {"plotlet.applet.dateAreaApp", "dateAreaApp.jar"};
    default: return {"plotlet.applet.lineApp", "lineApp.jar"};
    }
}

// An attribute value written without quotes ends at white space; references
// keep such characters inside it.
std::string UnquotedAttributeValue(const std::string& html)
{
    // The input is already escaped HTML, so & < > " ' are references by now; this adds the
    // characters that would end or split an unquoted value. For example "A B" becomes "A&#32;B".
    std::string out;
    for (char c : html) {
        switch (c) {
        case ' ': out += "&#32;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\f': out += "&#12;"; break;
        case '\r': out += "&#13;"; break;
        case '=': out += "&#61;"; break;
        case '`': out += "&#96;"; break;
        default: out += c;
        }
    }
    return out;
}

// Takes the page file for the one writer that opened it as fd and empties
// it. Until that writer closes it, no other writer, of this run or another,
// takes the file: false (errno EWOULDBLOCK), and the file is left untouched.
// A file system without such locks lets every writer in; a device is written
// as it is.
bool TakeForWriting(int fd)
{
    // Only EWOULDBLOCK refuses the file; any other flock failure goes on without the lock. The
    // lock belongs to the open descriptor and lasts until fd is closed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    // A FIFO or device is not truncated. A regular file that cannot be truncated fails with
    // ftruncate's errno.
    return !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) == 0;
}

} // namespace

std::string ScriptTag(std::string_view source)
{
    // The source is escaped, so a quote in it cannot end the src attribute.
    return "<script src=\"" + HtmlEscape(source) + "\"></script>";
}

// Both kinds of quote are replaced, so the result may stand in text or inside either kind of
// quoted attribute; "a<b" gives "a&lt;b".
std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// Digits are uppercase hex. A blank (0x20) gives "%20" and a ',' gives "%2C", so an argument can
// never hold the comma that separates link arguments. '/' stays, so paths remain readable.
std::string PercentEncodeBytes(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                           byte == '~' || byte == '/';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

// The value of one hex digit in either case, or -1 for any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string PercentDecodeBytes(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it; a trailing "%2" or a "%zz" is kept
        // as it stands. The decoded byte is not scanned again, so "%2541" gives "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The arguments must already be encoded; the command is only escaped. "open" with "x" and "y"
// gives href="ordcommand:open,x,y". Encoded arguments hold only unreserved characters, '/' and
// '%', so they need no escaping.
HtmlFragment CommandLink(std::string_view command, const std::vector<std::string>& encodedArguments,
                         const HtmlFragment& label)
{
    std::string href = "ordcommand:" + HtmlEscape(command);
    for (const std::string& argument : encodedArguments)
        href += "," + argument;
    return HtmlFragment::Markup("<a href=\"" + href + "\">") + label + HtmlFragment::Markup("</a>");
}

} // namespace

// The text becomes UTF-8 first, so a cp1252 "é" is encoded as its two UTF-8 bytes, "%C3%A9".
std::string PercentEncodeLinkArgument(std::string_view cp1252)
{
    return PercentEncodeBytes(Cp1252ToUtf8(cp1252));
}

std::string PercentDecodeLinkArgument(std::string_view text)
{
    return Utf8ToCp1252(PercentDecodeBytes(text));
}

HtmlFragment HtmlCommandLink(std::string_view command, const std::vector<std::string>& arguments,
                             const HtmlFragment& label)
{
    std::vector<std::string> encoded;
    for (const std::string& argument : arguments)
        encoded.push_back(PercentEncodeLinkArgument(argument));
    return CommandLink(command, encoded, label);
}

HtmlFragment HtmlFileCommandLink(std::string_view command, const std::filesystem::path& file, const HtmlFragment& label)
{
    // Uses the path's own bytes, not a cp1252 round trip, so a name cp1252 cannot spell keeps its
    // bytes.
    return CommandLink(command, {PercentEncodeBytes(file.string())}, label);
}

std::filesystem::path PercentDecodeLinkPath(std::string_view text)
{
    // No code-page conversion: the bytes come back exactly as HtmlFileCommandLink encoded them.
    return std::filesystem::path(PercentDecodeBytes(text));
}

HtmlFragment HtmlPathText(const std::filesystem::path& path)
{
    std::string text;
    // Walks the native bytes one UTF-8 character at a time. A character cp1252 has is escaped as
    // text. Any other becomes a numeric reference to its code point, and bytes that are not UTF-8
    // become &#65533;.
    for (std::string_view rest = path.native(); !rest.empty();) {
        const Utf8Char ch = FirstUtf8Char(rest);
        const int c = ch.code == kNotUtf8 ? -1 : UnicodeToCp1252(ch.code);
        if (c >= 0)
            text += HtmlEscape(std::string(1, static_cast<char>(c)));
        else
            text += "&#" + std::to_string(ch.code == kNotUtf8 ? 0xFFFD : ch.code) + ";";
        rest.remove_prefix(ch.length);
    }
    return HtmlFragment::Markup(text);
}

std::vector<HtmlFragment> HtmlTexts(const std::vector<std::string>& texts)
{
    // Each string goes through HtmlFragment's escaping constructor.
    return std::vector<HtmlFragment>(texts.begin(), texts.end());
}

// The message spells the path in UTF-8; Path() keeps the cp1252 text the caller gave.
HtmlWriteError::HtmlWriteError(std::error_code code, const std::string& path)
    : std::system_error(code, "HTML file " + Cp1252ToUtf8(path)), m_path(path)
{
}

CHtmlWriter::CHtmlWriter() = default;

CHtmlWriter::~CHtmlWriter()
{
    CloseFile();
}

// The ReplacingFile's stream owns m_fd, so only resetting it releases the descriptor; closing m_fd
// as well would close it twice.
void CHtmlWriter::CloseFile() noexcept
{
    if (m_replacing)
        m_replacing.reset(); // the temporary file goes; the page stays as it was
    else if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CHtmlWriter::WriteHead(const HtmlFragment& title)
{
    // When the head cannot be written, the file is closed before the error is rethrown. Open and
    // OpenReplacing therefore throw rather than return with a half-written head still open.
    try {
        WriteBytes(kByteOrderMark);
        Write("<HTML>\n<HEAD><TITLE>" + title.Html() + "</TITLE></HEAD>\n<BODY>\n");
    } catch (...) {
        CloseFile();
        throw;
    }
}

bool CHtmlWriter::Open(std::string_view path, const HtmlFragment& title)
{
    CloseFile();
    // Opened without O_TRUNC: emptying waits until TakeForWriting holds the lock. Otherwise a
    // writer refused the file would already have emptied another writer's page.
    const int fd = ::open(PathFromText(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (!TakeForWriting(fd)) {
        // close may change errno, so it is kept for the caller to read after false.
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    m_fd = fd;
    m_path = path;
    WriteHead(title);
    return true;
}

bool CHtmlWriter::OpenReplacing(std::string_view path, const HtmlFragment& title)
{
    CloseFile();
    auto file = std::make_unique<ReplacingFile>(PathFromText(path));
    if (!file->File())
        return false;
    // Written by descriptor as every page is; the stream's buffer stays empty.
    m_fd = ::fileno(file->File());
    m_replacing = std::move(file);
    m_path = path;
    WriteHead(title);
    return true;
}

void CHtmlWriter::Close()
{
    try {
        // When the end cannot be written, the file is closed and no commit happens, so a replacing
        // page stays as it was.
        Write("</BODY></HTML>\n");
    } catch (const HtmlWriteError&) {
        CloseFile();
        throw;
    }
    // m_fd is cleared before the commit or close can throw, so the writer is closed either way and
    // the destructor does not close it again.
    const int fd = m_fd;
    m_fd = -1;
    if (m_replacing) {
        const std::unique_ptr<ReplacingFile> file = std::move(m_replacing);
        // Cleared so that a commit failure that sets no errno reports EIO rather than an old
        // error.
        errno = 0;
        if (file->Commit() != FileReplace::Done)
            throw HtmlWriteError(std::error_code(errno ? errno : EIO, std::generic_category()), m_path);
        return;
    }
    if (::close(fd) != 0)
        throw HtmlWriteError(std::error_code(errno, std::generic_category()), m_path);
}

void CHtmlWriter::WriteBytes(std::string_view bytes)
{
    if (m_fd < 0)
        throw HtmlWriteError(std::make_error_code(std::errc::bad_file_descriptor), m_path);
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the loop goes on until all are out. EINTR
        // retries, and a write of 0 bytes throws EIO instead of looping forever.
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw HtmlWriteError(std::error_code(n < 0 ? errno : EIO, std::generic_category()), m_path);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void CHtmlWriter::Write(std::string_view cp1252)
{
    WriteBytes(Cp1252ToUtf8(cp1252));
}

void CHtmlWriter::WriteBreak()
{
    Write("<br>&nbsp\n");
}

void CHtmlWriter::WriteText(const HtmlFragment& text, int size, COLORREF colour, const HtmlFragment& face, int align,
                            int style)
{
    static constexpr const char* kStyleTags[] = {"b", "i", "u"};
    // style 1, 2 and 3 give b, i and u; any other value adds no tag.
    const char* styleTag = style >= 1 && style <= 3 ? kStyleTags[style - 1] : nullptr;

    std::string line = "<div align=";
    line += align == 0 ? "left" : align == 1 ? "center" : "right";
    line += ">";
    if (styleTag)
        line += std::string("<") + styleTag + ">";
    line += "<font face=\"" + face.Html() + ",Helvetica\">";
    // Room for '#', six hex digits and the terminator. Red sits in the low byte, so colour
    // 0x0000FF gives "#ff0000".
    char colourText[8];
    std::snprintf(colourText, sizeof colourText, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    line += std::string("<font color=\"") + colourText + "\">";
    line += "<font size=\"+" + std::to_string(size) + "\">";
    line += text.Html();
    line += "</font></font></font>";
    if (styleTag)
        line += std::string("</") + styleTag + ">";
    line += "</div>\n";
    Write(line);
}

void CHtmlWriter::BeginTable(std::string_view wrapperTag, const HtmlFragment& caption)
{
    // wrapperTag is written as it stands, without escaping.
    std::string text = "<" + std::string(wrapperTag) +
                       "><table BORDER=4 CELLSPACING=1 CELLPADDING=1 WIDTH=\"100%\">\n";
    if (!caption.IsEmpty())
        text += "<caption><b>&nbsp;" + caption.Html() + "</b></caption>";
    text += "\n";
    Write(text);
}

void CHtmlWriter::WriteRow(bool boldFirstLine, bool boldFirstCell, const std::vector<HtmlFragment>& cells,
                           int cellsPerLine)
{
    std::string text = "<tr>\n";
    int count = 0;
    int position = 1;
    bool firstRow = true;
    for (const HtmlFragment& cell : cells) {
        // Example: 5 cells with cellsPerLine 2 make rows of 2, 2 and 1. position restarts at each
        // row for boldFirstCell, while firstRow turns false for good after the first break.
        if (cellsPerLine != 0 && count == cellsPerLine) {
            text += "</tr>\n\n<tr>\n";
            count = 0;
            position = 1;
            firstRow = false;
        }
        const std::string& content = cell.IsEmpty() ? std::string("-") : cell.Html();
        if ((boldFirstCell && position == 1) || (boldFirstLine && firstRow))
            text += "<td><b>" + content + "</b></td>\n";
        else
            text += "<td>" + content + "</td>\n";
        ++count;
        ++position;
    }
    text += "</tr>\n\n";
    Write(text);
}

void CHtmlWriter::EndTable(std::string_view wrapperTag)
{
    Write("</table></" + std::string(wrapperTag) + ">\n\n");
}

void CHtmlWriter::WriteChart(int type, const HtmlFragment& title, int width, int height, const HtmlFragment& xTitle,
                             const HtmlFragment& yTitle, const HtmlFragment& pointImage, std::string_view wrapperTag)
{
    const ChartApplet applet = AppletOf(type);
    // The Plotlet folder is looked up below the program folder in any case, then escaped for the
    // quoted codebase.
    const std::string codebase = TextFromPath(ResolveNoCase(ProgramFolderPath(), "Plotlet"));

    // code and archive come from AppletOf's fixed table and are written unquoted.
    std::string text = "<" + std::string(wrapperTag) + "><applet code=" + applet.code + " archive=" +
                       applet.archive + " codebase=\"" + HtmlEscape(codebase) + "\" width=" +
                       std::to_string(width) + " height=" + std::to_string(height) + ">\n";
    text += "<param name=dwellLabelsOn value=true>\n"
            "<param name=dwellUseXValue value=true>\n"
            "<param name=dwellUseYValue value=true>\n"
            "<param name=titleFont value=\"Arial,14,0\">\n"
            "<param name=titleColor value=000099>\n";
    text += "<param name=titleString value=\"" + title.Html() + "\">\n";
    text += "<param name=xAxisTitle value=\"" + xTitle.Html() + "\">\n";
    text += "<param name=yAxisTitle value=\"" + yTitle.Html() + "\">\n";
    if (!pointImage.IsEmpty())
        text += "<param name=dataset0Image value=\"" + pointImage.Html() + "\">\n";
    Write(text);
}

void CHtmlWriter::WriteChartData(int type, int /*count*/, const HtmlFragment& seriesName,
                                 const HtmlFragment& xValues, const HtmlFragment& yValues)
{
    // Pie charts take no x values, column and area charts use them as axis labels, the date types
    // as dates, and any other type as numeric x values.
    std::string text;
    switch (type) {
    case HTML_CHART_COLUMN:
    case HTML_CHART_AREA: text = "<param name=xAxisLabels value=\"" + xValues.Html() + "\">\n"; break;
    case HTML_CHART_PIE: break;
    case HTML_CHART_DATE_LINE:
    case HTML_CHART_DATE_COLUMN:
    case HTML_CHART_DATE_AREA: text = "<param name=dataset0dateValues value=\"" + xValues.Html() + "\">\n"; break;
    default: text = "<param name=dataset0xValues value=\"" + xValues.Html() + "\">\n"; break;
    }
    text += "<param name=dataset0yValues value=\"" + yValues.Html() + "\">\n";
    text += "<param name=labelsOn value=true>\n<param name=legendOn value=true>\n";
    // The name is an unquoted value, so white space, '=' and '`' become references; the fragment's
    // own escaping has already handled quotes and angle brackets.
    text += "<param name=dataset0Name value=" + UnquotedAttributeValue(seriesName.Html()) + ">\n";
    Write(text);
}

void CHtmlWriter::EndChart(std::string_view wrapperTag)
{
    Write("</applet></" + std::string(wrapperTag) + ">\n\n");
}

void CHtmlWriter::WriteScript(std::string_view source)
{
    // ScriptTag escapes source, so a file name cannot add attributes to the element.
    Write(ScriptTag(source) + "\n");
}
