// The status a command-line tool ends with once its standard output is
// flushed: a full disk or a closed pipe shows only then, and output that was
// lost fails the run (status 1, said on standard error under the tool's name).
#pragma once

#include <iostream>

namespace tooloutput {

inline int StatusWithOutputWritten(const char* tool, int status)
{
    if (!(std::cout << std::flush)) {
        std::cerr << tool << ": cannot write the output\n";
        return 1;
    }
    return status;
}

} // namespace tooloutput
