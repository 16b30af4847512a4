/*
 * Names a unit for diagnostics by choosing a title from its number and adding the number itself,
 * so kReportUnit gives "the report file, unit 6".
 */
#include "record/UnitNumbers.h"

namespace settle {

std::string unitTitle(int unit) {
    // kLogUnit has no case below and keeps this title through the default branch, as does a number
    // not listed; a new unit needs its own case.
    const char* title = "the computation log";
    switch (unit) {
        case kNamesUnit:
            title = "the names file";
            break;
        case kDeckUnit:
            title = "the input deck";
            break;
        case kReportUnit:
            title = "the report file";
            break;
        case kResultsUnit:
            title = "the results data file";
            break;
        case kLayersCsvUnit:
            title = "the layers CSV file";
            break;
        case kPointsCsvUnit:
            title = "the points CSV file";
            break;
        case kAreasCsvUnit:
            title = "the areas CSV file";
            break;
        case kConsolidationUnit:
            title = "the consolidation file";
            break;
        default:
            break;
    }
    return std::string(title) + ", unit " + std::to_string(unit);
}

}  // namespace settle
