// Holds the precompiled GoogleTest header that every test program reuses; the
// tests' main is GoogleTest's own.
#include <gtest/gtest.h>
