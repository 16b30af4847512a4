/*
 * Words the warnings for deck values that are legal but suspect. deckWarnings runs the tests over
 * a finished problem, while the single tests look no further than the record they are given, or
 * the records before it, so a reader can call them as it goes. The exception is
 * compressibilityNumberWarning, which needs the layers and the whole set of compressibilities.
 * readSlipWarnings works from the notes of a free-format read instead of a problem, so
 * deckWarnings does not call it. The counts in problem.control must fit the arrays they index.
 */
#include "model/DeckWarnings.h"

#include <string_view>

#include "model/DeckValues.h"
#include "model/DiagnosticNames.h"
#include "model/Units.h"
#include "model/ValueText.h"

namespace settle {

namespace {

// Takes a 0-based position and prints it 1-based, as the deck counts.
std::string named(std::string_view what, int position, std::int32_t deckLine) {
    return recordName(what, position + 1) + deckLineText(deckLine);
}

// The first of `count` records whose number is not its position (1-based),
// or -1: a record left out or repeated shifts every number after it.
template <typename NumberOf>
int firstOutOfSequence(int count, NumberOf numberOf) {
    // Numbers 1, 2, 4, 5 give position 2, the record numbered 4. The caller supplies the number
    // through a function, so layers, points and compressibilities share this search.
    for (int i = 0; i < count; ++i)
        if (numberOf(i) != i + 1) return i;
    return -1;
}

}  // namespace

DeckWarning unitWeightWarning(const Problem& problem, int l) {
    const SoilLayer& layer = problem.layers[l];
    const Units units = unitsOfCode(problem.control.unitSystem);
    const bool si = units.system == UnitSystem::SIAbsolute;
    const float low = si ? kLowestSIUnitWeight : kLowestUSUnitWeight;
    const float high = si ? kHighestSIUnitWeight : kHighestUSUnitWeight;
    // Judged as read: an S.I. weight is held as a mass density, which would not compare with
    // limits in KN/M**3.
    const float weight = layer.unitWeightAsRead;
    if (weight >= low && weight <= high) return std::nullopt;
    std::string text = named("soil layer", l, layer.deckLine) + ": unit weight " +
                       deckValueText(weight) + " " + std::string(units.unitWeight) +
                       " is outside the " + deckValueText(low) + " to " + deckValueText(high) +
                       " " + std::string(units.unitWeight) + " of soils";
    // The guess depends on the side of the range. An S.I. 1800 looks like a mass density, and a
    // U.S. 18 looks like KN/M**3. A U.S. weight of 0 or less, a U.S. weight too high or an S.I.
    // weight too low gets the range alone.
    if (si && weight > high)
        text +=
            ": a mass density typed as a unit weight? S.I. decks give unit weights in "
            "KN/M**3 (Table 2 prints the mass density, KG/M**3)";
    else if (!si && weight > 0.0f && weight < low)
        text += ": a unit weight in KN/M**3 in a U.S. deck? U.S. decks give LB/FT**3";
    return text;
}

DeckWarning layerNumberWarning(const Problem& problem, int l) {
    // Only records up to this one are searched, since later ones may not be read yet. The warning
    // is given only where the sequence first breaks: with numbers 1, 3, 4 the second layer is
    // reported and the third stays silent, although its number is off too.
    const int first = firstOutOfSequence(l + 1, [&](int i) { return problem.layers[i].number; });
    if (first != l) return std::nullopt;
    return named("soil layer", l, problem.layers[l].deckLine) + " is numbered " +
           std::to_string(problem.layers[l].number) +
           ": the layer records are out of sequence from here (a layer record left out or "
           "repeated?); layers are taken in the order of the deck";
}

DeckWarning pointNumberWarning(const Problem& problem, int p) {
    // Searches up to this point only, as for layers, so one missing record gives one warning and
    // not one for each point after it.
    const int first = firstOutOfSequence(p + 1, [&](int i) { return problem.points[i].number; });
    if (first != p) return std::nullopt;
    return named("settlement point", p, problem.points[p].deckLine) + " is numbered " +
           std::to_string(problem.points[p].number) +
           ": the point records are out of sequence from here (a point record left out or "
           "repeated?); points are taken in the order of the deck";
}

DeckWarning compressibilityNumberWarning(const Problem& problem) {
    const int count = problem.control.compressibilityCount;
    const int first =
        firstOutOfSequence(count, [&](int j) { return problem.compressibilities[j].number; });
    if (first < 0) return std::nullopt;
    const Compressibility& c = problem.compressibilities[first];
    std::string text = named("compressibility", first, c.deckLine) + " is numbered " +
                       std::to_string(c.number) +
                       ": layers refer to a compressibility by its position in the deck, not "
                       "by its number";
    // Each relation in use, with the layers computed with it.
    std::string uses;
    // Goes through the relations by position and collects the layers that refer to each. With
    // records numbered 2 and 1, and layers 1 and 3 referring to 1, the text reads "; computed:
    // layers 1, 3 with compressibility 1 (numbered 2)".
    for (int j = 0; j < count; ++j) {
        std::string layers;
        int n = 0;
        for (int l = 0; l < problem.control.layerCount; ++l) {
            // compressibilityNumber is 1-based, hence j + 1.
            if (problem.layers[l].compressibilityNumber != j + 1) continue;
            layers += (n++ == 0 ? " " : ", ") + std::to_string(l + 1);
        }
        // A relation that no layer uses is left out of the text.
        if (n == 0) continue;
        uses += uses.empty() ? "; computed: " : ", ";
        uses += std::string(n == 1 ? "layer" : "layers") + layers + " with compressibility " +
                std::to_string(j + 1) + " (numbered " +
                std::to_string(problem.compressibilities[j].number) + ")";
    }
    return text + uses;
}

namespace {

// "the unit weight and the thickness factor": the fields of the set bits.
std::string fieldList(std::uint64_t bits, std::span<const char* const> fields) {
    std::vector<std::string> names;
    // The limit of 64 keeps the shift within the width of the bits; a longer shift is undefined. A
    // null name skips an item that is not used.
    for (std::size_t i = 0; i < fields.size() && i < 64; ++i)
        if ((bits >> i & 1) != 0 && fields[i] != nullptr) names.emplace_back(fields[i]);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Puts "and" before the last name and commas before the others: "the a, the b and the c".
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += "the " + names[i];
    }
    return text;
}

}  // namespace

