/*
 * Loads the SANE scanner library at run time and drives it through three layers: a Session that
 * initialises SANE, lists devices and opens one; a Device that finds, reads, lists and sets
 * options by name; and ScanPage, which collects one or three frames and turns them into a
 * bottom-up DIB in a global memory handle. All of them call SANE through one static table that
 * LoadSane fills once, and Sane() expects a Session to have filled it already. The usual order is
 * to build a Session, call Sources and Open, set options, then call ScanPage once per page. The
 * free helpers format names and numbers, check row sizes and split option lists.
 */
#include "imaging/scanner/sanedevice.h"

#include <dlfcn.h>
#include <sane/sane.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "common/strings.h"
#include "platform/dib.h"

namespace scan {

namespace {

// SANE is loaded when the first session starts, as a source manager is, and
// stays loaded: a program that never scans never loads it (nor the libraries
// its backends need).
struct SaneApi {
    // Each member has the exact type of the SANE function it stands for, so calls through it are
    // type-checked like direct calls; LoadSane fills all twelve or reports the first that is
    // missing.
    decltype(&::sane_init) init;
    decltype(&::sane_exit) exit;
    decltype(&::sane_get_devices) get_devices;
    decltype(&::sane_open) open;
    decltype(&::sane_close) close;
    decltype(&::sane_get_option_descriptor) get_option_descriptor;
    decltype(&::sane_control_option) control_option;
    decltype(&::sane_start) start;
    decltype(&::sane_get_parameters) get_parameters;
    decltype(&::sane_read) read;
    decltype(&::sane_cancel) cancel;
    decltype(&::sane_strstatus) strstatus;
};

constexpr const char* kSaneLibrary = "libsane.so.1";

// The loaded API, or null with the reason.
const SaneApi* LoadSane(std::string& error)
{
    // These statics keep the result for the life of the process: after a success the table is
    // reused, and after a failure the stored reason is returned on every later call without trying
    // dlopen again.
    static SaneApi api{};
    static bool loaded = false;
    static std::string failure;
    if (!loaded && failure.empty()) {
        // RTLD_NOW resolves every symbol while loading, so a broken library fails here rather than
        // at a later call; RTLD_LOCAL keeps the library's symbols out of the global lookup scope.
        void* lib = dlopen(kSaneLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            failure = why ? why : kSaneLibrary;
        } else {
            // Casts the untyped dlsym result to the type of the field it fills; only the first
            // missing name is kept as the reason.
            auto sym = [&](auto& fn, const char* name) {
                fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
                if (!fn && failure.empty())
                    failure = std::string(kSaneLibrary) + " has no " + name;
            };
            sym(api.init, "sane_init");
            sym(api.exit, "sane_exit");
            sym(api.get_devices, "sane_get_devices");
            sym(api.open, "sane_open");
            sym(api.close, "sane_close");
            sym(api.get_option_descriptor, "sane_get_option_descriptor");
            sym(api.control_option, "sane_control_option");
            sym(api.start, "sane_start");
            sym(api.get_parameters, "sane_get_parameters");
            sym(api.read, "sane_read");
            sym(api.cancel, "sane_cancel");
            sym(api.strstatus, "sane_strstatus");
            // Counts as loaded only if every symbol was found.
            loaded = failure.empty();
        }
    }
    error = failure;
    return loaded ? &api : nullptr;
}

const SaneApi& Sane()
{
    std::string unused;
    // Skips the error text because LoadSane has already succeeded once, so it returns the cached
    // table.
    return *LoadSane(unused); // only reached once a session has loaded it
}

// Pages larger than this are refused rather than held: an A3 page at
// 1200 dpi in 24-bit colour is about 800 MB.
constexpr std::size_t kMaxPageBytes = std::size_t{1} << 30;

// The headers keep the handle as void*; this turns it back into the type SANE expects.
SANE_Handle H(void* h) { return static_cast<SANE_Handle>(h); }

std::string StatusText(SANE_Status s) { return Sane().strstatus(s); }

double FromWord(SANE_Value_Type type, SANE_Word w)
{
    // Fixed values are SANE's 16.16 fixed point, so the word 65536 reads as 1.0 for a fixed option
    // and as 65536 for an integer one.
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
}

// SANE number of a boolean, integer or fixed option from a finite double. A
// value outside the option's range ends at the nearer end of it, as the source
// itself would clamp it, and never beyond what a SANE word holds: converting
// past that is undefined (on x86 the word becomes its most negative value, the
// option's minimum).
SANE_Word ToWord(const SANE_Option_Descriptor& d, double value)
{
    // Any nonzero value counts as true.
    if (d.type == SANE_TYPE_BOOL)
        return value != 0 ? SANE_TRUE : SANE_FALSE;
    // Example: a range of 50 to 1200 takes 1500 as 1200; the bounds are converted with FromWord so
    // fixed ranges compare in real units.
    if (d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range)
        value = std::clamp(value, FromWord(d.type, d.constraint.range->min), FromWord(d.type, d.constraint.range->max));
    constexpr double kWordMin = std::numeric_limits<SANE_Word>::min();
    constexpr double kWordMax = std::numeric_limits<SANE_Word>::max();
    if (d.type == SANE_TYPE_FIXED)
        return SANE_FIX(std::clamp(value, SANE_UNFIX(kWordMin), SANE_UNFIX(kWordMax)));
    // std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<SANE_Word>(std::lround(std::clamp(value, kWordMin, kWordMax)));
}

// One frame as SANE sent it.
struct Frame {
    // params says how to read data: width, bytes per line, depth, format and whether this is the
    // last frame.
    SANE_Parameters params{};
    std::vector<std::uint8_t> data;
};

// One sample of a row at the given depth, scaled to 0..255.
std::uint8_t Sample(const std::uint8_t* row, int index, int depth)
{
    // Only depths 1, 8 and 16 reach here, because ScanPage refuses the others.
    switch (depth) {
    case 1: // SANE: a set bit is black in grey frames, full intensity in colour ones
        return (row[index >> 3] & (0x80 >> (index & 7))) ? 255 : 0;
    case 16: {
        std::uint16_t v;
        // Sixteen-bit samples are read in the host's byte order, and only the high byte is kept,
        // so 0xABCD becomes 0xAB.
        std::memcpy(&v, row + 2 * index, 2);
        return static_cast<std::uint8_t>(v >> 8);
    }
    default:
        return row[index];
    }
}

HGLOBAL MakeDib(int width, int height, int bits, int dpiX, int dpiY)
{
    // One-bit DIBs get two palette entries and 8-bit ones a 256-step grey ramp; 24-bit DIBs have
    // no palette.
    const int colours = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    const std::size_t rowBytes = DibRowBytes(width, bits);
    // The header, palette and rows all sit in one block, with the pixels right after the palette.
    const std::size_t size = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + rowBytes * height;
    HGLOBAL h = GlobalAlloc(GHND, size);
    if (!h)
        return nullptr;
    GlobalLockGuard<BITMAPINFOHEADER> hdr(h);
    hdr->biSize = sizeof(BITMAPINFOHEADER);
    hdr->biWidth = width;
    hdr->biHeight = height;
    hdr->biPlanes = 1;
    hdr->biBitCount = static_cast<WORD>(bits);
    hdr->biCompression = 0;
    hdr->biSizeImage = static_cast<DWORD>(rowBytes * height);
    // Dots per inch times about 39.4 inches per metre gives pixels per metre, so 300 dpi is stored
    // as 11820.
    hdr->biXPelsPerMeter = static_cast<LONG>(dpiX * 39.4);
    hdr->biYPelsPerMeter = static_cast<LONG>(dpiY * 39.4);
    hdr->biClrUsed = static_cast<DWORD>(colours);
    // The palette follows the header directly.
    auto* pal = reinterpret_cast<RGBQUAD*>(hdr.get() + 1);
    for (int i = 0; i < colours; ++i) {
        // With two colours, index 0 is black and index 1 is white; with 256, index i is the grey
        // level i.
        const BYTE v = static_cast<BYTE>(colours == 2 ? i * 255 : i);
        pal[i] = RGBQUAD{v, v, v, 0};
    }
    return h;
}

} // namespace

// ---------------------------------------------------------------------------

Session::Session()
{
    // If the library cannot be loaded, m_error keeps the reason and m_open stays false, so every
    // later call returns empty.
    if (!LoadSane(m_error))
        return;
    SANE_Int version = 0;
    const SANE_Status s = Sane().init(&version, nullptr);
    // sane_exit in the destructor is called only after init succeeded.
    m_open = s == SANE_STATUS_GOOD;
    if (!m_open)
        m_error = StatusText(s);
}

Session::~Session()
{
    if (m_open)
        Sane().exit();
}

std::string ProductName(const SourceInfo& source)
{
    // Example: vendor " V " and model "M2" give "V M2"; if only one of them is non-empty it is
    // used alone, and if both are blank the device name is used instead.
    const std::string_view vendor = TrimWhiteSpace(source.vendor), model = TrimWhiteSpace(source.model);
    if (vendor.empty() && model.empty())
        return source.name;
    std::string product(vendor);
    if (!vendor.empty() && !model.empty())
        product += ' ';
    return product.append(model);
}

std::vector<SourceInfo> Session::Sources()
{
    std::vector<SourceInfo> out;
    if (!m_open)
        return out;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Status s = Sane().get_devices(&list, SANE_FALSE);
    if (s != SANE_STATUS_GOOD || !list) {
        m_error = StatusText(s);
        return out;
    }
    // The list ends at a null entry; missing strings become empty so SourceInfo never holds a null
    // pointer.
    for (const SANE_Device** d = list; *d; ++d)
        out.push_back(SourceInfo{(*d)->name ? (*d)->name : "", (*d)->vendor ? (*d)->vendor : "",
                                 (*d)->model ? (*d)->model : "", (*d)->type ? (*d)->type : ""});
    return out;
}

std::unique_ptr<Device> Session::Open(const std::string& name)
{
    if (!m_open)
        return nullptr;
    SANE_Handle h = nullptr;
    const SANE_Status s = Sane().open(name.c_str(), &h);
    if (s != SANE_STATUS_GOOD || !h) {
        m_error = StatusText(s);
        return nullptr;
    }
    // The Device takes over the handle and closes it in its destructor.
    return std::unique_ptr<Device>(new Device(h, name));
}

// ---------------------------------------------------------------------------

Device::~Device()
{
    // Cancels any scan still in progress before the handle is closed.
    EndTransfers();
    Sane().close(H(m_handle));
}

// Returns the index of the first active, non-group option whose name matches, or -1 once SANE has
// no descriptor left; it never returns 0.
int Device::FindOption(const std::string& option) const
{
    // Option 0 is the option count; setting options may change the set, so
    // look it up afresh each time.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(m_handle), i);
        if (!d)
            return -1;
        // Inactive options are skipped, so an option hidden by another setting counts as missing.
        if (d->name && option == d->name && SANE_OPTION_IS_ACTIVE(d->cap) && d->type != SANE_TYPE_GROUP)
            return i;
    }
}

