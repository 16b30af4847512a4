// Compiled by a test, not into a program: a layout in the code is parsed by
// the compiler, so a malformed one is a compile error. Without
// SETTLE_MALFORMED the file must compile, which shows the test compiles what
// it means to.
#include "record/Layout.h"

using namespace settle::layouts;

#ifdef SETTLE_MALFORMED
const settle::Layout& kBroken = R"(6X, "TABLE 2", F8)"_layout;
#else
const settle::Layout& kWellFormed = R"(6X, "TABLE 2", F8.3)"_layout;
#endif
