/*
 * Drives a SANE scanner through a source lifecycle: a session is loaded, one source is opened and
 * set up, pages are scanned one by one, and each page is handed to the host to be identified,
 * saved and collected per form. The order matters. The session must exist before a source opens, a
 * source must be disabled before it closes, and it must be closed before the session is dropped;
 * CloseAll keeps that order. Capability values are mapped from the program's fixed ranges onto
 * each device option's own range. Run state (page count, error text, whether the run went on) is
 * reset at each run and read back through LastRunStopText, while saved image names gather in
 * m_copies until FinishFormDocument stores each form's record.
 */
#include "imaging/scanner/twainscanner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include "common/copyfinish.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "common/strings.h"
#include "platform/dib.h"
#include "platform/services/messagebox.h"

namespace {

// Worked number: 300 dpi becomes 300 * 39.4 = 11820 pixels per metre in the page header.
constexpr double kPelsPerInch = 39.4; // pixels per metre for one dpi, as the program converts

// Lowers copies of both strings and searches for a substring, so "ADF Front" contains "adf"; an
// empty word matches any text.
bool ContainsNoCase(const std::string& text, const char* word)
{
    std::string a = text, b = word;
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    };
    lower(a);
    lower(b);
    return a.find(b) != std::string::npos;
}

// Matches any value containing either word in any case, so both "Automatic Document Feeder" and
// "ADF Duplex" count as feeders.
bool IsFeederText(const std::string& value)
{
    return ContainsNoCase(value, "feeder") || ContainsNoCase(value, "adf");
}

// A field value as one component of a file name.
std::string SafeNameComponent(const std::string& value)
{
    // Keeps every other byte as it is, so multi-byte UTF-8 text passes through unchanged.
    std::string out;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        // Control bytes, DEL and both slash kinds become '_', so "a/b" gives "a_b" and the value
        // cannot add a folder level.
        out += (c < 0x20 || c == 0x7F || ch == '/' || ch == '\\') ? '_' : ch;
    }
    // ".." anywhere (and a component made only of dots) cannot reach a parent.
    for (std::size_t p; (p = out.find("..")) != std::string::npos;)
        out.replace(p, 2, "_");
    // Worked example: "a..b" becomes "a_b", and "..." becomes "_." after its single replacement.
    if (out == ".")
        out = "_";
    return out;
}


} // namespace

// Centres the 0..255 threshold on 128 and scales it by 7.8125 onto about -1000..1000, truncating
// toward zero. For example, 0 gives -1000, 128 gives 0, 160 gives 250 and 255 gives 992.
int BrightnessFromThreshold(int threshold) noexcept
{
    return static_cast<int>((threshold - 128) * 7.8125);
}

// Maps the value linearly between the ranges, then clamps it into the target range. An empty or
// inverted source range passes the value through unchanged before the clamp, and an empty or
// inverted target range always yields toMin. Example: 128 from 0..255 onto 0..100 gives about
// 50.2.
double MapOntoRange(double value, double fromMin, double fromMax, double toMin, double toMax) noexcept
{
    if (toMax <= toMin)
        return toMin;
    double v = value;
    if (fromMax > fromMin)
        v = toMin + (value - fromMin) * (toMax - toMin) / (fromMax - fromMin);
    return std::clamp(v, toMin, toMax);
}

std::string AutoSaveImageName(const std::string& imageDirectory, const std::string& title,
                              const std::string& parts, const std::string& creationTime,
                              const scan::ScannedForm& form)
{
    // Lets the form answer each field lookup by its own field value text.
    return AutoSaveImageName(imageDirectory, title, parts, creationTime,
                             [&form](const std::string& field) { return form.FieldValueText(field); });
}

