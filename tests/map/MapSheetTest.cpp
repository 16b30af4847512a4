// The map's sheet as a PDF page and a PNG image: the page's size and the
// plan's scale read back from the file, the lettering clear of itself as
// the PDF sets it, the image's size at a resolution, the same bytes from two
// runs, and the command line of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MapRunner.h"
#include "map/MapProgram.h"
#include "map/SheetRendering.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::ProgramRun;
using settle::testing::readFile;
using settle::testing::runMapProgram;

// A3 landscape in points: 420 x 297 mm at 72 / 25.4 points a millimetre.
constexpr double kA3Width = 1190.551;
constexpr double kA3Height = 841.890;
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

const fs::path kTank = fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat";

// The tank deck mapped to `output` in a fresh run folder.
int mapTank(const ProgramRun& r, const std::string& output, const std::string& more = "",
            const std::string& epoch = "0") {
    r.write("deck.dat", readFile(kTank));
    return runMapProgram(r, "deck.dat -o " + output + " --grid 41 " + more,
                         "SOURCE_DATE_EPOCH=" + epoch);
}

bool havePdftotext() {
    return std::system("command -v pdftotext > /dev/null 2>&1") == 0;
}

constexpr const char* kNoRenderer =
    "this settlement-map is built without librsvg and cairo: no PDF or PNG sheets";
constexpr const char* kNoPdftotext =
    "no pdftotext (Debian's poppler-utils, which .ci/run installs): the PDF's lettering was not "
    "read back";

// --- the command line

TEST(MapSheetTest, CommandLineTakesPdfAndPngOrSaysTheBuildCannot) {
    struct Case {
        std::vector<std::string_view> args;
        std::string output;
        int dpi;
    };
    for (const Case& c :
         {Case{{"deck.dat", "-o", "map.pdf"}, "map.pdf", 0},
          Case{{"deck.dat", "-o", "site/Map.PNG", "--dpi", "300"}, "site/Map.PNG", 300},
          Case{{"deck.dat", "--dpi", "50", "-o", "a.png"}, "a.png", 50},
          Case{{"deck.dat", "-o", "a.png", "--dpi", "1200"}, "a.png", 1200}}) {
        const map::ParsedArguments parsed = map::parseMapArguments(c.args);
        SCOPED_TRACE(c.output);
        if (map::canRenderSheets()) {
            EXPECT_EQ(parsed.error, "");
            EXPECT_EQ(parsed.options.output, c.output);
            EXPECT_EQ(parsed.options.dpi.value_or(0), c.dpi);
        } else {
            EXPECT_EQ(parsed.error, "-o " + c.output +
                                        ": this settlement-map was built without the renderer of "
                                        "PDF and PNG sheets (librsvg and cairo); name it .svg");
        }
    }
    for (const char* dpi : {"49", "1201", "150.5", "", "-150"}) {
        // Before -o, which a build without the renderer refuses first.
        const std::vector<std::string_view> args = {"deck.dat", "--dpi", dpi, "-o", "a.png"};
        EXPECT_EQ(map::parseMapArguments(args).error,
                  std::string("--dpi needs a whole number from 50 to 1200, not '") + dpi + "'");
    }
    const std::vector<std::string_view> bare = {"deck.dat", "--dpi"};
    EXPECT_EQ(map::parseMapArguments(bare).error, "--dpi needs a value");
}

// A resolution for a drawing that has none is legal, and told.
TEST(MapSheetTest, DpiForAnSvgMapIsAWarning) {
    ProgramRun r;
    ASSERT_EQ(mapTank(r, "map.svg", "--dpi 300"), 0) << r.read("map-console.txt");
    EXPECT_NE(r.read("map-console.txt")
                  .find("settlement-map: warning: --dpi 300 is for a PNG sheet; map.svg has no "
                        "resolution\n"),
              std::string::npos)
        << r.read("map-console.txt");
    EXPECT_EQ(r.read("map.svg").rfind("<?xml", 0), 0u);
}

// --- the PDF page

