// The foundation settlement program: no arguments; the files are named in
// names.dat in the working directory.
#include <iostream>

#include "run/RunDriver.h"

int main() {
    return settle::runProgram(std::cerr);
}