std::vector<std::string> readSlipWarnings(const FreeReadNotes& notes, std::string_view record,
                                          int line, std::span<const char* const> fields) {
    std::vector<std::string> out;
    const std::string where = std::string(record) + deckLineText(line);
    // An empty list means that no named field was affected, so nothing is said. The three tests
    // are independent, and one record can give several warnings.
    if (const std::string nulls = fieldList(notes.leftByNull, fields); !nulls.empty())
        out.push_back(where + ": a null value (nothing between two commas, or r*) leaves " + nulls +
                      " at 0");
    if (const std::string ended = fieldList(notes.leftBySlash, fields); !ended.empty())
        out.push_back(where + ": the '/' ends the record before " + ended + ", left at 0");
    if (notes.commaBetweenDigits)
        out.push_back(where + ": a comma between digits separates two values, so the record took " +
                      notes.values + " and left \"" + notes.unread +
                      "\" unread: write decimals with a point (9.5, not 9,5)");
    return out;
}

std::vector<std::string> deckWarnings(const Problem& problem) {
    std::vector<std::string> out;
    const auto add = [&](const DeckWarning& w) {
        if (w) out.push_back(*w);
    };
    for (int l = 0; l < problem.control.layerCount; ++l) {
        add(layerNumberWarning(problem, l));
        add(unitWeightWarning(problem, l));
    }
    // The curves come before the numbering test, which speaks for the whole set of
    // compressibilities and so runs once after them.
    for (int j = 0; j < problem.control.compressibilityCount; ++j)
        add(fallingStrainWarning(problem, j));
    add(compressibilityNumberWarning(problem));
    for (int p = 0; p < problem.control.pointCount; ++p) add(pointNumberWarning(problem, p));
    return out;
}

DeckWarning fallingStrainWarning(const Problem& problem, int j) {
    const Compressibility& c = problem.compressibilities[j];
    // Starts at the second point because each strain is compared with the one before it. The
    // second bound keeps a count that is too large inside the curve's arrays.
    for (int k = 1; k < c.pointCount && k < kMaxCurvePoints; ++k) {
        // Equal strains are no fall, and only the first fall of a curve is reported.
        if (!(c.strain[k] < c.strain[k - 1])) continue;
        // Strains are held as fractions and turned back into the deck's percents. For strains of
        // 0, 2 and 1.5 % the fall is found at k = 2 and reported from point 2 to point 3, since k
        // is 0-based.
        return named("compressibility", j, c.deckLine) + ": the strain falls from " +
               deckValueText(fractionToPercent(c.strain[k - 1])) + " % at curve point " +
               std::to_string(k) + " to " + deckValueText(fractionToPercent(c.strain[k])) +
               " % at point " + std::to_string(k + 1) + deckLineText(c.pointDeckLine[k]) +
               " as the pressure rises, which computes a heave under load: void ratios typed "
               "as strains?";
    }
    return std::nullopt;
}

}  // namespace settle
