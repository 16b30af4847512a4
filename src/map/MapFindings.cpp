/*
 * Gathers the map's main results, marks them on the plan and puts them into words on the panel.
 * findingsOf fills a Findings once, and the other functions only read it, so the drawing and the
 * text agree. writeFindingMarks draws the cross at the peak and the lines of largest distortion,
 * and peakMarkBox gives the space that cross keeps clear. writeFindingsText wraps its sentences
 * first, drops point pairs until the rest fits above `bottom`, and only then writes, returning
 * where the text ends.
 */
#include "map/MapFindings.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

namespace {

// The cross at the largest settlement: half its width, and half the width
// it keeps clear.
constexpr double kCrossHalf = 1.8;
// A tenth more than the cross's own half width, so the clear box is 3.8 across against 3.6 for the
// cross.
constexpr double kCrossClearHalf = 1.9;

// The findings in words, in units of the text's size: the heading's extra
// space below it, the indent of a line that goes on with the one above, and
// the room kept free at the panel's right. A finding too long for its line
// goes on, indented, on the next.
constexpr double kBelowHeading = 0.25;
constexpr double kFindingsIndent = 0.9;
constexpr double kFindingsRightRoom = 0.9;

}  // namespace

// Throws TooManyLevels, by way of drawnLevels, when a chosen interval is too fine for the grid's
// range; nothing has been drawn from the findings at that point.
Findings findingsOf(const Problem& problem, const SettlementGrid& grid,
                    const SettlementResults& results, const Units& u, double span,
                    const SpanPair& spanPair, const LevelChoice& levelChoice) {
    Findings f;
    double low = 0.0, high = 0.0;
    // minmax_element returns end iterators for an empty grid, which must not be dereferenced; the
    // range then stays 0 to 0.
    if (!grid.total.empty()) {
        const auto [lo, hi] = std::minmax_element(grid.total.begin(), grid.total.end());
        low = *lo;
        high = *hi;
    }
    f.levels = drawnLevels(levelChoice, low, high);
    f.peak = largestSettlement(grid);
    f.spanLength = span;
    f.span = spanPair;
    // A side of `size` points has size - 1 gaps, so fewer than two points would divide by zero.
    // With an extent of 100 by 60 and 101 points the longer side gives a spacing of 1, and a span
    // of 1.5 sets the flag.
    if (grid.size >= 2) {
        const double spacing =
            std::max(grid.extent.width(), grid.extent.height()) / (grid.size - 1);
        f.spanUnderTwoSpacings = span < 2.0 * spacing;
    }
    f.pairs = largestPointPairDistortions(problem, results, u.settlementPerLength, 5);
    return f;
}

