// The kit's sample form with handles on its parts, and a settings sandbox.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "formmodel/formsdoc.h"
#include "imaging/pagekit/pagekit.h"
#include "platform/services/profile.h"

namespace sampleform {

// Points the settings at a temporary file for the life of the object.
class Sandbox {
public:
    Sandbox()
    {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path()
                 / ("ordavo-pagekit-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".conf");
        std::filesystem::remove(m_path);
        SetProfilePath(m_path);
    }
    ~Sandbox()
    {
        SetProfilePath({});
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }

private:
    std::filesystem::path m_path;
};

struct Form {
    Form() : doc(pagekit::MakeSampleForm())
    {
        field = dynamic_cast<CTextBox*>(doc->FindItem("Digits"));
        answer = dynamic_cast<CCheckBox*>(doc->FindItem("Answer"));
        doc->GetRegMarkPos("TopLeft1", &markX, &markY);
    }
    int Cells() const { return field->m_boxCount; }

    std::unique_ptr<CFormsDoc> doc;
    CTextBox* field = nullptr;
    CCheckBox* answer = nullptr;
    double markX = 0, markY = 0;
};

} // namespace sampleform
