// The kit's sample form with handles on its parts, and a settings sandbox.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "formmodel/formsdoc.h"
#include "testsupport/pagekit.h"
#include "testsupport/profilesandbox.h"

namespace sampleform {

using Sandbox = ProfileSandbox;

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
