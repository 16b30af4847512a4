// The decks of the user's guide under docs/, run through the program as a
// reader would run them, so that the guide cannot drift from the program.
//
// Fence convention of the guide (every fenced block carries a tag):
//
//   ```deck            a complete input deck; the run must end with status 0
//   ```deck exit=1     a complete input deck whose run ends with status 1
//   ```report          an excerpt of the report of the deck above it
//   ```results         an excerpt of its results data file
//   ```log             an excerpt of its computation log
//   ```console         an excerpt of its console output
//   ```text, ```sh,    anything else (formulas, drawings, commands, Python
//   ```python          sessions): not run
//
// An excerpt belongs to the nearest deck above it in the same file and must
// appear in that output as consecutive whole lines; blanks at the ends of the
// lines are not compared (the outputs pad fields with blanks that editors
// strip from Markdown).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::ProgramRun;
using settle::testing::readFile;

struct Excerpt {
    std::string output;  // report, results, log or console
    int line = 0;        // line of the opening fence in the Markdown file
    std::string text;
};

struct DocDeck {
    std::string file;  // the Markdown file's name
    int line = 0;      // line of the opening fence
    int ordinal = 0;   // 1 for the page's first deck
    int exitStatus = 0;
    std::string deck;
    std::vector<Excerpt> excerpts;
};

struct Fence {
    std::string file;
    int line = 0;
    std::string tag;
    std::string attributes;
    std::string body;
    bool closed = false;
};

const std::set<std::string> kOutputs = {"report", "results", "log", "console"};
const std::set<std::string> kInert = {"text", "sh", "python"};

std::vector<fs::path> guidePages() {
    std::vector<fs::path> pages;
    for (const auto& e : fs::directory_iterator(SETTLE_DOCS_DIR))
        if (e.path().extension() == ".md") pages.push_back(e.path());
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::vector<Fence> fencesOf(const fs::path& page) {
    std::vector<Fence> fences;
    std::istringstream in(readFile(page));
    int number = 0;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("```", 0) != 0) {
            if (inside) fences.back().body += line + "\n";
            continue;
        }
        if (inside) {
            fences.back().closed = true;
            inside = false;
            continue;
        }
        Fence f;
        f.file = page.filename().string();
        f.line = number;
        std::string info = line.substr(3);
        const std::size_t blank = info.find(' ');
        f.tag = info.substr(0, blank);
        if (blank != std::string::npos) f.attributes = info.substr(blank + 1);
        fences.push_back(f);
        inside = true;
    }
    return fences;
}

std::vector<Fence> allFences() {
    std::vector<Fence> fences;
    for (const fs::path& page : guidePages())
        for (Fence& f : fencesOf(page)) fences.push_back(std::move(f));
    return fences;
}

