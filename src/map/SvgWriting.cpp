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
    if (style.anchor == Anchor::Middle) out << " text-anchor=\"middle\"";
    if (style.anchor == Anchor::End) out << " text-anchor=\"end\"";
    if (fit > 0.0 && box.right - box.left > fit) {
        out << " textLength=\"" << mm(fit) << "\" lengthAdjust=\"spacingAndGlyphs\"";
        box = textBox(x, baseline, "", style.size, style.bold, style.anchor);
        const double left = style.anchor == Anchor::Start    ? x
                            : style.anchor == Anchor::Middle ? x - fit / 2
                                                             : x - fit;
        box.left = left;
        box.right = left + fit;
    }
    if (!style.extra.empty()) out << ' ' << style.extra;
    out << '>' << xmlText(content) << "</text>\n";
    return box;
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
    out << "<rect x=\"" << mm(b.left) << "\" y=\"" << mm(b.top) << "\" width=\""
        << mm(b.right - b.left) << "\" height=\"" << mm(b.bottom - b.top) << "\" fill=\"" << fill
        << "\" stroke=\"" << stroke << "\" stroke-width=\"" << mm(width) << "\"/>\n";
}

}  // namespace settle::map
