// Every rule a deck's values must keep, once: per record, in the order the
// deck reader reads the records. A rule returns what was broken (nothing when
// the record keeps it); the deck reader and the Python module both turn that
// into the one failure of a run, located at the record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/Problem.h"
#include "record/Failure.h"

namespace settle {

// A broken rule: the kind of failure, the record ("soil layer 3"), the deck
// line it is located at (0 when not known, as for a record built in code) and
// the message.
struct Broken {
    FailureKind kind = FailureKind::DeckLimit;
    std::string record;
    int line = 0;
    std::string message;
};

using RuleCheck = std::optional<Broken>;

// Throws the failure of a broken rule on the given unit and file; nothing
// when the rule was kept.
void refuseIfBroken(const RuleCheck& check, int unit, const std::string& fileName);

// The counts record (at `line`): no count beyond the problem's capacity, in
// the order layers, compressibilities, points, loaded areas.
RuleCheck checkCounts(const ControlParameters& control, int line);

// Soil layer `layer` (0-based) refers to one of the compressibilities.
RuleCheck checkLayerCompressibility(const Problem& problem, int layer);

// A compressibility curve holds at most kMaxCurvePoints points; counted once
// its source text, the line after the head, is read.
RuleCheck checkCurvePointCount(const Problem& problem, int compressibility);

// Soil layer `layer` (0-based), once read: its bottom is not above its top
// (a layer may be of no thickness, never of less), and neither its unit
// weight nor its thickness factor is negative.
RuleCheck checkLayerValues(const Problem& problem, int layer);

// Curve point `point` (0-based) of a compressibility, once read: its strain
// is below 100 % (held as a fraction below 1), and its pressure is not below
// the pressure of the point before it.
RuleCheck checkCurvePoint(const Problem& problem, int compressibility, int point);

// A settlement point begins at layer 1 or below.
RuleCheck checkPointFirstLayer(const Problem& problem, int point);

// The checks of the loaded area `area` (0-based) given with an ID: a shape
// the stress engine knows, and a level exactly on a layer boundary. An
// offending area does not end reading: its 1-based position joins the error
// lists, which the report lists and which end the run after the last area.
void checkLoadedArea(Problem& problem, int area);
bool hasAreaErrors(const Problem& problem);
// What the failed area checks found, for a message: "loaded areas failed
// their checks: shape code not 1 or 2 in areas 2 (E2); level not on a layer
// boundary in areas 3 (E3), 5 (E5)".
std::string failedAreaChecksText(const Problem& problem);

// Once the loaded areas have passed their checks: no negative count reaches
// the computation.
RuleCheck checkCountsForComputation(const ControlParameters& control);

// Once the loaded areas have passed their checks, the sizes of the loaded
// areas (checkAreaSize of each, in order): an area whose shape or level
// failed its checks gets its listing whatever its sizes.
RuleCheck checkLoadedAreaSizes(const Problem& problem);

// The spread-area count record (at `line`): loaded and spread areas together
// within the capacity.
RuleCheck checkSpreadAreaCount(const ControlParameters& control, int line);

// The spread method record (at `line`): 1 to 3 when there are spread areas,
// since any other method would drop the load of every spread area.
RuleCheck checkSpreadMethod(const ControlParameters& control, int line);

// The sides of a rectangle or a spread area and the diameter of a circle (its
// XLEN; a circle has no YLEN) are never negative; `area` is 0-based over the
// loaded areas, then the spread areas.
RuleCheck checkAreaSize(const Problem& problem, int area);

// Every rule, in the reader's order, for a problem held whole: the counts,
// each layer's compressibility and values, each curve's point count and
// points, each point's first layer, the loaded-area checks (their lists
// refilled), then, when the areas passed, the counts for the computation, the
// loaded areas' sizes, the spread-area count and method and each spread
// area's size. The first broken rule, or
// nothing; the area lists say whether the areas passed.
RuleCheck checkProblemRules(Problem& problem);

}  // namespace settle