// Every /MediaBox of a PDF, as width and height in points.
std::vector<std::pair<double, double>> mediaBoxes(const std::string& pdf) {
    std::vector<std::pair<double, double>> boxes;
    for (std::size_t at = pdf.find("/MediaBox"); at != std::string::npos;
         at = pdf.find("/MediaBox", at + 1)) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const std::size_t open = pdf.find('[', at);
        if (open == std::string::npos ||
            std::sscanf(pdf.c_str() + open + 1, "%lf %lf %lf %lf", &x0, &y0, &x1, &y1) != 4)
            continue;
        boxes.emplace_back(x1 - x0, y1 - y0);
    }
    return boxes;
}

// The names after every /BaseFont, without a subset's tag ("ABCDEF+").
std::vector<std::string> baseFonts(const std::string& pdf) {
    std::vector<std::string> names;
    const std::string key = "/BaseFont /";
    for (std::size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1)) {
        std::string name = pdf.substr(
            at + key.size(), pdf.find_first_of(" /\r\n>", at + key.size()) - (at + key.size()));
        if (name.size() > 7 && name[6] == '+') name.erase(0, 7);
        names.push_back(name);
    }
    return names;
}

// One page, the sheet's size, lettered in the one face the labels are
// placed by.
TEST(MapSheetTest, PdfIsOneA3PageInDejaVuSans) {
    if (!map::canRenderSheets()) GTEST_SKIP() << kNoRenderer;
    ProgramRun r;
    ASSERT_EQ(mapTank(r, "map.pdf"), 0) << r.read("map-console.txt");
    EXPECT_EQ(r.read("map-console.txt").find("settlement-map: map written to map.pdf"), 0u);
    const std::string pdf = r.read("map.pdf");
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    const auto boxes = mediaBoxes(pdf);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].first, kA3Width, 0.01);
    EXPECT_NEAR(boxes[0].second, kA3Height, 0.01);
    const std::vector<std::string> fonts = baseFonts(pdf);
    EXPECT_FALSE(fonts.empty());
    for (const std::string& font : fonts)
        EXPECT_TRUE(font == "DejaVuSans" || font == "DejaVuSans-Bold") << font;
}

struct Word {
    double left, top, right, bottom;
    std::string text;
    double centre() const { return (left + right) / 2.0; }
};

// The words of a PDF as pdftotext -bbox reads them, in points from the
// page's top left corner.
std::vector<Word> pdfWords(const ProgramRun& r, const std::string& pdf) {
    const std::string command =
        "pdftotext -bbox '" + r.path(pdf).string() + "' '" + r.path(pdf + ".words").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<Word> words;
    std::istringstream in(r.read(pdf + ".words"));
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find("<word ");
        if (at == std::string::npos) continue;
        Word w{};
        if (std::sscanf(line.c_str() + at,
                        "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.left,
                        &w.top, &w.right, &w.bottom) != 4)
            continue;
        const std::size_t begin = line.find('>', at) + 1;
        w.text = line.substr(begin, line.find("</word>", begin) - begin);
        words.push_back(w);
    }
    return words;
}

bool isWholeNumber(const std::string& s) {
    return !s.empty() && s.find_first_not_of("-0123456789") == std::string::npos &&
           s.find_first_of("0123456789") != std::string::npos;
}

// The first word `text` followed on its line by `next`.
const Word* wordBefore(const std::vector<Word>& words, const std::string& text,
                       const std::string& next) {
    for (std::size_t k = 0; k + 1 < words.size(); ++k)
        if (words[k].text == text && words[k + 1].text == next && words[k].top == words[k + 1].top)
            return &words[k];
    return nullptr;
}

