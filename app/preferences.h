// What the preferences sheet needs of the running program: closing the
// documents of a folder before its files move. The scanner and the
// classifiers' sets come in as they are added to the program.
#pragma once

#include "shell/prefsheet.h"

class wxDocManager;

// Asks the question and on Yes closes every document of the kind through the
// manager, each modified one after its save prompt: Cancelled when a prompt
// was cancelled (those documents stay open).
PreferencesHost::Closed CloseDocumentsOfKind(wxDocManager& manager, PrefsDocuments kind,
                                             const std::string& question);
