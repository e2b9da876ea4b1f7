/*
 * Passes the command-line arguments to the program's entry routine and returns its exit status.
 */
#include "app/formsapp.h"

int main(int argc, char** argv)
{
    return OrdavoMain(argc, argv);
}
