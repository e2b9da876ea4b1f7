// Temporary folders and environment values that tests put back as they found them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/services/messagebox.h"
#include "platform/services/profile.h"

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// A fresh folder named after the running test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // Each folder of a test is its own: a second one (a fixture's and a
        // helper's) must not wipe the first.
        static int made = 0;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("ordavo_sc_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                  std::to_string(::getpid()) + "_" + std::to_string(++made));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return m_path / p; }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A program folder of its own ($ORDAVO_HOME) with an empty seed
// ($ORDAVO_DATA_DIR), a private settings profile and a message recorder.
class ProgramFolderTest : public testing::Test {
protected:
    ProgramFolderTest()
        : m_home("ORDAVO_HOME", (m_tmp / "home").string()), m_data("ORDAVO_DATA_DIR", (m_tmp / "seed").string())
    {
        SetProfilePath(m_tmp / "profile.conf");
    }
    ~ProgramFolderTest() override { SetProfilePath({}); }

    std::filesystem::path Home(const char* relative = "") const { return m_tmp / "home" / relative; }
    std::string HomeText(const char* relative) const { return Home(relative).string(); }

    TempFolder m_tmp;
    ScopedEnv m_home;
    ScopedEnv m_data;
    MessageRecorder m_messages;
};
