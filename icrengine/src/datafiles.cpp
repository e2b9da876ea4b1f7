/*
 * Reads, checks and writes the files behind one character set, then packs its network for fast
 * evaluation. A basis file (.evt) holds big-endian 32-bit words: a vector count, a vector length,
 * a mean, a standard deviation and the vectors. A class map (.set) is a count line followed by one
 * label per line. A weights file (.wts) has seven keyword lines and then whitespace-separated
 * numbers. loadCharSet reads the three files from one folder in a fixed order, checks that their
 * sizes agree, and then builds the packed network. Each writer validates its input in full before
 * it builds any bytes, and each file is replaced through a temporary file.
 */
#include "icrengine/datafiles.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <span>
#include <system_error>

#include "icrengine/support.h"
#include "platform/numtext.h"
#include "platform/safefile.h"

namespace icr {

namespace {

constexpr const char* ActivationWords[] = {"sinusoid", "sigmoid", "linear"};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::vector<std::string_view> tokens(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Splits off the next line (without its line feed); false at the end of the text.
bool nextLine(std::string_view& text, std::string_view& line)
{
    if (text.empty())
        return false;
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
        line = text;
        text = {};
    } else {
        line = text.substr(0, lf);
        text.remove_prefix(lf + 1);
    }
    return true;
}

std::string readWhole(const std::filesystem::path& path, bool& ok, int& err)
{
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ok = false;
        err = errno ? errno : ENOENT;
        return {};
    }
    ok = true;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The whole file; a file that cannot be opened is a system error of the routine.
std::string readTextFile(const std::filesystem::path& path, const char* routine, const char* call)
{
    bool ok = false;
    int err = 0;
    std::string text = readWhole(path, ok, err);
    if (!ok)
        systemError(routine, call, path.string().c_str(), err);
    return text;
}

// Decodes a big-endian word, so the byte order of the file does not depend on the host.
std::uint32_t readWord(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

void putWord(std::string& out, std::uint32_t w)
{
    out.push_back(static_cast<char>(w >> 24));
    out.push_back(static_cast<char>(w >> 16));
    out.push_back(static_cast<char>(w >> 8));
    out.push_back(static_cast<char>(w));
}

bool finiteFloat(double v)
{
    // Rejects values that are finite as doubles but would become infinite when narrowed to float,
    // for example 1e39.
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

// Writes the whole text to a temporary file beside the target, then renames it.
void writeFile(const std::filesystem::path& path, const std::string& bytes, const char* routine)
{
    errno = 0;
    const auto data = std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    switch (WriteFileReplacing(path, data)) {
    case FileReplace::Done: return;
    // Each systemError call leaves the switch without returning. Where errno was not set, a
    // plausible code is used so the report never carries 0.
    case FileReplace::CannotCreate: systemError(routine, "fopen", path.string().c_str(), errno ? errno : EACCES);
    case FileReplace::WriterFailed:
    case FileReplace::WriteError: systemError(routine, "fwrite", path.string().c_str(), errno ? errno : EIO);
    case FileReplace::CannotReplace: systemError(routine, "rename", path.string().c_str(), errno ? errno : EIO);
    }
}

void appendFloat(std::string& out, float v)
{
    char buf[32];
    // Writes the shortest text that std::to_chars produces for a float, with no padding.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

} // namespace

std::size_t weightCount(int ninps, int nhids, int nouts)
{
    // A zero return marks an impossible shape, and writeWeights rejects it.
    if (ninps < 1 || nhids < 1 || nouts < 1)
        return 0;
    // The layout is nhids × ninps hidden weights, nhids hidden biases, nouts × nhids output
    // weights, then nouts output biases. For example, ninps 3, nhids 2, nouts 4 gives 2·4 + 4·3 =
    // 20.
    return static_cast<std::size_t>(nhids) * (static_cast<std::size_t>(ninps) + 1) +
           static_cast<std::size_t>(nouts) * (static_cast<std::size_t>(nhids) + 1);
}

namespace {

struct SetName {
    int bits;
    const char* stem;
    const char* caption;
};
constexpr SetName SetNames[] = {
    {0x03, "digit", "Digit"}, {0x0C, "lower", "Lower"}, {0x30, "upper", "Upper"}, {0xC0, "mixed", "Mixed"}};

// The set of the first bit pair the code holds, or null.
const SetName* setName(int code)
{
    // The table order decides overlaps. Code 0x05 sets a bit in both 0x03 and 0x0C, and it
    // resolves to "digit".
    for (const SetName& s : SetNames)
        if (code & s.bits)
            return &s;
    return nullptr;
}

} // namespace

const char* setFileStem(int code)
{
    const SetName* s = setName(code);
    return s ? s->stem : nullptr;
}

const char* setCaptionWord(int code)
{
    const SetName* s = setName(code);
    return s ? s->caption : nullptr;
}

// ---------------------------------------------------------------------------
// .evt

BasisFile parseBasis(std::span<const std::uint8_t> bytes, const std::string& name)
{
    std::size_t pos = 0;
    // Whole words left after pos are counted, so a trailing partial word never counts toward a
    // request. The check runs before every read, so readWord never reads past the span.
    const auto need = [&](std::size_t words, const char* what) {
        if ((bytes.size() - pos) / 4 < words)
            fatal("read_basis", what, "fread");
    };
    const auto floats = [&](std::vector<float>& out, std::size_t words) {
        out.resize(words);
        for (std::size_t i = 0; i < words; ++i, pos += 4)
            out[i] = std::bit_cast<float>(readWord(bytes.data() + pos));
    };
    BasisFile f;
    need(1, "num evects");
    f.count = static_cast<std::int32_t>(readWord(bytes.data()));
    pos += 4;
    need(1, "len evects");
    f.length = static_cast<std::int32_t>(readWord(bytes.data() + pos));
    pos += 4;
    // The count is range-checked before it is multiplied by the length, which keeps the vectors'
    // size bounded.
    if (f.count < 1 || f.count > BasisLength)
        fatal("read_basis", name, ("number of basis vectors " + FormatInt(f.count) + " outside 1 to 1024").c_str());
    if (f.length != BasisLength)
        fatal("read_basis", name, ("length of basis vectors " + FormatInt(f.length) + " is not 1024").c_str());
    const std::size_t len = static_cast<std::size_t>(f.length);
    need(len, "mean");
    floats(f.mean, len);
    need(len, "stdv");
    floats(f.stdv, len);
    // After 8 header bytes and two rows of len words, the vectors follow as count consecutive rows
    // of len floats each.
    need(len * static_cast<std::size_t>(f.count), "basis");
    floats(f.vectors, len * static_cast<std::size_t>(f.count));
    // Trailing bytes are an error as well, so the byte length must match the header exactly.
    if (pos != bytes.size())
        fatal("read_basis", name, "file is longer than its header says");
    for (float v : f.mean)
        if (!std::isfinite(v))
            fatal("read_basis", name, "mean holds a value that is not finite");
    for (float v : f.vectors)
        if (!std::isfinite(v))
            fatal("read_basis", name, "basis holds a value that is not finite");
    return f;
}

BasisFile readBasis(const std::filesystem::path& path)
{
    // The largest basis there can be: 1024 vectors of 1024 components.
    constexpr std::uintmax_t largest = 8 + 4 * (2 * BasisLength + static_cast<std::uintmax_t>(BasisLength) * BasisLength);
    std::error_code ec;
    // This runs before the read so that an oversized file is refused without loading it. If the
    // size cannot be obtained, the check is skipped and the open below reports the failure.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > largest)
        fatal("read_basis", path.string(), "file is longer than its header says");
    bool ok = false;
    int err = 0;
    const std::string bytes = readWhole(path, ok, err);
    if (!ok) {
        // What a person reads first, then the routine's own record of it.
        const std::string name = path.string();
        // A failed open throws EngineError directly instead of calling fatal, and the fatal-style
        // text is embedded inside the message.
        throw EngineError("Unable to open file: " + name + " (" + fatalText("read_basis", name.c_str(), "fopen") + ")");
    }
    return parseBasis(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), path.string());
}

KlBasis prepareBasis(const BasisFile& file)
{
    const int n = file.count;
    const std::size_t len = BasisLength;
    // This repeats parseBasis's size rules, because a BasisFile can also be built by hand.
    if (n < 1 || file.length != BasisLength || file.mean.size() < len || file.vectors.size() < len * static_cast<std::size_t>(n))
        fatal("kl_prepare_basis", "basis is not prepared for 32 x 32 characters");
    KlBasis kl;
    kl.count = n;
    kl.klmu.resize(static_cast<std::size_t>(n));
    kl.sume.resize(static_cast<std::size_t>(n));
    kl.basis.resize(len * static_cast<std::size_t>(n));
    // For vector i, klmu is mean·v and sume is −Σv, both summed in double. Together with the
    // doubled basis, klTransformSet8 can project a ±1 image minus the mean using additions over
    // ink pixels only.
    for (int i = 0; i < n; ++i) {
        const float* v = file.vectors.data() + static_cast<std::size_t>(i) * len;
        double mu = 0.0;
        double sum = 0.0;
        for (std::size_t j = 0; j < len; ++j) {
            mu += static_cast<double>(file.mean[j]) * v[j];
            sum += v[j];
            // The basis is stored transposed, with component j of all n vectors next to each
            // other. A single ink pixel then adds one contiguous row of n values.
            kl.basis[j * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)] = 2.0f * v[j];
        }
        kl.klmu[static_cast<std::size_t>(i)] = static_cast<float>(mu);
        kl.sume[static_cast<std::size_t>(i)] = static_cast<float>(-sum);
    }
    return kl;
}

void writeBasis(const std::filesystem::path& path, const BasisFile& f)
{
    const std::size_t len = BasisLength;
    if (f.count < 1 || f.count > BasisLength || f.length != BasisLength || f.mean.size() != len || f.stdv.size() != len ||
        f.vectors.size() != len * static_cast<std::size_t>(f.count))
        fatal("writebasis", path.string(), "basis sizes do not match a 32 x 32 basis");
    for (float v : f.mean)
        if (!std::isfinite(v))
            fatal("writebasis", path.string(), "mean holds a value that is not finite");
    for (float v : f.vectors)
        if (!std::isfinite(v))
            fatal("writebasis", path.string(), "basis holds a value that is not finite");
    std::string out;
    // The reserve is the exact output size: two header words, mean, stdv and the vectors.
    out.reserve(8 + 4 * (2 * len + f.vectors.size()));
    putWord(out, static_cast<std::uint32_t>(f.count));
    putWord(out, static_cast<std::uint32_t>(f.length));
    for (float v : f.mean)
        putWord(out, std::bit_cast<std::uint32_t>(v));
    for (float v : f.stdv)
        putWord(out, std::bit_cast<std::uint32_t>(v));
    for (float v : f.vectors)
        putWord(out, std::bit_cast<std::uint32_t>(v));
    writeFile(path, out, "writebasis");
}

// ---------------------------------------------------------------------------
// .set

std::vector<std::string> parseListFile(std::string_view text, const std::string& name)
{
    std::string_view line;
    if (!nextLine(text, line))
        fatal("readlistfile", "fgets", name.c_str());
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    // Leading blanks and one optional '+' are skipped. from_chars still accepts a '-', and a
    // negative count fails the check below.
    if (i < line.size() && line[i] == '+')
        ++i;
    long long count = 0;
    // Only the leading digits are parsed, so trailing text on the count line, including a '\r', is
    // ignored.
    const auto r = std::from_chars(line.data() + i, line.data() + line.size(), count);
    if (r.ec != std::errc() || r.ptr == line.data() + i)
        fatal("readlistfile", "sscanf", "ac");
    if (count < 1)
        fatal("readlistfile", name, "count less then 1");
    std::vector<std::string> list;
    // Exactly count lines are read, and any lines after them are ignored.
    for (long long k = 0; k < count; ++k) {
        if (!nextLine(text, line))
            fatal("readlistfile", name, "EOF unexpected");
        // This strips a CRLF ending so that each label keeps only its own characters.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        list.emplace_back(line);
    }
    return list;
}

std::string parseClassMap(std::string_view text, const std::string& name)
{
    const std::vector<std::string> list = parseListFile(text, name);
    std::string labels;
    labels.reserve(list.size());
    for (const std::string& l : list) {
        // Each line must hold exactly one non-NUL character. The position of a label in the
        // returned string is its class index.
        if (l.size() != 1 || l[0] == '\0')
            fatal("readlistfile", name, "string length of class not 1");
        labels.push_back(l[0]);
    }
    return labels;
}

std::vector<std::string> readListFile(const std::filesystem::path& path)
{
    return parseListFile(readTextFile(path, "readlistfile", "fopen"), path.string());
}

std::string readClassMap(const std::filesystem::path& path)
{
    return parseClassMap(readTextFile(path, "readlistfile", "fopen"), path.string());
}

void writeClassMap(const std::filesystem::path& path, std::string_view labels)
{
    if (labels.empty())
        fatal("writelistfile", path.string(), "count less then 1");
    std::string out = FormatInt(static_cast<long long>(labels.size())) + "\n";
    for (char c : labels) {
        // These characters are refused because a NUL or line feed could not be read back as a
        // one-character line, and parseListFile would strip a trailing '\r'.
        if (c == '\0' || c == '\n' || c == '\r')
            fatal("writelistfile", path.string(), "label cannot be stored on a line of its own");
        out.push_back(c);
        out.push_back('\n');
    }
    writeFile(path, out, "writelistfile");
}

// ---------------------------------------------------------------------------
// .wts

MlpWeights parseWeights(std::string_view text, const std::string& name)
{
    const auto improper = [&](int lineNo) {
        fatal(lineNo == 1 ? "readweights (wts)" : "readweights", "improper weights file", name.c_str());
    };
    // The value token of header line lineNo, after its keyword.
    const auto header = [&](int lineNo, const char* keyword) {
        std::string_view line;
        if (!nextLine(text, line))
            improper(lineNo);
        const auto t = tokens(line);
        // Each header must appear in its fixed position with its keyword as the first token.
        // Tokens after the value are ignored.
        if (t.size() < 2 || t[0] != keyword)
            improper(lineNo);
        return t[1];
    };
    const auto count = [&](int lineNo, const char* keyword) {
        const auto v = ParseInt(header(lineNo, keyword));
        // ParseInt yields a wider integer, so it is range-checked before narrowing. Zero and
        // negative sizes are rejected.
        if (!v || *v < 1 || *v > std::numeric_limits<int>::max())
            improper(lineNo);
        return static_cast<int>(*v);
    };
    const auto activation = [&](int lineNo, const char* keyword) -> std::uint8_t {
        const std::string_view word = header(lineNo, keyword);
        // The index of the matching word becomes the stored code: sinusoid 0, sigmoid 1, linear 2.
        for (std::uint8_t code = 0; code < 3; ++code)
            if (word == ActivationWords[code])
                return code;
        improper(lineNo);
        return 0;
    };

    MlpWeights w;
    const std::string_view type = header(1, "network_type");
    if (type != "mlp")
        fatal("readweights (wts)", "network_type must be mlp; it is " + std::string(type));
    w.purpose = std::string(header(2, "purpose"));
    if (w.purpose != "classifier" && w.purpose != "fitter")
        improper(2);
    w.ninps = count(3, "ninps");
    w.nhids = count(4, "nhids");
    if (w.nhids > MaxHiddenUnits)
        fatal("readweights", "nhids, " + FormatInt(w.nhids) + ", is > MAX_NHIDS, defined as 1000 in runmlp", name.c_str());
    w.nouts = count(5, "nouts");
    w.acfuncHids = activation(6, "acfunc_hids");
    w.acfuncOuts = activation(7, "acfunc_outs");

    // By this point header has consumed the seven lines, so text holds only the weights. For
    // example, "1 2 3" is 5 characters and allows up to 5/2+1 = 3 weights, so a network needing 4
    // is refused before reserve.
    const std::size_t n = weightCount(w.ninps, w.nhids, w.nouts);
    // Every weight takes at least one character and one separator.
    if (n > text.size() / 2 + 1)
        improper(8);
    w.weights.reserve(n);
    std::size_t i = 0;
    // Weights are taken token by token regardless of line breaks, so the line layout that
    // writeWeights produces is not required. Tokens after the n-th are ignored.
    while (w.weights.size() < n) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        if (i == start)
            improper(8);
        const auto v = ParseDouble(text.substr(start, i - start));
        // Values must fit in a float. Non-numbers, infinities and out-of-range numbers all count
        // as an improper file.
        if (!v || !finiteFloat(*v))
            improper(8);
        w.weights.push_back(static_cast<float>(*v));
    }
    return w;
}

MlpWeights readWeights(const std::filesystem::path& path)
{
    return parseWeights(readTextFile(path, "readweights", "fopen for reading"), path.string());
}

void writeWeights(const std::filesystem::path& path, const MlpWeights& w)
{
    const std::size_t n = weightCount(w.ninps, w.nhids, w.nouts);
    // These are the parse-side rules checked again before writing, so any file written here passes
    // parseWeights.
    if (n == 0 || w.nhids > MaxHiddenUnits || w.weights.size() != n || w.acfuncHids > 2 || w.acfuncOuts > 2 ||
        (w.purpose != "classifier" && w.purpose != "fitter"))
        fatal("writeweights", path.string(), "network does not match its own sizes");
    for (float v : w.weights)
        if (!std::isfinite(v))
            fatal("writeweights", path.string(), "weight that is not finite");
    std::string out;
    out.reserve(200 + n * 14);
    out += "network_type mlp\npurpose " + w.purpose + "\n";
    out += "ninps " + FormatInt(w.ninps) + "\n";
    out += "nhids " + FormatInt(w.nhids) + "\n";
    out += "nouts " + FormatInt(w.nouts) + "\n";
    out += std::string("acfunc_hids ") + ActivationWords[w.acfuncHids] + "\n";
    out += std::string("acfunc_outs ") + ActivationWords[w.acfuncOuts] + "\n";
    // One line per unit's weights, one line per layer's biases.
    const auto line = [&](std::size_t from, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            if (k)
                out.push_back(' ');
            appendFloat(out, w.weights[from + k]);
        }
        out.push_back('\n');
    };
    // The lines follow the weightCount layout. With ninps 3, nhids 2 and nouts 4, the line lengths
    // are 3, 3, then 2 hidden biases, then 2, 2, 2, 2, then 4 output biases, which makes 20
    // values.
    std::size_t pos = 0;
    for (int h = 0; h < w.nhids; ++h, pos += static_cast<std::size_t>(w.ninps))
        line(pos, static_cast<std::size_t>(w.ninps));
    line(pos, static_cast<std::size_t>(w.nhids));
    pos += static_cast<std::size_t>(w.nhids);
    for (int o = 0; o < w.nouts; ++o, pos += static_cast<std::size_t>(w.nhids))
        line(pos, static_cast<std::size_t>(w.nhids));
    line(pos, static_cast<std::size_t>(w.nouts));
    writeFile(path, out, "writeweights");
}