// Builds the file stem from a ';'-separated list of parts. "[Form Name]" adds the title and
// "[Current Date Time]" adds the creation time. Any other non-empty part is taken as a field name,
// and a field with no value adds nothing. Example: "Name;[Form Name]" with no Name value and title
// "Order" gives "_Order".
std::string AutoSaveImageName(const std::string& imageDirectory, const std::string& title,
                              const std::string& parts, const std::string& creationTime,
                              const FieldValueLookup& fieldValue)
{
    std::vector<std::string> tokens;
    SplitString(tokens, parts, ";");
    std::string stem;
    std::string separator;
    for (const std::string& part : tokens) {
        if (part == "[None]")
            continue;
        if (part == "[Form Name]")
            stem += separator + SafeNameComponent(title);
        else if (part == "[Current Date Time]")
            stem += separator + SafeNameComponent(creationTime);
        else if (!part.empty()) {
            // Each contribution passes through SafeNameComponent, so field text cannot add folders
            // or climb to a parent.
            if (const auto value = fieldValue(part))
                stem += separator + SafeNameComponent(*value);
        }
        // Every part but "[None]" counts, an empty one too, even when it
        // gave nothing: the next contribution follows a "_".
        separator = "_";
    }
    // The stem is made unique within the folder by reserving a file, not just by checking for one.
    return UniqueImageFileName(imageDirectory, stem);
}