// The plan keeps the scale it states on the page: the scale bar's 0 and
// "10 M" (each centred on its tick) lie 10 m at 1:300 apart, 10 000 / 300
// = 33.33 mm = 94.49 pt, and so do the plan's X ticks 0 and 10, beside the
// bar's left end at the plan space's edge, seven times the lettering's 3.5 mm
// right of the frame's 20 mm: 44.5 mm = 126.14 pt from the left.
TEST(MapSheetTest, PdfLetteringLiesAtTheStatedScale) {
    if (!map::canRenderSheets()) GTEST_SKIP() << kNoRenderer;
    if (!havePdftotext()) GTEST_SKIP() << kNoPdftotext;
    ProgramRun r;
    ASSERT_EQ(mapTank(r, "map.pdf"), 0) << r.read("map-console.txt");
    const std::vector<Word> words = pdfWords(r, "map.pdf");
    const Word* scale = wordBefore(words, "1:300", "(A3)");
    ASSERT_NE(scale, nullptr) << "no 'SCALE 1:300 (A3)' beside the bar";
    const double tenMetres = 10000.0 / 300.0 * kPointsPerMillimetre;

    // The bar's values, on the line just below the ratio and left of it.
    std::vector<Word> bar;
    for (const Word& w : words)
        if (w.top > scale->top && w.top < scale->bottom + 10.0 && w.right < scale->left)
            bar.push_back(w);
    ASSERT_EQ(bar.size(), 4u);  // 0, 5, 10 M
    ASSERT_EQ(bar[0].text, "0");
    ASSERT_EQ(bar[3].text, "M");
    EXPECT_NEAR(bar[0].centre(), 44.5 * kPointsPerMillimetre, 0.05);
    EXPECT_NEAR(bar[1].centre() - bar[0].centre(), tenMetres / 2.0, 0.05);
    EXPECT_NEAR((bar[2].left + bar[3].right) / 2.0 - bar[0].centre(), tenMetres, 0.05);

    // The X axis's tick values, on the line above its title.
    const Word* title = wordBefore(words, "X", "(M)");
    ASSERT_NE(title, nullptr);
    std::vector<Word> ticks;
    for (const Word& w : words)
        if (isWholeNumber(w.text) && w.bottom <= title->top && w.bottom > title->top - 15.0)
            ticks.push_back(w);
    std::sort(ticks.begin(), ticks.end(),
              [](const Word& a, const Word& b) { return a.left < b.left; });
    ASSERT_GE(ticks.size(), 3u);
    for (std::size_t k = 1; k < ticks.size(); ++k) {
        const double metres = std::stod(ticks[k].text) - std::stod(ticks[k - 1].text);
        EXPECT_NEAR(ticks[k].centre() - ticks[k - 1].centre(), tenMetres * metres / 10.0, 0.05)
            << ticks[k - 1].text << " to " << ticks[k].text;
    }
}

bool overlap(const Word& a, const Word& b) {
    // A hundredth of a point of touching is not an overlap.
    constexpr double kSlack = 0.01;
    return a.left < b.right - kSlack && b.left < a.right - kSlack && a.top < b.bottom - kSlack &&
           b.top < a.bottom - kSlack;
}

// No two words of the lettering overlap as the PDF sets them, and every one
// lies on the page: every deck's sheet.
TEST(MapSheetTest, NoTwoWordsOverlapInThePdf) {
    if (!map::canRenderSheets()) GTEST_SKIP() << kNoRenderer;
    if (!havePdftotext()) GTEST_SKIP() << kNoPdftotext;
    ProgramRun r;
    int sheets = 0;
    for (const fs::path& deck : settle::testing::allDecks()) {
        const std::string name = settle::testing::deckName(deck);
        SCOPED_TRACE(name);
        r.write(name + ".dat", readFile(deck));
        const int status =
            runMapProgram(r, name + ".dat -o " + name + ".pdf --grid 41", "SOURCE_DATE_EPOCH=0");
        if (!r.exists(name + ".pdf")) {
            // Only a deck whose loaded areas fail their checks draws no map.
            EXPECT_EQ(status, 1);
            continue;
        }
        ASSERT_EQ(status, 0) << r.read("map-console.txt");
        ++sheets;
        const std::vector<Word> words = pdfWords(r, name + ".pdf");
        ASSERT_FALSE(words.empty());
        int overlaps = 0;
        for (std::size_t a = 0; a < words.size(); ++a) {
            EXPECT_GE(words[a].left, 0.0) << words[a].text;
            EXPECT_LE(words[a].right, kA3Width) << words[a].text;
            EXPECT_GE(words[a].top, 0.0) << words[a].text;
            EXPECT_LE(words[a].bottom, kA3Height) << words[a].text;
            for (std::size_t b = a + 1; b < words.size(); ++b)
                if (overlap(words[a], words[b]) && ++overlaps <= 10)
                    ADD_FAILURE() << "'" << words[a].text << "' at (" << words[a].left << ", "
                                  << words[a].top << ") overlaps '" << words[b].text << "' at ("
                                  << words[b].left << ", " << words[b].top << ")";
        }
        EXPECT_EQ(overlaps, 0);
    }
    EXPECT_GT(sheets, 0);
}

