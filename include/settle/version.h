// The version of the settlement library, the project's: the build takes its
// version from here.
#pragma once

#define SETTLE_VERSION_MAJOR 2
#define SETTLE_VERSION_MINOR 0
#define SETTLE_VERSION_PATCH 0
#define SETTLE_VERSION_STRING "2.0.0"
