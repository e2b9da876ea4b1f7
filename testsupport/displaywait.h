// Opens the test's display before wx starts. Under a heavily loaded Xvfb a
// connection now and then fails at once and succeeds a moment later; the GTK
// toolkit is started here with a few retries so that such a moment does not
// fail a whole test program. Returns false (with the reason on stderr) only
// when no display could be opened for several seconds.
#pragma once

namespace ordavo_test {

bool OpenTestDisplay();

} // namespace ordavo_test