// Relies on FindOption never returning 0.
bool Device::HasOption(const std::string& option) const { return FindOption(option) > 0; }

std::optional<double> Device::GetNumber(const std::string& option) const
{
    const int i = FindOption(option);
    if (i < 0)
        return std::nullopt;
    const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(m_handle), i);
    if (d->type != SANE_TYPE_BOOL && d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)
        return std::nullopt;
    // The buffer covers the whole option, at least one word, so an array option is read without
    // overflow; only its first element is returned.
    std::vector<SANE_Word> value(std::max<std::size_t>(1, d->size / sizeof(SANE_Word)));
    if (Sane().control_option(H(m_handle), i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return FromWord(d->type, value[0]);
}

std::optional<std::string> Device::GetText(const std::string& option) const
{
    const int i = FindOption(option);
    if (i < 0)
        return std::nullopt;
    const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(m_handle), i);
    if (d->type != SANE_TYPE_STRING)
        return std::nullopt;
    // One byte more than the option's size, all zero, so the text ends even when the backend fills
    // every byte.
    std::vector<char> value(static_cast<std::size_t>(d->size) + 1, '\0');
    if (Sane().control_option(H(m_handle), i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return std::string(value.data());
}

std::optional<OptionConstraint> Device::Constraint(const std::string& option) const
{
    const int i = FindOption(option);
    if (i < 0)
        return std::nullopt;
    const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(m_handle), i);
    OptionConstraint c;
    switch (d->constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        c.kind = OptionConstraint::Kind::Range;
        c.min = FromWord(d->type, d->constraint.range->min);
        c.max = FromWord(d->type, d->constraint.range->max);
        // SANE's quant becomes step, in the same units as min and max; a quant of 0 means any
        // value in the range.
        c.step = FromWord(d->type, d->constraint.range->quant);
        break;
    case SANE_CONSTRAINT_WORD_LIST:
        c.kind = OptionConstraint::Kind::List;
        // Element 0 of a word list is its length, so the values are elements 1 through that count.
        for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k)
            c.values.push_back(FromWord(d->type, d->constraint.word_list[k]));
        break;
    case SANE_CONSTRAINT_STRING_LIST:
        c.kind = OptionConstraint::Kind::Texts;
        // The string list ends at a null pointer.
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            c.texts.emplace_back(*s);
        break;
    // Options with no constraint return a default-constructed OptionConstraint.
    default:
        break;
    }
    return c;
}

