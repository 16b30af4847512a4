// The program as a whole: names file, opening the files, the ends of a run.
#include <gtest/gtest.h>

#include "ProgramRunner.h"

namespace settle {
namespace {

using settle::testing::ProgramRun;

// Each case lays out files through ProgramRun, runs the program on them, and checks the exit
// status, the console or the files left behind. The names file gives deck, report, results and log
// in that order, and diagnostics call the deck unit 5, the report unit 6 and the log unit 7. This
// progress text appears once the files are open, so a run that fails while opening them must not
// print it.
const std::string kProgress = "          EXECUTION IN PROGRESS\r\n\r\n";

// A deck whose only loaded area lies off the layer boundaries.
const std::string kFailingDeck =
    "TITLE\n\n1\n1 1 0 1\n1 10.0 120.0 1 1.0\n1 0\nSOURCE\n0.5\nF1\n1 0 0 2 2 0 1.0 5.0\n";

TEST(ProgramTest, MissingNamesFileIsCreatedAndReported) {
    ProgramRun r;
    EXPECT_EQ(r.run(), 1);
    EXPECT_TRUE(r.exists("names.dat"));
    EXPECT_EQ(r.read("names.dat"), "");
    // The new names file is empty, so the first name, the deck's, is blank and nothing follows
    // "file ".
    EXPECT_EQ(r.console(), "DATA ERRORS\r\nsevere (30): open failure, unit 5, file \r\n");
}

TEST(ProgramTest, ThreeLineNamesFileStopsAtTheMissingName) {
    ProgramRun r;
    r.write("names.dat", "deck.dat\nreport.txt\nresults.dat\n");
    r.write("deck.dat", kFailingDeck);
    EXPECT_EQ(r.run(), 1);
    // The fourth name, the log's, is blank. The report was opened before that, so it exists but is
    // empty.
    EXPECT_EQ(r.console(), "DATA ERRORS\r\nsevere (30): open failure, unit 7, file \r\n");
    EXPECT_TRUE(r.exists("report.txt"));
    EXPECT_EQ(r.read("report.txt"), "");
}

TEST(ProgramTest, TrailingBlanksOfNamesAreRemoved) {
    ProgramRun r;
    r.write("names.dat", "deck.dat   \nreport.txt  \nresults.dat \nlog.txt\t\n");
    r.write("deck.dat", kFailingDeck);
    // With its blanks kept, the first name would not reach the deck written here, and the run
    // could not end with 0.
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(r.exists("report.txt"));
    EXPECT_TRUE(r.exists("results.dat"));
    // Only blanks are trailing blanks: the tab belongs to the name.
    EXPECT_TRUE(r.exists("log.txt\t"));
}

TEST(ProgramTest, MissingDeckIsCreatedEmptyAndEndsAtItsFirstRead) {
    ProgramRun r;
    r.writeNames();
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.console(), kProgress +
                               "severe (24): end-of-file during read, unit 5, file deck.dat "
                               "(line 1, title)\r\n");
    for (const char* name : {"deck.dat", "report.txt", "results.dat", "log.txt"}) {
        EXPECT_TRUE(r.exists(name)) << name;
        EXPECT_EQ(r.read(name), "") << name;
    }
}

TEST(ProgramTest, SecondRunReplacesEveryOutput) {
    ProgramRun r;
    r.writeNames();
    r.write("deck.dat", kFailingDeck);
    // The old text is far longer than the new report, so writing over it without emptying the file
    // first would leave x's at the end.
    for (const char* name : {"report.txt", "results.dat", "log.txt"})
        r.write(name, std::string(5000, 'x') + "\n");
    EXPECT_EQ(r.run(), 0);
    // Area F1 has level 5.0, between the only boundaries 0 and 10, so it is listed. A failed area
    // check still ends with status 0, but nothing is computed and the other two outputs stay
    // empty.
    EXPECT_EQ(r.read("report.txt"),
              "\r\n\r\n\r\n\r\n"
              "            THE FOLLOWING LOADED AREAS ARE NOT AT A LAYER 'BOUNDARY;\r\n\r\n"
              "          F1    \r\n1\r\n");
    EXPECT_EQ(r.read("results.dat"), "");
    EXPECT_EQ(r.read("log.txt"), "");
}

TEST(ProgramTest, UnopenableOutputNamesItsUnit) {
    ProgramRun r;
    r.write("names.dat", "deck.dat\nno/such/dir/report.txt\nresults.dat\nlog.txt\n");
    r.write("deck.dat", kFailingDeck);
    EXPECT_EQ(r.run(), 1);
    // The folder does not exist, so the report cannot be created. A name that is present but
    // cannot be opened gets no DATA ERRORS heading, unlike a blank one.
    EXPECT_EQ(r.console(), "severe (30): open failure, unit 6, file no/such/dir/report.txt\r\n");
}

}  // namespace
}  // namespace settle
