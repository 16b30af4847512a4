// Settlement with time between the library's fixed-capacity records and the
// package's plain objects: the consolidation data (times, layer drainage,
// drain sets, load stages) both ways, and the results of the engine as
// NumPy arrays.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "model/Consolidation.h"
#include "model/ConsolidationResults.h"
#include "model/Problem.h"

namespace settle::bindings {

namespace py = pybind11;

// The data as plain values, which the package's Consolidation is built from,
// holding the file's values: C_alpha_eps in percent, the time unit and the
// drain patterns as the file's words, and the file line of each record. A
// load stage names its area by the ID of the one loaded area that has it,
// else by its number (1 the first, spread areas after the loaded areas).
py::dict consolidationToPython(const ConsolidationData& data, const Problem& problem);

// Fills `data` from the package's Consolidation object for `problem` and
// checks it. Every value is taken as the file reader takes the same value
// written in a file (C_alpha_eps from percent, a keyword in any case, an area
// by its number or its ID); a value of the wrong type throws Failure naming
// the record. The data is then checked by every rule of the reader, in its
// order (checkConsolidation's), located at the records' file lines: records
// beyond a capacity, and an ID that names no area or several, are refused
// there too, in the reader's words. `name` is the file name diagnostics give.
void consolidationFromPython(py::handle source, const Problem& problem, const std::string& name,
                             ConsolidationData& data);

// The results as a dict of NumPy arrays, [time, point, layer], [time, point]
// and [point]: settlements float32 as the engine stores them, degrees,
// pressures and times float64, a time at 50 or 90 % not reached NaN.
py::dict consolidationResultsToPython(const ConsolidationResults& results);

}  // namespace settle::bindings
