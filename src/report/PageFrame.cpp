// Page start, page mark record and page heading of the report.
#include "report/PageFrame.h"

#include <array>
#include <cstddef>
#include <utility>

namespace settle {

namespace {

// The title line cut into its seventeen four-character fields.
std::array<Value, 17> titleFields(std::string_view line) {
    // The index sequence expands into seventeen cuts at offsets 0, 4, ... 64, which cover 68
    // characters. The line must hold at least 64 characters, because substr throws when its offset
    // lies past the end.
    return [line]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Value, 17>{Value(line.substr(4 * I, 4))...};
    }
    (std::make_index_sequence<17>{});
}

}  // namespace

void startPage(RecordWriter& report) {
    report.writeRecord("\f");
}

void writePageMark(RecordWriter& report) {
    report.writeRecord("1");
}

void printPageHeading(RecordWriter& report, const Problem& problem) {
    const Layout& kStars = R"(18X, "******************************************")"_layout;
    const Layout& kSides = R"(18X, "*                                        *")"_layout;
    report.write(kStars, {});
    report.write(kSides, {});
    report.write(R"(18X, "*     FOUNDATION SETTLEMENT ANALYSIS     *")"_layout, {});
    report.write(kSides, {});
    report.write(kStars, {});
    report.writeRecord("");
    report.writeRecord("");
    const auto& title = problem.control.titleLines;
    report.write("6X, 17A4"_layout, titleFields(title[0].view()));
    report.write("8X, 17A4"_layout, titleFields(title[1].view()));
    report.writeRecord("");
    report.writeRecord("");
}

// The flag belongs to the caller and carries the state from page to page. Call this once per page
// of a table: a second call on the same page would already return the continuation mark. The mark
// is chosen before the flag is cleared, so the first page still gets its blanks.
std::string_view takePageMark(bool& firstPage) {
    std::string_view mark = firstPage ? kFirstPageMark : kContinuationMark;
    firstPage = false;
    return mark;
}

}  // namespace settle