bool Device::InMillimetres(const std::string& option) const
{
    const int i = FindOption(option);
    // Missing options report false.
    return i > 0 && Sane().get_option_descriptor(H(m_handle), i)->unit == SANE_UNIT_MM;
}

namespace {

std::string UnitText(SANE_Unit unit)
{
    switch (unit) {
    // Units not listed here, including SANE_UNIT_NONE, give an empty text.
    case SANE_UNIT_PIXEL: return "pixels";
    case SANE_UNIT_BIT: return "bits";
    case SANE_UNIT_MM: return "mm";
    case SANE_UNIT_DPI: return "dpi";
    case SANE_UNIT_PERCENT: return "%";
    case SANE_UNIT_MICROSECOND: return "\xb5s"; // code page 1252
    default: return {};
    }
}

} // namespace

std::string NumberText(double value)
{
    char text[32];
    // %g keeps six significant digits: 300 prints as "300", 0.5 as "0.5" and 1234567 as
    // "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::vector<OptionInfo> Device::Options() const
{
    std::vector<OptionInfo> options;
    // Walks every descriptor from 1 until SANE returns null; each Constraint, GetNumber or GetText
    // call below runs its own FindOption scan again by name.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(m_handle), i);
        if (!d)
            break;
        // Lists only the options FindOption could find: named, active and not groups.
        if (!d->name || !*d->name || d->type == SANE_TYPE_GROUP || !SANE_OPTION_IS_ACTIVE(d->cap))
            continue;
        OptionInfo o;
        o.name = d->name;
        o.title = d->title && *d->title ? d->title : d->name;
        o.description = d->desc ? d->desc : "";
        o.unit = UnitText(d->unit);
        o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
        o.constraint = Constraint(o.name).value_or(OptionConstraint{});
        switch (d->type) {
        case SANE_TYPE_BOOL:
            o.type = OptionInfo::Type::Bool;
            // Booleans show as "yes" or "no", the words SetFromText accepts; an unreadable boolean
            // shows as "no".
            o.value = GetNumber(o.name).value_or(0) != 0 ? "yes" : "no";
            break;
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED:
            o.type = d->type == SANE_TYPE_INT ? OptionInfo::Type::Int : OptionInfo::Type::Fixed;
            // A number that cannot be read leaves the value empty.
            if (const auto v = GetNumber(o.name))
                o.value = NumberText(*v);
            break;
        case SANE_TYPE_STRING:
            o.type = OptionInfo::Type::Text;
            o.value = GetText(o.name).value_or("");
            break;
        default:
            // Buttons, and any type not handled above, are listed with an empty value.
            o.type = OptionInfo::Type::Button;
            break;
        }
        options.push_back(std::move(o));
    }
    return options;
}

