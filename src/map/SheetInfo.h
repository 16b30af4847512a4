// The sheet file of the map's title block (--sheet-info FILE): one field a
// line as "key: value", the keys project, client, job, drawing, revision
// (given once for each revision, "revision: B 2027-01-02 issued for
// checking"), drawn, checked, approved and sheet; blank lines and lines
// starting with '#' are passed over. Values are kept as UTF-8: text that is
// not well-formed UTF-8 is read as Latin-1.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace settle::map {

// A value is at most this many characters; a sheet lists at most this many
// revisions.
inline constexpr std::size_t kMaxSheetValue = 60;
inline constexpr int kMaxRevisions = 6;

// One revision of the drawing: its mark, date and what it was issued for,
// the first, second and remaining words of its line.
struct Revision {
    std::string mark;
    std::string date;
    std::string description;
};

// The title block's fields; empty where the file gives none.
struct SheetInfo {
    std::string project, client, job, drawing, drawn, checked, approved, sheet;
    std::array<Revision, kMaxRevisions> revisions;
    int revisionCount = 0;  // in the order given, the latest last
};

// A text as UTF-8: itself when it is well-formed UTF-8, else each byte read
// as the Latin-1 character it is.
std::string utf8Text(std::string_view text);

// The fields of the file's text into `info`; empty when the text is good,
// else the first mistake, located "NAME:LINE: what is wrong".
std::string parseSheetInfo(std::string_view text, std::string_view name, SheetInfo& info);

// The sheet file `name`; throws std::runtime_error with the located mistake,
// or "NAME: cannot be read (reason)" for a file that cannot be read.
SheetInfo readSheetInfo(const std::string& name);

}  // namespace settle::map