// ---------------------------------------------------------------------------
// The packed network

namespace {

PackedLayer packLayer(const float* weights, int units, int inputs)
{
    PackedLayer p;
    p.units = units;
    p.inputs = inputs;
    const std::size_t blocks = (static_cast<std::size_t>(units) + PackedBlock - 1) / PackedBlock;
    const std::size_t len = static_cast<std::size_t>(inputs);
    // The unit count is rounded up to whole blocks, and the padding lanes are left at zero.
    p.blocks.assign(blocks * len * PackedBlock, 0.0f);
    // Unit u, input k is stored in block u / PackedBlock, at row k, lane u % PackedBlock. For
    // example, with 5 inputs, unit PackedBlock + 2 at input 3 lands at (5 + 3)·PackedBlock + 2.
    for (std::size_t u = 0; u < static_cast<std::size_t>(units); ++u)
        for (std::size_t k = 0; k < len; ++k)
            p.blocks[(u / PackedBlock * len + k) * PackedBlock + u % PackedBlock] = weights[u * len + k];
    return p;
}

} // namespace

PackedMlp packMlp(const MlpWeights& net)
{
    if (net.ninps < 0 || net.nhids < 0 || net.nouts < 0 ||
        net.weights.size() != weightCount(net.ninps, net.nhids, net.nouts))
        fatal("packmlp", "network weights do not match their counts");
    // Output weights follow the hidden weights and the nhids hidden biases. Biases are not packed,
    // and runMlp reads them from net.weights.
    const std::size_t hiddenWeights = static_cast<std::size_t>(net.nhids) * static_cast<std::size_t>(net.ninps);
    PackedMlp p;
    p.hidden = packLayer(net.weights.data(), net.nhids, net.ninps);
    p.output = packLayer(net.weights.data() + hiddenWeights + static_cast<std::size_t>(net.nhids), net.nouts, net.nhids);
    return p;
}