bool Device::SetNumber(const std::string& option, double value)
{
    const int i = FindOption(option);
    if (i < 0) {
        m_error = "no option " + option;
        return false;
    }
    const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(m_handle), i);
    // The checks run in this order, so m_error names the first problem found: missing, not a
    // number, read-only, then not finite.
    if (d->type != SANE_TYPE_BOOL && d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) {
        m_error = "option " + option + " is not a number";
        return false;
    }
    if (!SANE_OPTION_IS_SETTABLE(d->cap)) {
        m_error = "option " + option + " cannot be set";
        return false;
    }
    if (!std::isfinite(value)) {
        m_error = option + ": not a number";
        return false;
    }
    // Arrays (gamma tables) take the value in every element.
    std::vector<SANE_Word> words(std::max<std::size_t>(1, d->size / sizeof(SANE_Word)), ToWord(*d, value));
    // The info pointer is null, so SANE's note that it changed the value or the option set is
    // dropped; FindOption's fresh lookup means later calls still see the current set.
    const SANE_Status s = Sane().control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, words.data(), nullptr);
    if (s != SANE_STATUS_GOOD) {
        m_error = option + ": " + StatusText(s);
        return false;
    }
    return true;
}

bool Device::SetText(const std::string& option, const std::string& value)
{
    const int i = FindOption(option);
    if (i < 0) {
        m_error = "no option " + option;
        return false;
    }
    const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(m_handle), i);
    if (d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap)) {
        m_error = "option " + option + " cannot take a text";
        return false;
    }
    // There must be room for the terminating zero: an option of size 32 takes at most 31
    // characters.
    if (value.size() + 1 > static_cast<std::size_t>(d->size)) {
        m_error = option + ": text too long";
        return false;
    }
    // The buffer is the option's full size and zero-filled, so the bytes after the text are zeros.
    std::vector<char> buffer(static_cast<std::size_t>(d->size), '\0');
    std::memcpy(buffer.data(), value.data(), value.size());
    const SANE_Status s = Sane().control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
    if (s != SANE_STATUS_GOOD) {
        m_error = option + ": " + StatusText(s);
        return false;
    }
    return true;
}