// The data attributes carry the unrounded values and the grid's own coordinates, while the shapes
// use sheet positions from px and py. Elements written later lie on top in SVG, so the distortion
// lines cover the cross where they meet.
void writeFindingMarks(std::ostream& out, const PlanFrame& f, const SettlementGrid& grid,
                       const Problem& problem, const Findings& fd) {
    const double cx = f.px(grid.x(fd.peak.i));
    const double cy = f.py(grid.y(fd.peak.j));
    out << "<g class=\"largest-settlement\" data-x=\"" << exact(grid.x(fd.peak.i)) << "\" data-y=\""
        << exact(grid.y(fd.peak.j)) << "\" data-value=\"" << exact(fd.peak.value)
        << "\" stroke=\"#000000\" stroke-width=\"0.45\">\n";
    out << "<path d=\"M" << mm(cx - kCrossHalf) << ' ' << mm(cy - kCrossHalf) << 'L'
        << mm(cx + kCrossHalf) << ' ' << mm(cy + kCrossHalf) << 'M' << mm(cx - kCrossHalf) << ' '
        << mm(cy + kCrossHalf) << 'L' << mm(cx + kCrossHalf) << ' ' << mm(cy - kCrossHalf)
        << "\"/>\n</g>\n";
    // A value of zero means there is no distortion to show, and the text then leaves out the
    // pair's places too.
    if (fd.span.value > 0.0) {
        const double x1 = f.px(fd.span.first.x), y1 = f.py(fd.span.first.y);
        const double x2 = f.px(fd.span.second.x), y2 = f.py(fd.span.second.y);
        out << "<g class=\"largest-distortion\" data-value=\"" << exact(fd.span.value)
            << "\" stroke=\"" << kSpanInk << "\" fill=\"" << kSpanInk << "\">\n";
        line(out, x1, y1, x2, y2, kSpanInk, 0.6, "stroke-linecap=\"round\"");
        for (const auto& [x, y] : {std::pair{x1, y1}, {x2, y2}})
            out << "<circle cx=\"" << mm(x) << "\" cy=\"" << mm(y) << "\" r=\"0.6\"/>\n";
        out << "</g>\n";
    }
    // The pairs run from the largest down, so the front one is the one to draw; the empty test
    // must come first, as front() on an empty vector is undefined. Its `first` and `second` are
    // indices into problem.points, not point numbers.
    if (!fd.pairs.empty() && fd.pairs.front().value > 0.0) {
        const SettlementPoint& a = problem.points[fd.pairs.front().first];
        const SettlementPoint& b = problem.points[fd.pairs.front().second];
        out << "<g class=\"largest-point-distortion\" data-value=\""
            << exact(fd.pairs.front().value) << "\">\n";
        line(out, f.px(a.x), f.py(a.y), f.px(b.x), f.py(b.y), kPairInk, 0.5, kPairDashes);
        out << "</g>\n";
    }
}

// Uses the same centre as writeFindingMarks; if one changes, the other must follow or the box no
// longer surrounds the cross.
Box peakMarkBox(const PlanFrame& f, const SettlementGrid& grid, const Findings& fd) {
    const double cx = f.px(grid.x(fd.peak.i)), cy = f.py(grid.y(fd.peak.j));
    return {cx - kCrossClearHalf, cy - kCrossClearHalf, cx + kCrossClearHalf, cy + kCrossClearHalf};
}