// Tries "stem.fim", then "stem_2.fim", "stem_3.fim" and so on. It returns the first name it could
// create empty, or a name that neither exists nor could be created.
std::string UniqueImageFileName(const std::string& imageDirectory, const std::string& stem)
{
    const std::string base = imageDirectory + "/" + stem;
    std::string name = base + ".fim";
    for (int n = 2;; ++n) {
        // Taken by creating it, so that another run picking a name at the
        // same moment passes on to the next one.
        const int fd = ::open(PathFromText(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // The empty file stays in place as the reservation and is later overwritten by the save;
        // HandOverImage removes it when the save fails.
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        std::error_code ec;
        // errno is read on the left of &&, before the exists call runs, so that call cannot
        // replace the open error being tested.
        if (errno != EEXIST && !std::filesystem::exists(PathFromText(name), ec))
            return name; // cannot be held here (no such folder, say): the save will say why
        name = base + "_" + std::to_string(n) + ".fim";
    }
}

// Returns source indices in priority order, each index at most once. Exact device-name matches
// come first, then the stored device when its product name matches, then every other source of
// that product name. An empty stored name yields no candidates. Example: with two sources of
// product "X" and the second stored as the device, the order is [1, 0].
std::vector<std::size_t> SourcesToTry(const std::vector<scan::SourceInfo>& sources, const std::string& stored,
                                      const std::string& storedDevice)
{
    std::vector<std::size_t> order;
    if (stored.empty())
        return order;
    auto add = [&](auto fits) {
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (fits(sources[i]) && std::find(order.begin(), order.end(), i) == order.end())
                order.push_back(i);
    };
    add([&](const scan::SourceInfo& s) { return s.name == stored; });
    add([&](const scan::SourceInfo& s) { return s.name == storedDevice && scan::ProductName(s) == stored; });
    add([&](const scan::SourceInfo& s) { return scan::ProductName(s) == stored; });
    return order;
}

// ---------------------------------------------------------------------------

CTwainScanner::CTwainScanner(std::string product, std::string family, std::string manufacturer, int major,
                             int minor, std::string versionText)
    : m_product(std::move(product)), m_family(std::move(family)), m_manufacturer(std::move(manufacturer)),
      m_versionText(std::move(versionText)), m_major(major), m_minor(minor),
      m_copies({.formPath = [](scan::ScannedForm* const& form) { return form->FormPath(); },
                .pageCount = [](scan::ScannedForm* const& form) { return form->PageCount(); },
                .everyPageRead = [](scan::ScannedForm* const& form) { return form->EveryPageRead(); },
                .finish = [this](scan::ScannedForm* const& form,
                                 std::vector<std::string> saved) { FinishFormDocument(form, saved); },
                .stores = [this] { return CopyFinish::FromSettings(m_host && m_host->IsBatchScan()).Stores(); }})
{
    // m_showUI becomes 1 only for a setting of exactly 1; any other value turns the source dialog
    // off.
    m_reportFlag = GetSettingInt(Setting::GenScanReport);
    m_showUI = GetSettingInt(Setting::ShowScannerUI) == 1 ? 1 : 0;
    m_sourceName = GetSettingText(Setting::Source);
}

// CloseAll may refuse a step, but each refusal only leaves that object to its own destruction.
CTwainScanner::~CTwainScanner() { CloseAll(); }

// Returns 0 on success and 1 otherwise. A session left over because CloseSourceManager refused to
// drop it counts as a failure, so SelectScanner will not pick a source on it.
int CTwainScanner::LoadSourceManager()
{
    if (m_session)
        return 1; // still open after a refused close
    auto session = std::make_unique<scan::Session>();
    if (!session->IsOpen()) {
        ShowMessage("ERROR: Failed to load the source manager: ! libsane.so.1 (" + session->Error() + ")",
                    MB_OK | MB_ICONEXCLAMATION);
        // Marks that the user has already seen why selection failed, so ScanNewImage does not show
        // a second message for it.
        m_selectionTold = true;
        return 1;
    }
    m_session = std::move(session);
    return 0;
}

// Returns 0 and the chosen product name in outName, or 1. It first tries each candidate for the
// given name in turn, and only falls back to the host's chooser when none opens.
int CTwainScanner::SelectSource(const std::string& name, std::string& outName)
{
    if (!m_session)
        return 1;
    const std::vector<scan::SourceInfo> sources = m_session->Sources();
    // Nothing to open and nothing to choose from, whether a name was given or not.
    if (sources.empty()) {
        ShowMessage("Unable to find any sources\nPlease install a scanner!", MB_OK | MB_ICONEXCLAMATION);
        m_selectionTold = true;
        return 1;
    }
    const std::string storedDevice = GetSettingText(Setting::SourceDevice);
    for (const std::size_t i : SourcesToTry(sources, name, storedDevice)) {
        m_sourceDevice = sources[i].name;
        // Each candidate that fails to open shows its own message before the next one is tried.
        if (OpenSource()) {
            outName = scan::ProductName(sources[i]);
            return 0;
        }
    }
    // No name, or none of that name could be opened: the user chooses. An
    // unattended run never waits for a choice.
    if (IsUnattended() || !m_host)
        return 1;
    // The chooser preselects the source stored in the settings, which may differ from the name
    // that just failed.
    const std::vector<std::size_t> inUse = SourcesToTry(sources, GetSettingText(Setting::Source), storedDevice);
    const auto chosen =
        m_host->ChooseSource(sources, inUse.empty() ? std::nullopt : std::optional<std::size_t>(inUse.front()));
    if (!chosen) {
        m_selectionTold = true; // the user cancelled the chooser
        return 1;
    }
    m_sourceDevice = *chosen;
    OpenSource();
    const auto it = std::ranges::find(sources, *chosen, &scan::SourceInfo::name);
    // Falls back to the chosen device name itself when it is not among the listed sources.
    outName = it != sources.end() ? scan::ProductName(*it) : *chosen;
    return 0;
}

// Closes everything, reselects, and stores the product and device names only after a successful
// open. Threshold and resolution settings are applied afterwards either way; without an open
// source those calls just return false. Example: threshold 160 sets brightness and contrast to
// 250.
std::string CTwainScanner::SelectScanner(const std::string& name)
{
    m_selectionTold = false;
    CloseAll();
    std::string selected;
    if (LoadSourceManager() == 0 && SelectSource(name, selected) == 0) {
        bool written = WriteSettingText(Setting::Source, selected);
        written &= WriteSettingText(Setting::SourceDevice, m_sourceDevice);
        if (!written)
            SaySettingsNotWritten();
        m_sourceName = selected;
    }
    const int t = GetSettingInt(Setting::ScannerThreshold);
    SetBitDepthReduction();
    SetThreshold(t);
    SetBrightness(BrightnessFromThreshold(t));
    SetContrast(BrightnessFromThreshold(t));
    const int r = GetSettingInt(Setting::ScannerResolution);
    m_xResolution = m_yResolution = r;
    SetXResolution(r);
    SetYResolution(r);
    // An empty result tells the caller that no source is open, even when a name was selected.
    return IsSourceOpen() ? selected : std::string();
}

// Refuses without a session or when a source is already open. On success it pushes the two-colour
// mode, threshold or neutral brightness and contrast, depth, resolution and a full-bed frame onto
// the device.
bool CTwainScanner::OpenSource()
{
    if (!m_session || m_source)
        return false;
    m_source = m_session->Open(m_sourceDevice);
    if (!m_source) {
        ShowMessage("Failed to open selected scanner source!", MB_OK | MB_ICONEXCLAMATION);
        m_selectionTold = true;
        return false;
    }
    SetPixelType();
    SetAutoBrightness();
    int mn, mx, st, def, cur;
    // A source with a threshold range gets its current value set again. One without it gets
    // brightness and contrast at 0, the middle of their capability range.
    if (GetThresholdRange(mn, mx, st, def, cur))
        SetThreshold(def);
    else {
        SetBrightness(0);
        SetContrast(0);
    }
    SetBitDepth();
    SetTransferFileFormat();
    SetUnits();
    SetXResolution(m_xResolution);
    SetYResolution(m_yResolution);
    QueryPhysicalWidth();
    QueryPhysicalHeight();
    QueryPixelFlavor();
    // The right and bottom edges come from the physical-size queries just above, in inches.
    SetImageLayout(m_frame[0], m_frame[1], m_frame[2], m_frame[3]);
    return true;
}

// Only sets a flag; no device call is made until a page is scanned.
bool CTwainScanner::EnableSource()
{
    if (!m_session || !m_source || m_sourceEnabled)
        return false;
    m_sourceEnabled = true;
    return true;
}

// Ends any transfer in progress before clearing the flag, so CloseSource will then accept.
bool CTwainScanner::DisableSource()
{
    if (!m_session || !m_source || !m_sourceEnabled)
        return false;
    m_source->EndTransfers();
    m_sourceEnabled = false;
    return true;
}

// Refused while the source is enabled, which keeps the disable-then-close order.
bool CTwainScanner::CloseSource()
{
    if (m_sourceEnabled)
        return false;
    m_source.reset();
    return true;
}

// Refused while a source is still open, which keeps the close order.
bool CTwainScanner::CloseSourceManager()
{
    if (m_source)
        return false;
    m_session.reset();
    return true;
}

void CTwainScanner::CloseAll()
{
    DisableSource();
    CloseSource();
    CloseSourceManager();
}

// --- capabilities ----------------------------------------------------------

bool CTwainScanner::SetScaled(const char* option, double value, double capabilityMin, double capabilityMax)
{
    // Returns false when the device lacks the option. A range constraint maps the value from the
    // capability range onto the device range; otherwise the value is sent as it is. Example:
    // threshold 128 onto a 0..100 device range gives about 50.2.
    if (!m_source || !m_source->HasOption(option))
        return false;
    const auto c = m_source->Constraint(option);
    double v = value;
    if (c && c->kind == scan::OptionConstraint::Kind::Range)
        v = MapOntoRange(value, capabilityMin, capabilityMax, c->min, c->max);
    return m_source->SetNumber(option, v);
}

bool CTwainScanner::SetPixelType()
{
    if (!m_source)
        return false;
    // Wanted words are tried in order over all listed modes, so a "Lineart" mode wins even when
    // "Gray" is listed first. Gray is chosen only when no two-colour mode matches.
    if (const auto c = m_source->Constraint("mode"); c && c->kind == scan::OptionConstraint::Kind::Texts) {
        for (const char* want : {"Lineart", "Binary", "Black & White", "Gray"})
            for (const std::string& t : c->texts)
                if (ContainsNoCase(t, want))
                    return m_source->SetText("mode", t);
    }
    return false;
}

bool CTwainScanner::SetAutoBrightness()
{
    return m_source && m_source->HasOption("auto-brightness") && m_source->SetNumber("auto-brightness", 0);
}

// Converts the device's double bounds and step to int by truncation. The default is reported as
// the current value.
bool CTwainScanner::GetThresholdRange(int& min, int& max, int& step, int& def, int& current)
{
    if (!m_source)
        return false;
    const auto c = m_source->Constraint("threshold");
    const auto now = m_source->GetNumber("threshold");
    if (!c || c->kind != scan::OptionConstraint::Kind::Range || !now)
        return false;
    min = static_cast<int>(c->min);
    max = static_cast<int>(c->max);
    step = static_cast<int>(c->step);
    def = current = static_cast<int>(*now); // SANE keeps no default apart from the value
    return true;
}

// Each capability range is mapped onto the device's own range by SetScaled.
bool CTwainScanner::SetThreshold(int value) { return SetScaled("threshold", value, 0, 255); }
bool CTwainScanner::SetBrightness(int value) { return SetScaled("brightness", value, -1000, 1000); }
bool CTwainScanner::SetContrast(int value) { return SetScaled("contrast", value, -1000, 1000); }

// Declines only a list constraint that lacks 1. With a range or no constraint, the value 1 is
// simply tried.
bool CTwainScanner::SetBitDepth()
{
    if (!m_source || !m_source->HasOption("depth"))
        return false;
    if (const auto c = m_source->Constraint("depth"); c && c->kind == scan::OptionConstraint::Kind::List &&
                                                     std::find(c->values.begin(), c->values.end(), 1.0) ==
                                                         c->values.end())
        return false;
    return m_source->SetNumber("depth", 1);
}

// A SANE page always arrives as a packed DIB, with its geometry in the
// source's own units: these two have nothing to negotiate.
bool CTwainScanner::SetTransferFileFormat() { return m_source != nullptr; }
bool CTwainScanner::SetUnits() { return m_source != nullptr; }
// The threshold is the only reduction a two-colour SANE scan has.
bool CTwainScanner::SetBitDepthReduction() { return m_source != nullptr; }

// A shared "resolution" option takes priority over the per-axis one, so both axis setters then
// write the same option.
bool CTwainScanner::SetXResolution(int dpi)
{
    if (!m_source)
        return false;
    if (m_source->HasOption("resolution"))
        return m_source->SetNumber("resolution", dpi);
    return m_source->SetNumber("x-resolution", dpi);
}

bool CTwainScanner::SetYResolution(int dpi)
{
    if (!m_source)
        return false;
    if (m_source->HasOption("resolution"))
        return m_source->SetNumber("resolution", dpi);
    return m_source->SetNumber("y-resolution", dpi);
}

// Only works for a millimetre range. Example: a maximum of 215.9 mm becomes 8.5 inches, stored as
// the frame's right edge.
bool CTwainScanner::QueryPhysicalWidth()
{
    const auto c = m_source ? m_source->Constraint("br-x") : std::nullopt;
    if (!c || c->kind != scan::OptionConstraint::Kind::Range || !m_source->InMillimetres("br-x"))
        return false;
    m_frame[2] = static_cast<float>(c->max / 25.4);
    return true;
}

bool CTwainScanner::QueryPhysicalHeight()
{
    const auto c = m_source ? m_source->Constraint("br-y") : std::nullopt;
    if (!c || c->kind != scan::OptionConstraint::Kind::Range || !m_source->InMillimetres("br-y"))
        return false;
    m_frame[3] = static_cast<float>(c->max / 25.4);
    return true;
}

bool CTwainScanner::QueryPixelFlavor()
{
    // SANE's two-colour frames always mark ink with a set bit.
    m_pixelFlavor = 1;
    // The flavour is recorded even without a source; only the return value shows whether one is
    // open.
    return m_source != nullptr;
}

// Prefers a simplex feeder value and falls back to a duplex one. Example: ["Flatbed", "ADF
// Duplex", "ADF Front"] gives "ADF Front", while ["Flatbed", "ADF Duplex"] gives "ADF Duplex". An
// empty result means there is no feeder.
std::string CTwainScanner::FeederSourceValue() const
{
    if (!m_source)
        return {};
    const auto c = m_source->Constraint("source");
    if (!c || c->kind != scan::OptionConstraint::Kind::Texts)
        return {};
    for (const std::string& t : c->texts)
        if (IsFeederText(t) && !ContainsNoCase(t, "duplex"))
            return t;
    for (const std::string& t : c->texts)
        if (IsFeederText(t))
            return t;
    return {};
}

bool CTwainScanner::QueryFeederEnabled() { return !FeederSourceValue().empty(); }

// Returns 1 or 0. The first sensor option that reads as a number decides, and later ones are not
// consulted.
int CTwainScanner::IsFeederLoaded()
{
    if (!m_source)
        return 0;
    for (const char* sensor : {"page-loaded", "adf-loaded"})
        if (const auto v = m_source->GetNumber(sensor))
            return *v != 0 ? 1 : 0;
    // Without a sensor: the feeder counts as loaded while it is the chosen source.
    const auto now = m_source->GetText("source");
    return now && IsFeederText(*now) ? 1 : 0;
}

bool CTwainScanner::EnableFeeder()
{
    if (!m_source)
        return false;
    if (const auto now = m_source->GetText("source"); now && IsFeederText(*now))
        return true; // keep a feeder already chosen (a duplex one, say)
    const std::string feeder = FeederSourceValue();
    return !feeder.empty() && m_source->SetText("source", feeder);
}

// Refused while the source is enabled. Each edge is converted from inches to millimetres and
// clamped to the device range. An edge not measured in millimetres marks the result false while
// the other edges are still set.
bool CTwainScanner::SetImageLayout(float left, float top, float right, float bottom)
{
    if (!m_session || !m_source || m_sourceEnabled)
        return false;
    bool ok = true;
    const std::pair<const char*, float> edges[] = {{"tl-x", left}, {"tl-y", top}, {"br-x", right}, {"br-y", bottom}};
    for (const auto& [option, inches] : edges) {
        if (!m_source->InMillimetres(option)) {
            ok = false;
            continue;
        }
        double mm = inches * 25.4;
        if (const auto c = m_source->Constraint(option); c && c->kind == scan::OptionConstraint::Kind::Range)
            mm = std::clamp(mm, c->min, c->max);
        // The set call comes before && ok, so an earlier failure does not skip setting this edge.
        ok = m_source->SetNumber(option, mm) && ok;
    }
    return ok;
}

// Applies the user's option list from the settings. Each failing option is reported on its own and
// the rest are still applied.
bool CTwainScanner::ApplyScannerOptions()
{
    if (!m_source)
        return false;
    bool ok = true;
    for (const auto& [name, value] : scan::ParseOptionList(GetSettingText(Setting::ScannerOptions))) {
        if (!m_source->SetFromText(name, value)) {
            ShowMessage("Unable to set the scanner option " + name + ": " + m_source->Error(),
                        MB_OK | MB_ICONEXCLAMATION);
            ok = false;
        }
    }
    return ok;
}

// Returns null without a source, and otherwise a list the caller owns, empty when the option has
// no constraint. A range yields fixed steps from 300 to 600 whatever its bounds. Example: step 1
// gives 300, 350, ... 600, and step 75 gives 300, 400, 500, 600.
std::unique_ptr<std::vector<int>> CTwainScanner::GetResolutionList()
{
    if (!m_source)
        return nullptr;
    auto list = std::make_unique<std::vector<int>>();
    const char* option = m_source->HasOption("resolution") ? "resolution" : "x-resolution";
    const auto c = m_source->Constraint(option);
    if (!c)
        return list;
    if (c->kind == scan::OptionConstraint::Kind::Range) {
        const int step = c->step > 50 ? 100 : 50;
        for (int dpi = 300; dpi <= 600; dpi += step)
            list->push_back(dpi);
    } else if (c->kind == scan::OptionConstraint::Kind::List) {
        for (const double v : c->values)
            list->push_back(static_cast<int>(v));
    }
    return list;
}

// --- the scanning run --------------------------------------------------------

void CTwainScanner::ScanNewImage()
{
    // Clears the previous run's state so that LastRunStopText reports only this run.
    m_runPages = 0;
    m_runError.clear();
    m_runWentOn = false;
    m_runStopShown = false;
    if (GetSettingInt(Setting::HideHelpMsg) == 0 && m_host && !IsUnattended())
        m_host->ShowCalibrationHelp();
    // Reopens with the last selected name when an earlier run closed the source.
    if (!IsSourceOpen())
        SelectScanner(m_sourceName);
    if (!IsSourceOpen()) {
        m_runError = m_sourceName.empty() ? "no scanner source is chosen"
                                          : "the scanner source " + m_sourceName + " could not be opened";
        // A selection message already shown counts as shown for the run's stop text.
        m_runStopShown = m_selectionTold;
        return;
    }
    if (QueryFeederEnabled() && IsFeederLoaded() != 0)
        EnableFeeder();
    if (!IsSourceEnabled())
        EnableSource();
    // Scans until the flatbed page or the feeder is done, then disables the source so it can be
    // closed.
    TransferImages();
    DisableSource();
}

// Keeps only the first loss. Later losses, already reported by their own messages, do not
// overwrite it.
void CTwainScanner::KeepRunLoss(const std::string& what)
{
    // Its own message has said it; the run goes on.
    if (m_runError.empty()) {
        m_runError = what;
        m_runStopShown = true;
        m_runWentOn = true;
    }
}

// Examples: "Scanning stopped: the scanner has no pages." or "Scanning finished, but a scanned
// page could not be saved."
std::string CTwainScanner::LastRunStopText() const
{
    if (m_runError.empty())
        return {};
    // A run that went on to the source's last page did not stop: said so, a
    // user does not feed its pages again.
    return (m_runWentOn ? "Scanning finished, but " : "Scanning stopped: ") + m_runError + ".";
}

// Returns true only when at least one page arrived and the run recorded no error, including losses
// kept by KeepRunLoss.
bool CTwainScanner::TransferImages()
{
    if (!m_source)
        return false;
    m_runPages = 0;
    m_runError.clear();
    m_runWentOn = false;
    ApplyScannerOptions();
    // With ShowScannerUI the user sets the source up and starts the scan in
    // its dialog; a cancelled dialog ends the run without pages or message.
    const bool withDialog = m_showUI && m_host && !IsUnattended() && !m_host->IsBatchScan();
    // The dialog's cancel closes the source, so the next run opens it again.
    if (withDialog && !m_host->ShowSourceDialog(*m_source)) {
        DisableSource();
        CloseSource();
        return false;
    }
    // Only a feeder run loops for more pages; a flatbed run takes a single page.
    const bool feeder = QueryFeederEnabled() && IsFeederLoaded() != 0 && EnableFeeder();

    // The batch password is held only for this run and cleared after the loop.
    if (m_host && m_host->AnyFormHasDatabasePassword())
        if (const auto password = m_host->AskBatchPassword())
            m_batchPassword = *password;

    m_reportPath.clear();
    // m_reportPath stays empty when reporting is off or the report cannot be opened.
    if (m_reportFlag && m_report.Open())
        m_reportPath = m_report.Path();

    bool lastDone = false;
    bool sourceFailed = false;
    for (bool pending = true; pending;) {
        scan::PageResult page = m_source->ScanPage();
        if (page.status != scan::TransferStatus::Done) {
            sourceFailed = page.status == scan::TransferStatus::Failed;
            // An empty feeder after pages is the normal end of a feeder run.
            if (!(page.status == scan::TransferStatus::NoPages && m_runPages > 0)) {
                m_runError = page.status == scan::TransferStatus::NoPages     ? "the scanner has no pages"
                             : page.status == scan::TransferStatus::Cancelled ? "the scan was cancelled"
                                                                              : "the scan failed: " + page.error;
                m_runStopShown = false;
                m_runWentOn = false;
            }
            m_source->EndTransfers();
            break;
        }
        GlobalHandle dib(page.dib);
        {
            // The page keeps the resolution the source reports; only a source
            // that reports none gets the one asked of it.
            GlobalLockGuard<BITMAPINFOHEADER> hdr(dib.get());
            // The resolution used for this page also becomes the fallback for the next page.
            const int x = page.dpiX > 0 ? page.dpiX : m_xResolution;
            const int y = page.dpiY > 0 ? page.dpiY : m_yResolution;
            m_xResolution = x;
            m_yResolution = y;
            // Converts dpi to the header's pixels per metre: for example, 300 dpi gives 11820.
            hdr->biXPelsPerMeter = static_cast<LONG>(x * kPelsPerInch);
            hdr->biYPelsPerMeter = static_cast<LONG>(y * kPelsPerInch);
            // Fills in a missing image size as row bytes times rows; the height's absolute value
            // is used because a negative height marks a top-down DIB.
            if (hdr->biSizeImage == 0)
                hdr->biSizeImage = static_cast<DWORD>(DibRowBytes(hdr->biWidth, hdr->biBitCount) *
                                                      static_cast<std::size_t>(std::abs(hdr->biHeight)));
        }
        ++m_runPages;
        lastDone = true;
        HandOverImage(dib.get());
        pending = feeder;
        if (!pending)
            m_source->EndTransfers();
    }

    // Finishes the forms whose pages were collected during the run, through FinishFormDocument.
    m_copies.FinishAll();
    DisableSource();
    // A source set up in its dialog stays open with what the user chose
    // there, for the next run's dialog; without it, and after the source
    // failed (a device gone, or plugged in again under another name), the
    // next run opens the source again with the stored settings.
    if (!withDialog || sourceFailed)
        CloseSource();
    m_batchPassword.clear();
    // A report that fails to close clears its path, so no partial report is offered.
    if (m_report.IsOpen() && !m_report.Close())
        m_reportPath.clear();
    return lastDone && m_runError.empty();
}

// Does nothing without a host or image. An identified page is titled after its form and may be
// auto-saved under a unique name, then handed to m_copies. In a batch run, an unidentified or
// unplaceable page becomes a kept loss.
void CTwainScanner::HandOverImage(HGLOBAL dib)
{
    if (!m_host || !dib)
        return;
    const bool showImage = GetSettingInt(Setting::ShowImage) != 0;
    const bool autoSaveImage = GetSettingInt(Setting::AutoSaveImage) != 0;
    const bool autoCloseImage = GetSettingInt(Setting::AutoCloseImage) != 0;
    const bool autoCloseForm = GetSettingInt(Setting::AutoCloseForm) != 0;
    const bool batch = m_host->IsBatchScan();

    std::unique_ptr<scan::ScannedPage> page = m_host->NewPageDocument(dib, showImage);
    if (!page)
        return;
    if (page->Identified()) {
        const std::string title = FileTitleFromPath(page->FormPath(), true);
        page->SetTitle(title);
        const std::string imageDirectory = GetSettingText(Setting::ImageDirectory);
        page->SetPathName(imageDirectory + "/" + title);
        scan::ScannedForm* form = page->NotifyFormIdentified();
        if (form) {
            std::optional<std::string> saved;
            if (autoSaveImage) {
                std::error_code ec;
                // Folder creation errors are ignored here; a failed save reports the problem
                // instead.
                std::filesystem::create_directories(PathFromText(imageDirectory), ec);
                const std::string name =
                    AutoSaveImageName(imageDirectory, title, form->SaveNameParts(), page->CreationTime(), *form);
                if (page->SaveAs(name)) {
                    saved = name;
                } else {
                    // Removes the empty file that UniqueImageFileName reserved for this page.
                    std::filesystem::remove(PathFromText(name), ec); // the name it held
                    ShowMessage("Unable to save the scanned page as " + name, MB_OK | MB_ICONEXCLAMATION);
                    KeepRunLoss("a scanned page could not be saved");
                }
            }
            // Passes the saved name, or nullopt when there was none, so the form can finish once
            // all its pages have arrived.
            m_copies.PageCame(form, std::move(saved));
        } else if (batch) {
            // Its form could not take it, and has said why.
            KeepRunLoss("a scanned page was not stored");
        }
    } else if (batch) {
        // No one is there to place it by hand: the run says which page it was
        // and fails.
        ShowMessage("The form of scanned page " + std::to_string(m_runPages) +
                        " was not identified; the page is not stored.",
                    MB_OK | MB_ICONEXCLAMATION);
        KeepRunLoss("a scanned page was not identified");
    }
    // Closes the page only outside batch runs and without form auto-close, and only when the image
    // is not shown or auto-close is on.
    if (!autoCloseForm && !batch && (!showImage || autoCloseImage))
        page->Close();
}

// Saves the record in database mode when the finish settings store it; a failed save is kept as a
// run loss. A report row is then written with the saved image names and whether the record was
// saved, and a failed report write leaves the run going.
void CTwainScanner::FinishFormDocument(scan::ScannedForm* form, const std::vector<std::string>& savedImageNames)
{
    const CopyFinish finish = CopyFinish::FromSettings(m_host && m_host->IsBatchScan());
    bool saved = finish.Stores();
    if (saved && form->InDatabaseMode() && !form->SaveRecord()) {
        saved = false;
        KeepRunLoss("a record could not be saved");
    }
    if (m_reportFlag && m_report.IsOpen() && form->InDatabaseMode()) {
        try {
            form->WriteRecordHtml(m_report.Writer(), savedImageNames, saved);
        } catch (const HtmlWriteError&) {
        }
    }
    // The unattended run closes a form whose record could not be saved too:
    // no one is there to save it later, and the run stops on the failure.
    if (finish.ClosesAfter(saved) && form->InDatabaseMode())
        form->Close();
}