bool Device::SetFromText(const std::string& option, const std::string& value)
{
    const int i = FindOption(option);
    if (i < 0) {
        m_error = "no option " + option;
        return false;
    }
    const SANE_Option_Descriptor* d = Sane().get_option_descriptor(H(m_handle), i);
    switch (d->type) {
    case SANE_TYPE_STRING:
        return SetText(option, value);
    case SANE_TYPE_BUTTON: {
        // Setting a button takes no value, so the text is ignored.
        const SANE_Status s = Sane().control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, nullptr, nullptr);
        if (s != SANE_STATUS_GOOD)
            m_error = option + ": " + StatusText(s);
        return s == SANE_STATUS_GOOD;
    }
    case SANE_TYPE_BOOL: {
        std::string v = value;
        // The words are matched without case, so "Yes", "ON" and "1" all set true.
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (v == "yes" || v == "true" || v == "on" || v == "1")
            return SetNumber(option, 1);
        if (v == "no" || v == "false" || v == "off" || v == "0")
            return SetNumber(option, 0);
        m_error = option + ": \"" + value + "\" is not yes or no";
        return false;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // strtod skips leading white space but the whole rest must be used, so " 300" is accepted
        // while "300 " and "3x" are refused.
        if (value.empty() || end == value.c_str() || *end != '\0' || !std::isfinite(number)) {
            m_error = option + ": \"" + value + "\" is not a number";
            return false;
        }
        return SetNumber(option, number);
    }
    default:
        m_error = "option " + option + " cannot be set";
        return false;
    }
}

void Device::EndTransfers()
{
    // Cancels only while a scan has been started and not yet ended, so calling it twice is
    // harmless.
    if (m_scanning) {
        Sane().cancel(H(m_handle));
        m_scanning = false;
    }
}