// `top` is the baseline of the heading, not the upper edge of its letters, and `bottom` is the
// limit that the descent of the last line is held against.
double writeFindingsText(std::ostream& out, const SettlementGrid& grid, const Problem& problem,
                         const Findings& fd, const Units& u, const DrawingInfo& info, double top,
                         const SheetLayout& sheet, double bottom) {
    const double t = sheet.letters.text, x = sheet.panelX, lead = sheet.lead;
    const std::string length(u.length);
    auto at = [&](double i, double j) {
        return "X = " + formatNumber(grid.x(static_cast<int>(i)), 2) +
               ", Y = " + formatNumber(grid.y(static_cast<int>(j)), 2);
    };
    auto place = [](const PlanPosition& p) {
        return "X = " + formatNumber(p.x, 2) + ", Y = " + formatNumber(p.y, 2);
    };
    const double fit = sheet.panelRight - x - kFindingsRightRoom * t;
    const double more = kFindingsIndent * t;
    // The findings as sentences, each in as many lines as it takes; the
    // distortions between points, from the largest, as many as the room down
    // to `bottom` holds (one at the least).
    struct Sentence {
        std::string s;
        double indent = 0.0;
        bool bold = false;
        std::vector<std::string> lines;
    };
    // Three groups because only the pairs may be cut for room; their heading is kept out of the
    // groups, since its wording depends on how many are shown.
    std::vector<Sentence> before, pairs, after;
    auto add = [&](std::vector<Sentence>& to, std::string s, double indent = 0.0,
                   bool bold = false) {
        // Wrapped in a statement of its own, since `s` is moved from in the next one and would be
        // empty or unspecified by then. The width and indents here must match those in `say`, or
        // lines would be set to another width than they were wrapped for.
        std::vector<std::string> lines = wrappedLines(s, t, bold, fit - indent, more);
        to.push_back({std::move(s), indent, bold, std::move(lines)});
    };
    add(before,
        "Largest settlement on the grid: " + tableSettlement(fd.peak.value) + " " +
            std::string(u.settlement),
        0.0, true);
    add(before, "at " + at(fd.peak.i, fd.peak.j) + " " + length, more);
    add(before,
        "Angular distortion over a span of " + formatNumber(fd.spanLength, 2) + " " + length +
            ": " + distortionRatio(fd.span.value) +
            (fd.span.value > 0.0
                 ? ", pair " + formatNumber(fd.span.distance, 2) + " " + length + " apart"
                 : std::string()),
        0.0, true);
    if (fd.span.value > 0.0)
        add(before,
            "between " + place(fd.span.first) + " and " + place(fd.span.second) + " " + length,
            more);
    if (fd.spanUnderTwoSpacings)
        add(before, "(span under two grid spacings: refine the grid)", more);
    if (fd.pairs.empty()) add(pairs, "fewer than two settlement points at distinct places", more);
    for (const PointPairDistortion& p : fd.pairs)
        add(pairs,
            distortionRatio(p.value) + "  points " +
                std::to_string(problem.points[p.first].number) + " and " +
                std::to_string(problem.points[p.second].number) + ", " +
                formatNumber(p.distance, 2) + " " + length + " apart",
            more);
    add(after,
        "Grid points computed from layer 1; settlement points from their own first layer "
        "(Table 7).");
    if (!info.time.empty()) {
        add(after, "Settlements at " + info.time + " by the consolidation file");
        add(after, info.consolidationFile, more);
    }
    // Lines are counted, not sentences, because a long sentence takes several; an `n` beyond the
    // end counts them all.
    auto lineCount = [](const std::vector<Sentence>& v, std::size_t n) {
        std::size_t lines = 0;
        for (std::size_t k = 0; k < n && k < v.size(); ++k) lines += v[k].lines.size();
        return lines;
    };
    const double first = top + lead + kBelowHeading * t;  // the first line's baseline
    const std::size_t all = fd.pairs.size();
    auto pairsHeading = [&](std::size_t n) {
        return n < all ? "Angular distortion between settlement points, the largest " +
                             std::to_string(n) + " of " + std::to_string(all) + ":"
                       : std::string("Angular distortion between settlement points:");
    };
    // Each candidate count wraps the heading anew, because dropping a pair lengthens it to "the
    // largest 4 of 5" and may cost the line just gained. At least one pair stays, even when the
    // text then runs past `bottom`.
    std::size_t shown = pairs.size();
    auto lastBaseline = [&](std::size_t n) {
        const std::size_t lines = lineCount(before, before.size()) +
                                  wrappedLines(pairsHeading(n), t, true, fit, more).size() +
                                  lineCount(pairs, n) + lineCount(after, after.size());
        // The first line sits on `first` itself, hence one lead fewer than lines: with first =
        // 100, a lead of 4 and 12 lines, the last baseline is at 144.
        return first + lead * static_cast<double>(lines - 1);
    };
    while (shown > 1 && lastBaseline(shown) + kDescent * t > bottom) --shown;

    out << "<g class=\"findings\" fill=\"" << kInk << "\">\n";
    text(out, x, top, "FINDINGS", {sheet.letters.heading, true});
    double y = first;
    auto say = [&](const Sentence& sentence) {
        for (std::size_t k = 0; k < sentence.lines.size(); ++k) {
            // Continuation lines go in by `more` on top of the sentence's own indent, and the
            // width left for them shrinks by the same amount.
            const double in = sentence.indent + (k > 0 ? more : 0.0);
            text(out, x + in, y, sentence.lines[k], {t, sentence.bold}, fit - in);
            y += lead;
        }
    };
    for (const Sentence& sentence : before) say(sentence);
    // The heading borrows `after` to be wrapped and is taken off again before that group is
    // written. This must wait until `shown` is settled, as lastBaseline counts the lines of
    // `after` and would count the heading twice.
    add(after, pairsHeading(shown), 0.0, true);
    say(after.back());
    after.pop_back();
    for (std::size_t k = 0; k < shown; ++k) say(pairs[k]);
    for (const Sentence& sentence : after) say(sentence);
    out << "</g>\n";
    // The last line's descent.
    return y - lead + kDescent * t;
}

}  // namespace settle::map
