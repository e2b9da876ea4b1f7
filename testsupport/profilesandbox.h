// For tests: points the settings profile at a fresh temporary file for the
// lifetime of the object, and back at the default afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/services/profile.h"

class ProfileSandbox {
public:
    ProfileSandbox()
    {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("ordavo-profile-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".conf");
        std::filesystem::remove(m_path);
        SetProfilePath(m_path);
    }
    ~ProfileSandbox()
    {
        SetProfilePath({});
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
    ProfileSandbox(const ProfileSandbox&) = delete;
    ProfileSandbox& operator=(const ProfileSandbox&) = delete;

private:
    std::filesystem::path m_path;
};
