// Our layer over SANE, shaped the way the scanner controller talks to a
// scanner: the installed sources by name, one opened source with its named
// options (the capabilities: read, set, list of allowed values, range), and
// the transfer of one page at a time as a packed DIB in movable global memory.
//
// A Session holds SANE itself (sane_init ... sane_exit) for its lifetime; a
// Device, opened through it, must not outlive it. Nothing here shows a window
// or a message: failures come back as a status and a text. Option values
// cross as numbers or text; fixed-point options are converted to double.
// SANE reads its configuration folder from SANE_CONFIG_DIR (tests point it at
// a private folder naming only the "test" and "pnm" backends).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/globalmem.h"

namespace scan {

// One installed source: its SANE device name ("pnm:0", "test:1", ...) and
// what it says about itself.
struct SourceInfo {
    std::string name;
    std::string vendor;
    std::string model;
    std::string type;
};

// What names a source's product however it is plugged in: its vendor and
// model as SANE reports them ("Noname PNM file reader"), else, when it
// reports neither, its device name. The device name may change when a USB
// scanner is plugged in again (many backends name the bus and device number);
// the product does not.
std::string ProductName(const SourceInfo& source);

// What a page transfer ended with.
enum class TransferStatus {
    Done,      // a page came
    NoPages,   // the feeder is empty (or never had a page)
    Cancelled, // the source or its user cancelled
    Failed,    // anything else; see the text
};

struct PageResult {
    TransferStatus status = TransferStatus::Failed;
    HGLOBAL dib = nullptr;   // the page when Done; the caller owns and frees it
    int dpiX = 0, dpiY = 0;  // the resolution the source reports for this page
    std::string error;       // why, when not Done
};

// The allowed values of an option: a list, a range, or anything.
struct OptionConstraint {
    enum class Kind { None, Range, List, Texts } kind = Kind::None;
    double min = 0, max = 0, step = 0; // Range (step 0: any value)
    std::vector<double> values;        // List
    std::vector<std::string> texts;    // Texts
};

// One option of an opened source as its own dialog shows it.
struct OptionInfo {
    enum class Type { Bool, Int, Fixed, Text, Button } type = Type::Int;
    std::string name;        // SANE name, for the setters
    std::string title;       // what the source calls it
    std::string description; // its longer explanation
    std::string unit;        // "dpi", "mm", "%", ... or empty
    OptionConstraint constraint;
    std::string value; // the current value as SetFromText takes it ("yes", "300", "Lineart")
    bool settable = true;
};

class Device;

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False when SANE could not be started; Error() tells why.
    bool IsOpen() const noexcept { return m_open; }
    const std::string& Error() const noexcept { return m_error; }

    // The sources SANE finds now (it probes its backends on each call).
    std::vector<SourceInfo> Sources();
    // Opens the named source; null with Error() set when it cannot be opened.
    std::unique_ptr<Device> Open(const std::string& name);

private:
    bool m_open = false;
    std::string m_error;
};

class Device {
public:
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& Name() const noexcept { return m_name; }

    // Whether the source has an active option of that SANE name.
    bool HasOption(const std::string& option) const;
    // Current value of a numeric or boolean option (first element of an array).
    std::optional<double> GetNumber(const std::string& option) const;
    // Current value of a text option.
    std::optional<std::string> GetText(const std::string& option) const;
    // What the option allows; nullopt when there is no such option.
    std::optional<OptionConstraint> Constraint(const std::string& option) const;
    // Whether the option is kept in millimetres (geometry) rather than pixels or dpi.
    bool InMillimetres(const std::string& option) const;
    // Every active option, in the source's order (groups left out).
    std::vector<OptionInfo> Options() const;

    // Set a numeric or boolean option (integers are rounded; a value beyond
    // the option's range ends at the nearer end of it); false with Error()
    // when the value is not finite, the source refuses or has no such option.
    bool SetNumber(const std::string& option, double value);
    // Set a text option.
    bool SetText(const std::string& option, const std::string& value);
    // Set an option of any type from text as a user writes it ("yes", "300",
    // "Automatic Document Feeder"); a button option is pressed whatever the text.
    bool SetFromText(const std::string& option, const std::string& value);

    // Scans one page: starts the source, reads every frame and returns the page
    // as a packed DIB of the depth the source delivered: 1 bit (black at index
    // 0), 8-bit grey, or 24-bit colour; bottom-up rows; resolution in the header
    // as (long)(dpi x 39.4) pixels per metre. Leaves the source ready for the
    // next page of a feeder; EndTransfers closes the batch.
    PageResult ScanPage();
    // Ends a batch of pages (sane_cancel); harmless when none is running.
    void EndTransfers();

    const std::string& Error() const noexcept { return m_error; }

private:
    friend class Session;
    Device(void* handle, std::string name) : m_handle(handle), m_name(std::move(name)) {}
    int FindOption(const std::string& option) const;

    void* m_handle = nullptr;
    std::string m_name;
    bool m_scanning = false;
    std::string m_error;
};

// A number as the setters take it and the option list shows it ("%g": 300, 0.5).
std::string NumberText(double value);

// Splits "name=value;name=value" into pairs; blanks around names and values
// are dropped, empty items skipped. An item without "=" gets an empty value.
std::vector<std::pair<std::string, std::string>> ParseOptionList(const std::string& text);

// Whether rows of bytesPerLine bytes hold pixelsPerLine pixels of samples
// samples of depth bits each, as a source's page parameters claim; a page
// whose rows do not is refused before any of it is read.
bool RowsHoldTheirPixels(long long pixelsPerLine, long long bytesPerLine, int depth, int samples) noexcept;

} // namespace scan
