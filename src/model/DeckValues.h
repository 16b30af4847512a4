// How the problem holds a value the deck gives: strains and slopes in percent
// held as fractions, S.I. unit weights (KN/M**3) held as mass densities
// (KG/M**3), each rounded once to single precision; and the way back, for a
// deck written from a problem.
#pragma once

#include <cstdint>

namespace settle {

// A strain or slope the deck gives in percent, as the problem holds it.
float percentToFraction(float percent);
// The percent a deck gives for a strain or slope the problem holds.
float fractionToPercent(float fraction);

// A layer's unit weight as the deck gives it, as the problem holds it in the
// unit system of the deck's code.
float unitWeightAsHeld(float unitWeightAsRead, std::int32_t unitSystemCode);
// The unit weight a deck gives for the one the problem holds.
float unitWeightForDeck(float unitWeightHeld, std::int32_t unitSystemCode);

}  // namespace settle
