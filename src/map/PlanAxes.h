// The plan's frame with the ticks and values of its X and Y axes, and the
// scale bar below the plan with the ratio of the scale.
#pragma once

#include <ostream>

#include "map/Labels.h"
#include "map/SheetLayout.h"
#include "model/Units.h"

namespace settle::map {

void writeAxes(std::ostream& out, const PlanFrame& f, const Units& u);

// A north arrow inside the plan's top right corner: the deck's +Y is north.
// Returns the box it takes, which the plan's labels keep clear of.
Box writeNorthArrow(std::ostream& out, const PlanFrame& f);

// A round length of at most 60 mm on the sheet, in four parts, at the left
// of the plan's space below it.
void writeScaleBar(std::ostream& out, const PlanFrame& f, const Units& u);

}  // namespace settle::map