std::vector<DocDeck> docDecks() {
    std::vector<DocDeck> decks;
    std::string currentFile;
    bool haveDeck = false;
    int ordinal = 0;
    for (const Fence& f : allFences()) {
        if (f.file != currentFile) {
            haveDeck = false;
            ordinal = 0;
        }
        currentFile = f.file;
        if (f.tag == "deck") {
            DocDeck d;
            d.ordinal = ++ordinal;
            d.file = f.file;
            d.line = f.line;
            d.exitStatus = f.attributes == "exit=1" ? 1 : 0;
            d.deck = f.body;
            decks.push_back(d);
            haveDeck = true;
        } else if (kOutputs.count(f.tag) && haveDeck) {
            decks.back().excerpts.push_back({f.tag, f.line, f.body});
        }
    }
    return decks;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Whether the excerpt's lines stand one after another somewhere in the output.
bool containsLines(const std::string& output, const std::string& excerpt) {
    const std::vector<std::string> out = linesOf(output);
    const std::vector<std::string> want = linesOf(excerpt);
    if (want.empty()) return false;
    return std::search(out.begin(), out.end(), want.begin(), want.end()) != out.end();
}

std::string fileOf(const std::string& output) {
    if (output == "report") return "report.txt";
    if (output == "results") return "results.dat";
    if (output == "log") return "log.txt";
    return "console.txt";
}

TEST(DocFenceTest, EveryFenceIsTaggedClosedAndBound) {
    const std::vector<Fence> fences = allFences();
    ASSERT_FALSE(fences.empty()) << "no fenced block found in " << SETTLE_DOCS_DIR;
    std::string currentFile;
    bool haveDeck = false;
    for (const Fence& f : fences) {
        SCOPED_TRACE(f.file + ":" + std::to_string(f.line));
        if (f.file != currentFile) haveDeck = false;
        currentFile = f.file;
        EXPECT_TRUE(f.closed) << "fence never closed";
        EXPECT_TRUE(f.tag == "deck" || kOutputs.count(f.tag) || kInert.count(f.tag))
            << "fence tagged '" << f.tag << "'; use deck, report, results, log, console, "
            << "text, sh or python";
        if (f.tag == "deck") {
            haveDeck = true;
            EXPECT_TRUE(f.attributes.empty() || f.attributes == "exit=1")
                << "deck attributes '" << f.attributes << "'";
        }
        if (kOutputs.count(f.tag)) {
            EXPECT_TRUE(haveDeck) << "an excerpt with no deck above it";
        }
    }
}

TEST(DocFenceTest, ExcerptsMatchWholeConsecutiveLines) {
    const std::string output = "  A   1.000  \r\n\r\n  B   2.000\r\n  C\r\n";
    EXPECT_TRUE(containsLines(output, "  A   1.000\n\n  B   2.000\n"));
    EXPECT_TRUE(containsLines(output, "  B   2.000   \n  C\n"));
    EXPECT_FALSE(containsLines(output, "  A   1.000\n  B   2.000\n"));  // the empty line between
    EXPECT_FALSE(containsLines(output, "  B   2.00\n"));                // part of a line
    EXPECT_FALSE(containsLines(output, "B   2.000\n"));                 // leading blanks count
    EXPECT_FALSE(containsLines(output, ""));
}

// Names a failing deck by its place in the guide rather than by its bytes.
void PrintTo(const DocDeck& d, std::ostream* os) {
    *os << d.file << ":" << d.line << ", exit status " << d.exitStatus;
    for (std::size_t e = 0; e < d.excerpts.size(); ++e)
        *os << (e == 0 ? ", excerpts: " : ", ") << d.excerpts[e].output << " at line "
            << d.excerpts[e].line;
}

class DocDeckTest : public ::testing::TestWithParam<DocDeck> {};

TEST_P(DocDeckTest, RunsAndShowsTheQuotedOutputs) {
    const DocDeck& d = GetParam();
    ProgramRun r;
    r.writeNames();
    r.write("deck.dat", d.deck);
    const int status = r.run();
    EXPECT_EQ(status, d.exitStatus) << d.file << ":" << d.line << "\n" << r.console();
    for (const Excerpt& e : d.excerpts) {
        const std::string output = r.read(fileOf(e.output));
        EXPECT_TRUE(containsLines(output, e.text))
            << d.file << ":" << e.line << ": this " << e.output << " excerpt is not in the "
            << fileOf(e.output) << " of the deck at line " << d.line << ":\n"
            << e.text << "--- the whole " << fileOf(e.output) << ":\n"
            << output;
    }
}

// Named by page and by the deck's place on it (tutorial_md_2), not by its
// line, so that editing the text around a deck keeps the test names.
INSTANTIATE_TEST_SUITE_P(Guide, DocDeckTest, ::testing::ValuesIn(docDecks()), [](const auto& info) {
    std::string n = info.param.file;
    std::replace(n.begin(), n.end(), '.', '_');
    std::replace(n.begin(), n.end(), '-', '_');
    return n + "_" + std::to_string(info.param.ordinal);
});
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DocDeckTest);

// The README's excerpt of the tank example's report, from a run of the example.
TEST(ReadmeTest, TankReportExcerptIsTheExamplesReport) {
    const std::string readme = readFile(fs::path(SETTLE_EXAMPLES_DIR).parent_path() / "README.md");
    const std::size_t said = readme.find("The end of the tank's report");
    ASSERT_NE(said, std::string::npos);
    const std::size_t open = readme.find("```\n", said);
    ASSERT_NE(open, std::string::npos);
    const std::size_t close = readme.find("\n```", open + 4);
    ASSERT_NE(close, std::string::npos);
    const std::string excerpt = readme.substr(open + 4, close + 1 - (open + 4));
    ASSERT_NE(excerpt.find("TOTAL(mm)"), std::string::npos);
    ProgramRun r;
    r.writeNames();
    r.write("deck.dat", readFile(fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat"));
    ASSERT_EQ(r.run(), 0) << r.console();
    EXPECT_TRUE(containsLines(r.read("report.txt"), excerpt)) << excerpt;
}

}  // namespace
}  // namespace settle