// The words of a PDF with the size of their lettering: pdftotext
// -bbox-layout's words, each as high as its font's ascent and descent
// (DejaVu Sans: 0.928 + 0.236 of its size), across its line: the width of a
// word on a turned line (one whose words stand one above the other).
struct SizedWord {
    std::string text;
    double across;  // points
    double top, left;
};

std::vector<SizedWord> sizedWords(const ProgramRun& r, const std::string& pdf) {
    const std::string command = "pdftotext -bbox-layout '" + r.path(pdf).string() + "' '" +
                                r.path(pdf + ".layout").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<SizedWord> out;
    std::vector<Word> line;
    auto endLine = [&] {
        const bool turned =
            line.size() > 1 && line[0].left == line[1].left && line[0].top != line[1].top;
        for (const Word& w : line)
            out.push_back({w.text, turned ? w.right - w.left : w.bottom - w.top, w.top, w.left});
        line.clear();
    };
    std::istringstream in(r.read(pdf + ".layout"));
    for (std::string text; std::getline(in, text);) {
        if (text.find("</line>") != std::string::npos) endLine();
        const std::size_t at = text.find("<word ");
        if (at == std::string::npos) continue;
        Word w{};
        if (std::sscanf(text.c_str() + at,
                        "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.left,
                        &w.top, &w.right, &w.bottom) != 4)
            continue;
        const std::size_t begin = text.find('>', at) + 1;
        w.text = text.substr(begin, text.find("</word>", begin) - begin);
        line.push_back(w);
    }
    endLine();
    return out;
}

