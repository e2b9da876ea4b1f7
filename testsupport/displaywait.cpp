#include "testsupport/displaywait.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ordavo_test {

bool OpenTestDisplay()
{
    constexpr int kAttempts = 40;
    // The toolkit keeps the process locale as it is, as the program's
    // start-up has it, so the tests give one result on every machine; a test
    // that wants other time settings sets them itself.
    gtk_disable_setlocale();
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Once this succeeds, wx's own start-up finds the toolkit ready.
        if (gtk_init_check(nullptr, nullptr))
            return true;
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "display %s could not be opened (attempt %d of %d)\n", display ? display : "(unset)",
                     attempt, kAttempts);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

} // namespace ordavo_test
