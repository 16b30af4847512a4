// The plan of angular distortion: at each grid point the largest angular
// distortion over the span to the grid points about one span away (in each
// of kSpanDirections directions), shaded against a limit 1/N, with the
// loaded areas, the settlement points and the largest pair one span apart
// marked with its distance and distortion.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/GridFindings.h"
#include "map/SettlementGrid.h"
#include "map/TitleBlock.h"
#include "model/Problem.h"
#include "settlement/Settlement.h"

namespace settle::map {

// How a grid point's distortion stands against the limit: below half of it,
// from half up to the limit itself, or beyond it.
enum class DistortionShade { BelowHalf, UpToLimit, BeyondLimit };

// `distortion` and `limit` both dimensionless (the limit 1/N as 1/N).
DistortionShade distortionShade(double distortion, double limit);

// Per grid point, as grid.total, the largest distortion of the pairs one of
// spanOffsets apart (forEachSpanPair) that it is an end of; 0 at a point in
// no pair. `settlementFactor` as for largestDistortionOverSpan.
std::vector<double> distortionAtGridPoints(const SettlementGrid& grid, double span,
                                           double settlementFactor);

// The value of --distortion-limit into N of 1/N: "1/N" (or "A/B", A/B
// being the limit) or the limit itself as a decimal ("0.002"), more than 0
// and finite; the mistake, or empty.
std::string takeDistortionLimit(std::string_view text, std::optional<double>& n);

// The limit as the sheet states it, from N of 1/N: "1/500", "1/333.333".
std::string limitRatio(double n);

// The plan as SVG (a file of its own, or an element to place in a page);
// `limitN` is N of the limit 1/N, `spanPair` the largest distortion over the
// span as the map states it.
std::string renderDistortionSvg(const Problem& problem, const SettlementGrid& grid,
                                const SettlementResults& deckResults, const DrawingInfo& info,
                                const SpanPair& spanPair, double limitN, bool standalone = true);

}  // namespace settle::map
