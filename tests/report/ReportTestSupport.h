// Helpers for the report tests: records joined with CR LF, the page heading
// expected for the test title, and pages cut out of a report.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/Problem.h"
#include "record/RecordWriter.h"

namespace settle::testing {

// A full-width first title line and a short second one (kept with its
// trailing blanks in the heading).
inline constexpr std::string_view kTitle1 =
    "SETTLEMENT UNDER A RAFT AND TWO COLUMN FOOTINGS, TEST PROFILE NO. 12";
inline constexpr std::string_view kTitle2 = "SECOND LINE";

// Every record followed by CR LF.
inline std::string records(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

inline std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// The eleven heading records around the two title records given.
inline std::string expectedHeading(const std::string& title1, const std::string& title2) {
    return records({
        "                  ******************************************",
        "                  *                                        *",
        "                  *     FOUNDATION SETTLEMENT ANALYSIS     *",
        "                  *                                        *",
        "                  ******************************************",
        "",
        "",
        title1,
        title2,
        "",
        "",
    });
}

// The eleven heading records for a problem titled kTitle1 / kTitle2.
inline std::string expectedHeading() {
    return expectedHeading("      " + std::string(kTitle1), "        SECOND LINE" + blanks(57));
}

inline void setTitle(Problem& problem) {
    problem.control.titleLines[0].assign(kTitle1);
    problem.control.titleLines[1].assign(kTitle2);
}

// A record writer over a string, as the report file (unit 6) or the results
// data file (unit 4).
struct CapturedFile {
    std::ostringstream out;
    RecordWriter writer;

    explicit CapturedFile(int unit = 6) : writer(out, unit, "captured") {}
    std::string text() const { return out.str(); }
};

// The pages of a report: the text after each form-feed record, split into
// records. The text in front of the first form feed is dropped.
inline std::vector<std::vector<std::string>> pagesOf(const std::string& report) {
    std::vector<std::vector<std::string>> pages;
    std::size_t pos = 0;
    while (pos < report.size()) {
        std::size_t end = report.find("\r\n", pos);
        if (end == std::string::npos) end = report.size();
        std::string record = report.substr(pos, end - pos);
        pos = end + 2;
        if (record == "\f") {
            pages.emplace_back();
        } else if (!pages.empty()) {
            pages.back().push_back(record);
        }
    }
    return pages;
}

}  // namespace settle::testing
