#include "platform/services/profile.h"

#include <cstdlib>
#include <memory>

#include <wx/fileconf.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "platform/safefile.h"
#include "platform/wxtext.h"

namespace {

std::filesystem::path g_override;
std::unique_ptr<wxFileConfig> g_config;
std::filesystem::path g_configPath;

std::filesystem::path defaultPath()
{
    if (const char* p = std::getenv("ORDAVO_PROFILE"); p && *p)
        return p;
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::filesystem::path(h) / ".config";
    else
        base = std::filesystem::temp_directory_path();
    return base / "Brenlow" / "Ordavo.conf";
}

wxFileConfig& config()
{
    const auto path = ProfilePath();
    if (!g_config || g_configPath != path) {
        // Loaded from a stream and saved by us, so the profile works before
        // (and without) a wxApp.
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            wxFileInputStream in(wxString::FromUTF8(path.string()));
            g_config = std::make_unique<wxFileConfig>(in);
        } else {
            g_config = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString(), wxString(), 0);
        }
        g_config->SetRecordDefaults(false);
        // A value is read as it was written: "$NAME" in a folder or a password stays as it is.
        g_config->SetExpandEnvVars(false);
        g_configPath = path;
    }
    return *g_config;
}

// Writes the whole profile through a temporary file that replaces the old one.
bool save()
{
    std::error_code ec;
    std::filesystem::create_directories(g_configPath.parent_path(), ec);
    wxMemoryOutputStream text;
    if (!g_config->Save(text))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(text.GetOutputStreamBuffer()->GetBufferStart());
    return WriteFileReplacing(g_configPath, std::span(bytes, text.GetLength())) == FileReplace::Done;
}

wxString entry(std::string_view section, std::string_view key)
{
    // Slashes would open sub-groups; section and key names never hold one.
    return "/" + ToWx(section) + "/" + ToWx(key);
}

} // namespace

std::filesystem::path ProfilePath()
{
    return g_override.empty() ? defaultPath() : g_override;
}

void SetProfilePath(const std::filesystem::path& path)
{
    g_override = path;
    g_config.reset();
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue)
{
    long value = defaultValue;
    if (!config().Read(entry(section, key), &value, static_cast<long>(defaultValue)))
        return defaultValue;
    return static_cast<int>(value);
}

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue)
{
    wxString value;
    if (!config().Read(entry(section, key), &value))
        return std::string(defaultValue);
    return FromWx(value);
}

bool ProfileHasValue(std::string_view section, std::string_view key)
{
    return config().HasEntry(entry(section, key));
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value)
{
    auto& c = config();
    return c.Write(entry(section, key), static_cast<long>(value)) && save();
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value)
{
    auto& c = config();
    return c.Write(entry(section, key), ToWx(value)) && save();
}
