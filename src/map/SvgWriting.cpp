/*
 * Writes lettering, lines and rectangles as SVG elements to a stream, and breaks long text into
 * lines. Lettering is measured before it is written, and the box returned is the space it finally
 * takes, so callers can place other things around it. Attributes passed as `extra` go out
 * unescaped, while the lettering itself is escaped.
 */
#include "map/SvgWriting.h"

#include "map/SheetText.h"

namespace settle::map {

Box text(std::ostream& out, double x, double baseline, std::string_view content,
         const TextStyle& style, double fit) {
    Box box = textBox(x, baseline, content, style.size, style.bold, style.anchor);
    if (content.empty()) return box;  // nothing to letter: no element
    out << "<text x=\"" << mm(x) << "\" y=\"" << mm(baseline) << "\" font-size=\"" << mm(style.size)
        << "\"";
    if (style.bold) out << " font-weight=\"bold\"";
    if (fit > 0.0 && box.right - box.left > fit) {
        // Narrowed to the width about its anchor, as high as it was: each
        // character set at its place (a renderer may keep a text's own
        // advances under a transform that narrows it, and librsvg does not
        // honour textLength).
        const double k = fit / (box.right - box.left);
        const double left = style.anchor == Anchor::Start    ? x
                            : style.anchor == Anchor::Middle ? x - fit / 2
                                                             : x - fit;
        // Maps the measured box onto the narrowed one: for a box from 10 to 30, a fit of 15 and a
        // left of 10, k is 0.75 and the shift 2.5, so 10 stays and 30 becomes 25.
        out << " transform=\"matrix(" << formatNumber(k, 4) << " 0 0 1 "
            << formatNumber(left - k * box.left, 4) << " 0)\"";
        if (!style.extra.empty()) out << ' ' << style.extra;
        out << '>';
        const double perUnit =
            style.size * (style.bold ? kBoldWidth : 1.0) * kWidthAllowance / 1000.0;
        // Positions run in the unnarrowed box, because the transform applies to the tspans too. No
        // text-anchor is written here, as each character has its own start.
        double at = box.left;
        for (std::size_t k = 0; k < content.size();) {
            unsigned units = 0;
            const std::size_t length = characterAt(content.substr(k), units);
            out << "<tspan x=\"" << mm(at) << "\">" << xmlText(content.substr(k, length))
                << "</tspan>";
            at += units * perUnit;
            k += length;
        }
        out << "</text>\n";
        box.left = left;
        box.right = left + fit;
        return box;
    }
    if (style.anchor == Anchor::Middle) out << " text-anchor=\"middle\"";
    if (style.anchor == Anchor::End) out << " text-anchor=\"end\"";
    if (!style.extra.empty()) out << ' ' << style.extra;
    out << '>' << xmlText(content) << "</text>\n";
    return box;
}

std::vector<std::string> wrappedLines(std::string_view s, double size, bool bold, double width,
                                      double more) {
    std::vector<std::string> lines;
    std::string current;
    std::size_t at = 0;
    while (at < s.size()) {
        std::size_t end = s.find(' ', at);
        if (end == std::string_view::npos) end = s.size();
        const std::string word(s.substr(at, end - at));
        at = end + 1;
        const std::string tried = current.empty() ? word : current + " " + word;
        // With a width of 50 and `more` of 5, the first line has 50 and later ones 45.
        const double room = lines.empty() ? width : width - more;
        // Testing for an empty line first keeps a word that is too wide from pushing a blank line
        // ahead of it.
        if (!current.empty() && textWidth(tried, size, bold) > room) {
            lines.push_back(current);
            current = word;
        } else {
            current = tried;
        }
    }
    // Empty input still gives one empty line, so the result is never empty.
    if (!current.empty() || lines.empty()) lines.push_back(current);
    return lines;
}

void line(std::ostream& out, double x1, double y1, double x2, double y2, std::string_view stroke,
          double width, std::string_view extra) {
    out << "<path d=\"M" << mm(x1) << ' ' << mm(y1) << 'L' << mm(x2) << ' ' << mm(y2)
        << "\" stroke=\"" << stroke << "\" stroke-width=\"" << mm(width) << "\"";
    if (!extra.empty()) out << ' ' << extra;
    out << "/>\n";
}

void rect(std::ostream& out, const Box& b, std::string_view fill, std::string_view stroke,
          double width) {
    // SVG allows no negative width or height, so the box must have left <= right and top <=
    // bottom. The stroke straddles the edge, half its width outside.
    out << "<rect x=\"" << mm(b.left) << "\" y=\"" << mm(b.top) << "\" width=\""
        << mm(b.right - b.left) << "\" height=\"" << mm(b.bottom - b.top) << "\" fill=\"" << fill
        << "\" stroke=\"" << stroke << "\" stroke-width=\"" << mm(width) << "\"/>\n";
}

}  // namespace settle::map