PageResult Device::ScanPage()
{
    PageResult result;
    // Every early return goes through here, so a failed page always cancels the transfer.
    auto fail = [&](TransferStatus status, std::string text) {
        EndTransfers();
        result.status = status;
        result.error = std::move(text);
        return std::move(result);
    };
    auto statusOf = [](SANE_Status s) {
        // SANE_STATUS_NO_DOCS from start tells the caller the feeder is empty rather than that
        // something went wrong.
        if (s == SANE_STATUS_NO_DOCS)
            return TransferStatus::NoPages;
        if (s == SANE_STATUS_CANCELLED)
            return TransferStatus::Cancelled;
        return TransferStatus::Failed;
    };

    std::vector<Frame> frames;
    // Each pass starts one frame; a colour page may arrive as three frames, one per colour, and
    // the loop ends at the frame marked last.
    for (;;) {
        const SANE_Status started = Sane().start(H(m_handle));
        if (started != SANE_STATUS_GOOD)
            return fail(statusOf(started), StatusText(started));
        // Set right after a successful start so that any failure below cancels the scan.
        m_scanning = true;
        Frame f;
        const SANE_Status ps = Sane().get_parameters(H(m_handle), &f.params);
        if (ps != SANE_STATUS_GOOD)
            return fail(TransferStatus::Failed, StatusText(ps));
        const SANE_Parameters& p = f.params;
        // Checks the format before any data is read: widths over 200000 pixels and depths other
        // than 1, 8 or 16 are refused.
        if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 || (p.depth != 1 && p.depth != 8 && p.depth != 16) ||
            p.pixels_per_line > 200000)
            return fail(TransferStatus::Failed, "the source sent a page format this program cannot take");
        // Lines may be unknown (SANE sends -1); then nothing is reserved and only the check on
        // each read limits the size.
        if (p.lines > 0) {
            if (static_cast<std::size_t>(p.bytes_per_line) * static_cast<std::size_t>(p.lines) > kMaxPageBytes)
                return fail(TransferStatus::Failed, "the page is too large");
            f.data.reserve(static_cast<std::size_t>(p.bytes_per_line) * static_cast<std::size_t>(p.lines));
        }
        // Read in chunks of 64 KiB; got may be less than a full buffer, or even zero.
        std::array<SANE_Byte, 65536> buffer{};
        for (;;) {
            SANE_Int got = 0;
            const SANE_Status rs = Sane().read(H(m_handle), buffer.data(), static_cast<SANE_Int>(buffer.size()), &got);
            if (rs == SANE_STATUS_EOF)
                break;
            if (rs != SANE_STATUS_GOOD)
                return fail(rs == SANE_STATUS_CANCELLED ? TransferStatus::Cancelled : TransferStatus::Failed,
                            StatusText(rs));
            // Refuses data as soon as the total would pass kMaxPageBytes, even when lines was
            // unknown.
            if (f.data.size() + static_cast<std::size_t>(got) > kMaxPageBytes)
                return fail(TransferStatus::Failed, "the page is too large");
            f.data.insert(f.data.end(), buffer.data(), buffer.data() + got);
        }
        const bool last = f.params.last_frame != 0;
        frames.push_back(std::move(f));
        if (last)
            break;
        // Example: three frames with none marked last fail here when the third is stored, while a
        // third frame marked last breaks out above, so at most three frames are kept.
        if (frames.size() >= 3)
            return fail(TransferStatus::Failed, "the source sent more frames than a colour page has");
    }

    // The resolution the source says it scanned at.
    auto dpiOf = [&](const char* name) { return GetNumber(name); };
    // A single "resolution" option gives both axes; otherwise the x and y options are used, y
    // falling back to x, and a dpi left unknown is stored as 0.
    std::optional<double> dx = dpiOf("resolution"), dy = dx;
    if (!dx) {
        dx = dpiOf("x-resolution");
        dy = dpiOf("y-resolution");
        if (!dy)
            dy = dx;
    }
    result.dpiX = dx ? static_cast<int>(std::lround(*dx)) : 0;
    result.dpiY = dy ? static_cast<int>(std::lround(*dy)) : 0;

    const SANE_Parameters& p0 = frames.front().params;
    const int width = p0.pixels_per_line;
    const std::size_t bpl = static_cast<std::size_t>(p0.bytes_per_line);
    // Only whole rows count: with 100 bytes per line and 1050 bytes received, the height is 10,
    // and the shortest frame sets the height of all of them.
    int height = static_cast<int>(frames.front().data.size() / bpl);
    for (const Frame& f : frames) {
        if (f.params.pixels_per_line != width || static_cast<std::size_t>(f.params.bytes_per_line) != bpl ||
            f.params.depth != p0.depth)
            return fail(TransferStatus::Failed, "the frames of the page do not match");
        height = std::min(height, static_cast<int>(f.data.size() / bpl));
    }
    if (height <= 0)
        return fail(TransferStatus::Failed, "the source sent an empty page");

    // Grey or packed RGB must come as one frame; three frames must be red, green and blue, one of
    // each.
    const bool grey = frames.size() == 1 && p0.format == SANE_FRAME_GRAY;
    const bool rgb = frames.size() == 1 && p0.format == SANE_FRAME_RGB;
    // Three frames are red, green and blue, one each.
    bool colours[3] = {};
    if (frames.size() == 3)
        for (const Frame& f : frames)
            if (f.params.format == SANE_FRAME_RED || f.params.format == SANE_FRAME_GREEN ||
                f.params.format == SANE_FRAME_BLUE)
                colours[f.params.format == SANE_FRAME_RED ? 0 : f.params.format == SANE_FRAME_GREEN ? 1 : 2] = true;
    const bool separate = colours[0] && colours[1] && colours[2];
    // Packed RGB has three samples per pixel and every other format one, so RowsHoldTheirPixels
    // checks that bytes_per_line can hold a whole row.
    if ((!grey && !rgb && !separate) || !RowsHoldTheirPixels(width, p0.bytes_per_line, p0.depth, rgb ? 3 : 1))
        return fail(TransferStatus::Failed, "the source sent a page format this program cannot take");
    // Sixteen-bit grey is reduced to 8 bits; every colour page becomes 24-bit.
    const int bits = grey ? (p0.depth == 1 ? 1 : 8) : 24;
    HGLOBAL dib = MakeDib(width, height, bits, result.dpiX, result.dpiY);
    if (!dib)
        return fail(TransferStatus::Failed, "out of memory");
    {
        // The block keeps the lock guard only as long as the copying lasts.
        GlobalLockGuard<BITMAPINFOHEADER> hdr(dib);
        BYTE* bitsOut = DibBits(hdr.get());
        const std::size_t rowBytes = DibRowBytes(width, bits);
        for (int y = 0; y < height; ++y) {
            // DIB rows run bottom-up, so source row 0 goes to the last row of the bitmap.
            BYTE* out = bitsOut + rowBytes * static_cast<std::size_t>(height - 1 - y);
            if (bits == 1) {
                // SANE's set bit is black; our palette has black at index 0.
                const std::uint8_t* in = frames[0].data.data() + bpl * y;
                // Inverting whole bytes also flips the padding bits past the width.
                const std::size_t n = (static_cast<std::size_t>(width) + 7) / 8;
                for (std::size_t k = 0; k < n; ++k)
                    out[k] = static_cast<BYTE>(~in[k]);
            } else if (bits == 8) {
                const std::uint8_t* in = frames[0].data.data() + bpl * y;
                for (int x = 0; x < width; ++x)
                    out[x] = Sample(in, x, p0.depth);
            } else {
                for (int x = 0; x < width; ++x) {
                    std::uint8_t rgbv[3];
                    if (rgb) {
                        const std::uint8_t* in = frames[0].data.data() + bpl * y;
                        for (int c = 0; c < 3; ++c)
                            rgbv[c] = Sample(in, 3 * x + c, p0.depth);
                    } else {
                        for (const Frame& f : frames) {
                            const int c = f.params.format == SANE_FRAME_RED     ? 0
                                          : f.params.format == SANE_FRAME_GREEN ? 1
                                                                                : 2;
                            rgbv[c] = Sample(f.data.data() + bpl * y, x, p0.depth);
                        }
                    }
                    // DIB pixels are stored blue, green, red, the reverse of SANE's order.
                    out[3 * x] = rgbv[2];
                    out[3 * x + 1] = rgbv[1];
                    out[3 * x + 2] = rgbv[0];
                }
            }
        }
    }
    result.status = TransferStatus::Done;
    result.dib = dib;
    return result;
}

