// The problem between the library's fixed-capacity records and the Python
// package's plain objects: soil layers, compressibilities, settlement points,
// loaded and spread areas.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "model/Problem.h"

namespace settle::bindings {

namespace py = pybind11;

// The problem as plain values (dicts, lists, ints, floats and strings), which
// the package's Problem is built from, holding the deck's values: strains and
// slopes in percent, unit weights as the deck gives them (KN/M**3 in S.I.
// units), and the deck line of each layer, compressibility (and of each of its
// curve points), settlement point and area. Texts lose their padding blanks.
py::dict problemToPython(const Problem& problem);

// Fills `problem` from the package's Problem object (its attributes title,
// unit_system, layers, compressibilities, points, areas, spread_areas,
// spread_method, and the records' deck_line and point_deck_lines, 0 or
// absent for a record built in Python). Every value is rounded once to single
// precision, then scaled as the deck reader scales it (percent to fraction,
// S.I. unit weight to mass density). A value the program could not have read
// from a deck throws Failure naming the record; `name` is the file name
// diagnostics give. The values are checked as the deck reader checks them, in
// its order and with its diagnostics, located at the records' deck lines:
// loaded areas that fail their checks leave their lists in the problem and
// nothing after them is checked.
void problemFromPython(py::handle source, const std::string& name, Problem& problem);

}  // namespace settle::bindings
