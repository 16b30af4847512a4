// The program as a whole: names file, opening the files, the ends of a run.
#include <gtest/gtest.h>

#include "ProgramRunner.h"

namespace settle {
namespace {

using settle::testing::ProgramRun;

const std::string kProgress = "          EXECUTION IN PROGRESS\r\n\r\n";

// A deck whose only loaded area lies off the layer boundaries.
const std::string kFailingDeck =
    "TITLE\n\n1\n1 1 0 1\n1 10.0 120.0 1 1.0\n1 0\nSOURCE\n0.5\nF1\n1 0 0 2 2 0 1.0 5.0\n";

TEST(ProgramTest, SecondRunReplacesEveryOutput) {
    ProgramRun r;
    r.writeNames();
    r.write("deck.dat", kFailingDeck);
    for (const char* name : {"report.txt", "results.dat", "log.txt"})
        r.write(name, std::string(5000, 'x') + "\n");
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.read("report.txt"),
              "\r\n\r\n\r\n\r\n"
              "            THE FOLLOWING LOADED AREAS ARE NOT AT A LAYER 'BOUNDARY;\r\n\r\n"
              "          F1    \r\n1\r\n");
    EXPECT_EQ(r.read("results.dat"), "");
    EXPECT_EQ(r.read("log.txt"), "");
}

}  // namespace
}  // namespace settle

namespace settle {
namespace {

// A 2 x 2 ft footing loaded with 2.0 KSF at the surface, the point under its
// centre, one layer from 0 to 2 ft with a linear slope of 1 % per KSF.
// Stress increases at the three samples of the layer:
//   depth 0: at the loaded level, inside the area: 1.0 x 2.0 = 2.0
//   depth 1: four corner rectangles m = n = 1: 4 x 0.175221 = 0.70088 -> 1.40176
//   depth 2: m = n = 0.5: V = 1.5, m2n2 = 0.0625,
//            term = 2mn sqrt(V)(V + 1) / ((V + m2n2) V) = 0.653197,
//            angle = atan(0.612372 / 1.4375) = 0.402716,
//            corner = (0.402716 + 0.653197) / 12.56637 = 0.084028,
//            4 corners = 0.33611 after truncation -> 0.67222
// Average (4 x 1.40176 + 2.0 + 0.67222) / 6 = 1.37987 -> 1.380 KSF.
// Settlement 2.0 ft x 0.01 x 1.37987 x 12 = 0.33117 -> 0.331 in.
TEST(ProgramTest, SquareFootingSettlementDerivedByHand) {
    settle::testing::ProgramRun r;
    r.writeNames();
    r.write("deck.dat",
            "SQUARE FOOTING DERIVED BY HAND\n\n1\n1 1 1 1\n1 2.0 120.0 1 1.0\n1 0\n"
            "LINEAR SLOPE 1 PERCENT PER KSF\n-1.0\n1 0.0 0.0 1\nSQ\n"
            "1 0.0 0.0 2.0 2.0 0.0 2.0 0.0\n0\n1\n");
    ASSERT_EQ(r.run(), 0) << r.console();
    const std::string report = r.read("report.txt");
    // Table 2: P0 = 120 x 2 x 0.5 / 1000 = 0.120 KSF.
    EXPECT_NE(report.find("\r\n        1      1.00      2.00   1.00    120.00   1     0.120"
                          "       0.000\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("\r\n           1.00        1.380\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n              1        0.331\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n          TOTAL(In.)   0.331\r\n"), std::string::npos);
    EXPECT_EQ(r.read("log.txt"), "     COMPUTING AREA  1 AT POINT  1\r\n");
    const std::string results = r.read("results.dat");
    EXPECT_EQ(results.substr(0, 5), "LDS\r\n");
    EXPECT_EQ(results.substr(results.size() - 5), "END\r\n");
    // The report ends with a page start and nothing after it.
    EXPECT_EQ(report.substr(report.size() - 3), "\f\r\n");
}

}  // namespace
}  // namespace settle
