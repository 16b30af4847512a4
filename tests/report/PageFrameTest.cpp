// The page frame: page start, page mark record and page heading.
#include <gtest/gtest.h>

#include "report/PageFrame.h"
#include "report/ReportTestSupport.h"

namespace settle {
namespace {

using testing::blanks;
using testing::CapturedFile;
using testing::records;

// The form feed stands in a record of its own, and the page mark comes from a separate call, so a
// caller can start a page without it.
TEST(PageFrameTest, PageStartIsOneFormFeedRecordAndMarkIsOne) {
    CapturedFile report;
    startPage(report.writer);
    writePageMark(report.writer);
    EXPECT_EQ(report.text(), std::string("\x0c\r\n") + "1\r\n");
}

TEST(PageFrameTest, HeadingHasBannerAndBothTitleLinesAtFullWidth) {
    Problem problem;
    // The text has 26 + 10 + 26 + 6 = 68 characters and fills the title line. SHORT is padded with
    // 63 blanks to the same length.
    problem.control.titleLines[0].assign(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz+-*/()");
    problem.control.titleLines[1].assign("SHORT");
    CapturedFile report;
    printPageHeading(report.writer, problem);
    // 18 blanks, then 42 characters; the title lines begin in columns 7 and 9.
    const std::string expected = records({
        "                  ******************************************",
        "                  *                                        *",
        "                  *     FOUNDATION SETTLEMENT ANALYSIS     *",
        "                  *                                        *",
        "                  ******************************************",
        "",
        "",
        "      ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz+-*/()",
        "        SHORT" + blanks(63),
        "",
        "",
    });
    EXPECT_EQ(report.text(), expected);
}

TEST(PageFrameTest, EmptyTitleGivesBlankTitleRecords) {
    Problem problem;
    CapturedFile report;
    printPageHeading(report.writer, problem);
    const std::string text = report.text();
    // An empty title still prints 68 blanks behind the indents of 6 and 8, which gives 74 and 76.
    const std::string titles = "\r\n\r\n" + blanks(74) + "\r\n" + blanks(76) + "\r\n\r\n\r\n";
    // The sizes are unsigned, so for a shorter text the subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(text.size(), titles.size());
    EXPECT_EQ(text.substr(text.size() - titles.size()), titles);
}

// The call takes the flag by reference and clears it, so one flag has to live across all pages of
// a table. Both marks are six characters long, which keeps the heading at one width.
TEST(PageFrameTest, PageMarkIsBlanksOnlyOnTheFirstPage) {
    bool firstPage = true;
    EXPECT_EQ(takePageMark(firstPage), "      ");
    EXPECT_EQ(takePageMark(firstPage), "(CONT)");
    EXPECT_EQ(takePageMark(firstPage), "(CONT)");
}

}  // namespace
}  // namespace settle
