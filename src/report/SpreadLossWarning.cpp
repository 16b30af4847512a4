#include "report/SpreadLossWarning.h"

#include <span>
#include <string>

#include "model/DiagnosticNames.h"
#include "model/Units.h"
#include "model/ValueText.h"
#include "stress/SpreadLoadInfluence.h"

namespace settle {

void warnSpreadLosses(std::vector<std::string>& warnings, const Problem& problem,
                      const LayerProfile& profile) {
    const std::span<const float> samples(profile.sampleDepth.data(),
                                         static_cast<std::size_t>(profile.sampleCount));
    const Units units = unitsOfCode(problem.control.unitSystem);
    const int first = problem.control.areaCount;
    for (int a = first; a < problem.totalAreaCount(); ++a) {
        const SpreadLoss loss = largestSpreadLoss(problem, samples, a);
        if (!(loss.share > kWarnedSpreadLoss)) continue;
        warnings.push_back(
            recordName("spread area", a - first + 1) + deckLineText(problem.areas[a].deckLine) +
            ": its influence values, truncated to five decimals, drop up to " +
            percentText(loss.share) + " % of its stress increase (at settlement point " +
            std::to_string(loss.point + 1) + ", depth " + deckValueText(loss.depth) + " " +
            std::string(units.length) +
            "): give so wide a load as a loaded area, a rectangle, instead");
    }
}

}  // namespace settle