// ---------------------------------------------------------------------------
// One set

void checkCharSet(const CharSet& set, int code)
{
    const char* word = setCaptionWord(code);
    const std::string caption = std::string("Extern C API - Loading ") + (word ? word : "") + " Character sets";
    // Each basis vector yields one feature, so the count must equal the network's input width.
    if (set.basis.count != set.net.ninps)
        throw EngineError(caption + ": length of basis vectors not equal to length of input layer");
    // Each output unit needs one label, because stringResults indexes the class map with the
    // winning output.
    if (static_cast<long long>(set.classMap.size()) != set.net.nouts)
        throw EngineError(caption + ": length of class map not equal to length of output layer");
}

CharSet loadCharSet(int code, const std::filesystem::path& folder)
{
    const char* stem = setFileStem(code);
    if (!stem)
        fatal("loadCharSet", "unknown character set code", FormatInt(code).c_str());
    const auto file = [&](const char* ext) { return folder / (std::string(stem) + ext); };
    CharSet set;
    // Files are read in order .evt, .set, then .wts, so the first missing or bad file stops the
    // load. Packing happens only after checkCharSet has matched the sizes.
    set.basis = prepareBasis(readBasis(file(".evt")));
    set.classMap = readClassMap(file(".set"));
    set.net = readWeights(file(".wts"));
    checkCharSet(set, code);
    set.packed = packMlp(set.net);
    return set;
}

} // namespace icr
