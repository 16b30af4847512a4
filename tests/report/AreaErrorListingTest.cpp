// The report's listing of the loaded areas that failed their checks.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "report/AreaErrorListing.h"

namespace settle {
namespace {

// The eleventh ID goes to a second record that starts in column 1, because the layout resumes at
// its ID group without the leading blanks. The listing closes with a page mark record, 1.
TEST(AreaErrorListingTest, ListingOfBothKindsWithReversionPastTenIds) {
    auto problem = std::make_unique<Problem>();
    for (int n = 0; n < 11; ++n) {
        problem->areas[n].id.assign("A" + std::to_string(n + 1));
        // The error lists hold area numbers counted from one, while areas is indexed from zero:
        // number 2 stands for areas[1], whose ID is A2.
        problem->boundaryErrorAreas.append(n + 1);
    }
    // This is filled last but printed first, so the order of the sections does not depend on the
    // order of the checks.
    problem->shapeErrorAreas.append(2);
    std::ostringstream out;
    RecordWriter report(out, 6, "report.txt");
    writeAreaErrorListing(report, *problem);
    const std::string empty4 = "\r\n\r\n\r\n\r\n";
    EXPECT_EQ(out.str(),
              empty4 +
                  "            THE SHAPE IS INCORRECT FOR THESE LOADED AREAS:\r\n\r\n"
                  "          A2    \r\n" +
                  empty4 +
                  "            THE FOLLOWING LOADED AREAS ARE NOT AT A LAYER 'BOUNDARY;\r\n\r\n"
                  "          A1    A2    A3    A4    A5    A6    A7    A8    A9    A10   \r\n"
                  "A11   \r\n"
                  "1\r\n");
}

// An empty shape list drops its whole section, including the four empty records in front of it.
TEST(AreaErrorListingTest, LevelErrorsOnlyListingHasNoShapeSection) {
    auto problem = std::make_unique<Problem>();
    problem->areas[0].id.assign("F1");
    problem->boundaryErrorAreas.append(1);
    std::ostringstream out;
    RecordWriter report(out, 6, "report.txt");
    writeAreaErrorListing(report, *problem);
    EXPECT_EQ(out.str(),
              "\r\n\r\n\r\n\r\n"
              "            THE FOLLOWING LOADED AREAS ARE NOT AT A LAYER 'BOUNDARY;\r\n\r\n"
              "          F1    \r\n1\r\n");
}

}  // namespace
}  // namespace settle
