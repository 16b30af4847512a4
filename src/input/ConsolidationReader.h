// Reads the consolidation file beside a deck: keyword records, one a line,
// each checked as it is read under its rules (model/ConsolidationRules.h)
// and against the deck's problem.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "model/Consolidation.h"
#include "model/Problem.h"

namespace settle {

// Reads the units, time unit, wanted times, bottom drainage, one drainage
// record per soil layer of `problem`, the drain sets and the load stages.
// Stops with a Failure on unit 11 (kConsolidationUnit), naming `fileName`,
// the line and the record, at a record that cannot be read or a value the
// rules refuse. Appends a console line (warningLine) to `warnings` for each
// legal but suspicious value, as its record is read.
ConsolidationData readConsolidation(std::istream& in, const std::string& fileName,
                                    const Problem& problem, std::vector<std::string>& warnings);

}  // namespace settle