bool RowsHoldTheirPixels(long long pixelsPerLine, long long bytesPerLine, int depth, int samples) noexcept
{
    // Example: 10 one-bit pixels need (10 + 7) / 8 = 2 bytes, and 100 8-bit RGB pixels need 300;
    // extra padding per row is allowed.
    return pixelsPerLine > 0 && depth > 0 && samples > 0 &&
           bytesPerLine >= (pixelsPerLine * depth * samples + 7) / 8;
}

std::vector<std::pair<std::string, std::string>> ParseOptionList(const std::string& text)
{
    auto trim = [](std::string s) {
        const auto b = s.find_first_not_of(" \t");
        if (b == std::string::npos)
            return std::string();
        const auto e = s.find_last_not_of(" \t");
        return s.substr(b, e - b + 1);
    };
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // Splits at each semicolon and trims spaces and tabs around names and values: " dpi = 300
    // ;mode=Gray;x" gives dpi=300, mode=Gray and x with an empty value.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        // The last item runs to the end of the text; with start equal to the size it is empty, and
        // start then moves past the end, which stops the loop.
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const auto eq = item.find('=');
        std::string name = trim(item.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : trim(item.substr(eq + 1));
        // Items with an empty name, such as those from ";;" or "=5", are dropped, so empty text
        // gives an empty list.
        if (!name.empty())
            out.emplace_back(std::move(name), std::move(value));
        start = end + 1;
    }
    return out;
}

} // namespace scan
