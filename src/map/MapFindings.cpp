#include "map/MapFindings.h"

#include <algorithm>
#include <string>
#include <utility>

#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

namespace {

// The cross at the largest settlement: half its width, and half the width
// it keeps clear.
constexpr double kCrossHalf = 1.8;
constexpr double kCrossClearHalf = 1.9;

// The findings in words: the lead between lines, the heading's extra space
// below it, the indent of a line that goes on with the one above, and the
// room kept free at the panel's right.
constexpr double kFindingsLead = 3.3;
constexpr double kBelowHeading = 0.8;
constexpr double kFindingsIndent = 3.0;
constexpr double kFindingsRightRoom = 3.0;

}  // namespace

Findings findingsOf(const Problem& problem, const SettlementGrid& grid,
                    const SettlementResults& results, const Units& u, double span,
                    const SpanPair& spanPair, const LevelChoice& levelChoice) {
    Findings f;
    double low = 0.0, high = 0.0;
    if (!grid.total.empty()) {
        const auto [lo, hi] = std::minmax_element(grid.total.begin(), grid.total.end());
        low = *lo;
        high = *hi;
    }
    f.levels = drawnLevels(levelChoice, low, high);
    f.peak = largestSettlement(grid);
    f.spanLength = span;
    f.span = spanPair;
    if (grid.size >= 2) {
        const double spacing =
            std::max(grid.extent.width(), grid.extent.height()) / (grid.size - 1);
        f.spanUnderTwoSpacings = span < 2.0 * spacing;
    }
    f.pairs = largestPointPairDistortions(problem, results, u.settlementPerLength, 5);
    return f;
}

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
    if (!fd.pairs.empty() && fd.pairs.front().value > 0.0) {
        const SettlementPoint& a = problem.points[fd.pairs.front().first];
        const SettlementPoint& b = problem.points[fd.pairs.front().second];
        out << "<g class=\"largest-point-distortion\" data-value=\""
            << exact(fd.pairs.front().value) << "\">\n";
        line(out, f.px(a.x), f.py(a.y), f.px(b.x), f.py(b.y), kPairInk, 0.5, kPairDashes);
        out << "</g>\n";
    }
}

Box peakMarkBox(const PlanFrame& f, const SettlementGrid& grid, const Findings& fd) {
    const double cx = f.px(grid.x(fd.peak.i)), cy = f.py(grid.y(fd.peak.j));
    return {cx - kCrossClearHalf, cy - kCrossClearHalf, cx + kCrossClearHalf, cy + kCrossClearHalf};
}

double writeFindingsText(std::ostream& out, const SettlementGrid& grid, const Problem& problem,
                         const Findings& fd, const Units& u, const DrawingInfo& info, double top) {
    const std::string length(u.length);
    double y = top;
    auto at = [&](double i, double j) {
        return "X = " + formatNumber(grid.x(static_cast<int>(i)), 2) +
               ", Y = " + formatNumber(grid.y(static_cast<int>(j)), 2);
    };
    out << "<g class=\"findings\" fill=\"" << kInk << "\">\n";
    text(out, kPanelX, y, "FINDINGS", {kHeading, true});
    y += kFindingsLead + kBelowHeading;
    const double fit = kPanelRight - kPanelX - kFindingsRightRoom;
    auto say = [&](const std::string& s, double indent = 0.0, bool bold = false) {
        text(out, kPanelX + indent, y, s, {kText, bold}, fit - indent);
        y += kFindingsLead;
    };
    say("Largest settlement on the grid: " + tableSettlement(fd.peak.value) + " " +
            std::string(u.settlement),
        0.0, true);
    say("at " + at(fd.peak.i, fd.peak.j) + " " + length, kFindingsIndent);
    auto place = [](const PlanPosition& p) {
        return "X = " + formatNumber(p.x, 2) + ", Y = " + formatNumber(p.y, 2);
    };
    say("Angular distortion over a span of " + formatNumber(fd.spanLength, 2) + " " + length +
            ": " + distortionRatio(fd.span.value) +
            (fd.span.value > 0.0
                 ? ", pair " + formatNumber(fd.span.distance, 2) + " " + length + " apart"
                 : std::string()),
        0.0, true);
    if (fd.span.value > 0.0)
        say("between " + place(fd.span.first) + " and " + place(fd.span.second) + " " + length,
            kFindingsIndent);
    if (fd.spanUnderTwoSpacings)
        say("(span under two grid spacings: refine the grid)", kFindingsIndent);
    say("Angular distortion between settlement points:", 0.0, true);
    if (fd.pairs.empty())
        say("fewer than two settlement points at distinct places", kFindingsIndent);
    for (const PointPairDistortion& p : fd.pairs)
        say(distortionRatio(p.value) + "  points " +
                std::to_string(problem.points[p.first].number) + " and " +
                std::to_string(problem.points[p.second].number) + ", " +
                formatNumber(p.distance, 2) + " " + length + " apart",
            kFindingsIndent);
    say("Grid points computed from layer 1; settlement points", 0.0);
    say("from their own first layer (Table 7).", 0.0);
    if (!info.time.empty()) {
        say("Settlements at " + info.time + " by the consolidation file", 0.0);
        say(info.consolidationFile, kFindingsIndent);
    }
    out << "</g>\n";
    return y;
}

}  // namespace settle::map
