// The title block across the foot of the map's sheet (and of its section
// and distortion sheets): the fields of the
// sheet file (project, client, job, drawing number, revision, drawn,
// checked, approved, sheet), the deck's two titles and its file's name, what
// the drawing is, its units, scale, program, date of the run, grid and the
// span of its distortion; and above it, at the foot of the panel, the list
// of the drawing's revisions.
#pragma once

#include <ostream>
#include <string>

#include "map/BandPalette.h"
#include "map/LevelChoice.h"
#include "map/SettlementGrid.h"
#include "map/SheetInfo.h"
#include "map/SheetLayout.h"
#include "model/Consolidation.h"
#include "model/Problem.h"
#include "model/Units.h"

namespace settle::map {

// What the drawing states about its run.
struct DrawingInfo {
    std::string version;  // of the program
    std::string date;     // of the run, YYYY-MM-DD
    double span = 0.0;    // of the grid's angular distortion, deck length unit
    // For the settlement at a time instead of the final settlement: the time
    // as timeText states it ("2.5 YEARS") and the consolidation file's name.
    // Both empty for the final settlement.
    std::string time;
    std::string consolidationFile;
    // The contour levels and band colours the user chose.
    LevelChoice levels;
    Palette palette = Palette::Default;
    // The sheet the map is drawn on, the name of the deck's file, and the
    // title block's fields from the sheet file (all empty without one).
    SheetSize sheet = SheetSize::A3;
    std::string deckFile;
    SheetInfo sheetInfo;
};

// A time after time 0 of a consolidation file as the drawing states it, in
// the fewest digits that give the value back, without an exponent while that
// is short: "30 DAYS", "2.5 YEARS", "1000000 YEARS".
std::string timeText(double time, TimeUnit unit);

// What follows the name of the settlement shown in a heading: " AT 2.5 YEARS",
// or nothing for the final settlement.
std::string atTimeText(const DrawingInfo& info);

// What a sheet's title block states of the sheet itself, beside the sheet
// file's fields, the deck's titles and file, the units, the program and the
// date of the run: what it draws, its scale, and two particulars along the
// foot (the map's grid and distortion span; a section's places and reach).
struct SheetTitle {
    std::string drawing;  // "SETTLEMENT MAP - TOTAL SETTLEMENT IN MILLIMETRES"
    std::string scale;    // "1:300 ON A3 LANDSCAPE"
    std::string firstCaption, firstValue;
    std::string secondCaption, secondValue;
};

// The map's own: the settlement map at its plan scale, its grid and span.
SheetTitle mapSheetTitle(const Units& u, const DrawingInfo& info, const SettlementGrid& grid,
                         const PlanFrame& f, const SheetLayout& sheet);

void writeTitleBlock(std::ostream& out, const Problem& problem, const Units& u,
                     const DrawingInfo& info, const SheetTitle& title, const SheetLayout& sheet);

// The revisions of the sheet file, one a line (mark, date, what for), up
// from the title block at the foot of the panel to `highest` at the most:
// the latest that fit there, which the list's heading then states
// ("REVISIONS, THE LATEST 2 OF 5"), none when not one fits. Returns the
// list's top (the title block's top when it lists none).
double writeRevisions(std::ostream& out, const SheetInfo& info, const SheetLayout& sheet,
                      double highest);

}  // namespace settle::map
