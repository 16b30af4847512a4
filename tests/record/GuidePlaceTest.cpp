#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramRunner.h"
#include "record/GuidePlace.h"

namespace settle {
namespace {

using settle::testing::ProgramRun;

// A program finds the guide in <prefix>/share/doc/settle beside its
// <prefix>/bin, and only there; anywhere else it names the source tree's.
TEST(GuidePlaceTest, TheGuideBesideTheProgramsFolderOrTheSource) {
    ProgramRun r;
    namespace fs = std::filesystem;
    fs::create_directories(r.path("usr/bin"));
    fs::create_directories(r.path("usr/share/doc/settle"));
    fs::create_directories(r.path("build/tests"));
    fs::create_directories(r.path("opt/bin"));
    fs::create_directories(r.path("opt/share/doc"));
    r.write("opt/share/doc/settle", "a file, not the guide's folder\n");
    const std::string installed = r.path("usr/share/doc/settle").string();
    struct Case {
        std::string program;
        std::string place;
    };
    for (const Case& c : {
             Case{r.path("usr/bin/settlement-map").string(), installed},
             // A path with a detour through the folder itself reads alike.
             Case{r.path("usr/bin/../bin/foundation-settlement").string(), installed},
             // A build folder, a folder below bin/, a file where the guide's
             // folder would be, a bare name.
             Case{r.path("build/settlement-map").string(), kGuideInSource},
             Case{r.path("usr/bin/tools/settlement-map").string(), kGuideInSource},
             Case{r.path("opt/bin/settlement-map").string(), kGuideInSource},
             Case{"settlement-map", kGuideInSource},
             Case{"", kGuideInSource},
         }) {
        EXPECT_EQ(guidePlaceOf(c.program), c.place) << c.program;
    }
}

}  // namespace
}  // namespace settle