// Every word a reader must read, as the PDF sets it, at least 2.5 mm high
// in capitals on A4 and A3 and 3.5 mm on A1: the cap height is 0.729 of the
// font's size, the word's height across its line 1.164 of it; and the page
// is the sheet, in points (72 / 25.4 a millimetre): A4 841.89 x 595.28, A3
// 1190.55 x 841.89, A1 2383.94 x 1683.78. The tank's sheet with a sheet
// file of every field and two revisions.
TEST(MapSheetTest, PdfLetteringIsLegibleOnEverySheet) {
    if (!map::canRenderSheets()) GTEST_SKIP() << kNoRenderer;
    if (!havePdftotext()) GTEST_SKIP() << kNoPdftotext;
    struct Case {
        std::string sheet;
        double width, height, leastCap;
        std::string more;
    };
    // With levels 15 mm apart over the tank's 0 to 510 mm, 34 bands share
    // the legend's 14 lines of 1.3 x 3.5 mm: 1.87 mm a band, under the
    // lettering's 1.2 x 3.5 = 4.2 mm, so one level in ceil(4.2 / 1.87) = 3
    // is lettered.
    for (const Case& c :
         {Case{"A4", 841.890, 595.276, 2.5, ""}, Case{"A3", 1190.551, 841.890, 2.5, ""},
          Case{"A1", 2383.937, 1683.780, 3.5, ""},
          Case{"A3", 1190.551, 841.890, 2.5, "--interval 15"}}) {
        SCOPED_TRACE(c.sheet + " " + c.more);
        ProgramRun r;
        r.write("info.txt",
                "project: Harbour Tank Farm\nclient: Estuary Storage\njob: J-2041\n"
                "drawing: SM-101\nrevision: A 2026-12-01 first issue\n"
                "revision: B 2027-01-02 issued for checking\ndrawn: AB\nchecked: CD\n"
                "approved: EF\nsheet: 1 of 1\n");
        ASSERT_EQ(mapTank(r, "map.pdf", "--sheet " + c.sheet + " --sheet-info info.txt " + c.more),
                  0)
            << r.read("map-console.txt");
        const auto boxes = mediaBoxes(r.read("map.pdf"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NEAR(boxes[0].first, c.width, 0.01);
        EXPECT_NEAR(boxes[0].second, c.height, 0.01);
        const std::vector<SizedWord> words = sizedWords(r, "map.pdf");
        ASSERT_GT(words.size(), 100u);
        double least = 1e9;
        for (const SizedWord& w : words) {
            const double cap = w.across / 1.164 * 0.729 / kPointsPerMillimetre;
            least = std::min(least, cap);
            EXPECT_GE(cap, c.leastCap - 0.005)
                << "'" << w.text << "' at (" << w.left << ", " << w.top << ")";
        }
        std::printf("[ sheet %s ] least cap height %.3f mm over %zu words\n", c.sheet.c_str(),
                    least, words.size());
        // Lettering never overlaps, on the page.
        const std::vector<Word> placed = pdfWords(r, "map.pdf");
        int overlaps = 0;
        for (std::size_t a = 0; a < placed.size(); ++a) {
            EXPECT_LE(placed[a].right, c.width) << placed[a].text;
            EXPECT_LE(placed[a].bottom, c.height) << placed[a].text;
            for (std::size_t b = a + 1; b < placed.size(); ++b)
                if (overlap(placed[a], placed[b]) && ++overlaps <= 10)
                    ADD_FAILURE() << "'" << placed[a].text << "' overlaps '" << placed[b].text
                                  << "' at (" << placed[b].left << ", " << placed[b].top << ")";
        }
        EXPECT_EQ(overlaps, 0);
        // The sheet file's fields and the sheet's size in its title block.
        EXPECT_NE(wordBefore(placed, "Harbour", "Tank"), nullptr);
        EXPECT_NE(wordBefore(placed, "ON", c.sheet), nullptr);
        EXPECT_TRUE(std::any_of(placed.begin(), placed.end(),
                                [&](const Word& w) { return w.text == "(" + c.sheet + ")"; }))
            << "no scale bar's '(" << c.sheet << ")'";
        EXPECT_EQ(wordBefore(placed, "IN", "3") != nullptr, !c.more.empty());
    }
}

// --- the PNG image

// The width and height of a PNG from its IHDR chunk (bytes 16 to 23, big
// endian), after the signature.
std::pair<long, long> pngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        png.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto word = [&png](std::size_t at) {
        long v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = v * 256 + static_cast<unsigned char>(png[at + k]);
        return v;
    };
    return {word(16), word(20)};
}

// 420 x 297 mm at N dots per inch: 420 / 25.4 x N by 297 / 25.4 x N,
// rounded: at 150 (the default) 2480.3 x 1753.9, at 50 826.8 x 584.6.
TEST(MapSheetTest, PngSizeIsTheSheetAtItsResolution) {
    if (!map::canRenderSheets()) GTEST_SKIP() << kNoRenderer;
    struct Case {
        std::string dpi;
        long width, height;
    };
    // A4 at 50: 584.6 x 413.4; A1 at 50: 1655.5 x 1169.3.
    for (const Case& c :
         {Case{"", 2480, 1754}, Case{"--dpi 50", 827, 585}, Case{"--dpi 50 --sheet A4", 585, 413},
          Case{"--dpi 50 --sheet A1", 1656, 1169}}) {
        SCOPED_TRACE(c.dpi);
        ProgramRun r;
        ASSERT_EQ(mapTank(r, "map.png", c.dpi), 0) << r.read("map-console.txt");
        EXPECT_EQ(pngSize(r.read("map.png")), std::make_pair(c.width, c.height));
    }
}

// --- the same bytes

// Two runs with one SOURCE_DATE_EPOCH write the same bytes; the PDF's
// creation date is that day (86400 s: 2 January 1970), not the clock's.
TEST(MapSheetTest, TwoRunsWriteTheSameBytes) {
    if (!map::canRenderSheets()) GTEST_SKIP() << kNoRenderer;
    for (const std::string output : {"map.pdf", "map.png"}) {
        SCOPED_TRACE(output);
        ProgramRun r;
        ASSERT_EQ(mapTank(r, output, "--dpi 50", "86400"), 0) << r.read("map-console.txt");
        const std::string first = r.read(output);
        ASSERT_EQ(mapTank(r, output, "--dpi 50", "86400"), 0) << r.read("map-console.txt");
        EXPECT_TRUE(first == r.read(output)) << "the second run wrote other bytes";
        if (output == "map.pdf") {
            const std::size_t at = first.find("/CreationDate (");
            ASSERT_NE(at, std::string::npos);
            const std::string date = first.substr(at + 15, first.find(')', at) - at - 15);
            EXPECT_TRUE(date == "19700102000000Z" || date == "D:19700102000000Z") << date;
        }
    }
}

}  // namespace
}  // namespace settle
