// One-dimensional consolidation of a column of nodes from the top down: the
// excess pore pressure at each node carried through one time step, with the
// storage of the soil around each node, the flow through each cell between two
// nodes, radial drainage into vertical drains and the pressure a load change
// adds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace settle {

// Node i lies at the top of cell i, which joins it to node i + 1. A cell has
// one compressibility m_v and one coefficient of consolidation c_v; a node
// stores m_v x its share of the length of the cells on each side, and a cell
// lets through c_v x m_v / its length per unit of pressure difference, so that
// pressure and flow are continuous where two layers meet.
struct Column {
    std::vector<double> capacity;     // per node, length per pressure
    std::vector<double> conductance;  // per cell, length per pressure per time
    // Per node: the rate of radial drainage (per time) times the capacity it
    // acts on; 0 where there are no drains.
    std::vector<double> sink;
    // Per node: a drainage face, or inside a freely draining layer: the excess
    // pressure stays 0.
    std::vector<std::uint8_t> drained;

    int nodeCount() const { return static_cast<int>(capacity.size()); }
};

// A column of `nodeCount` nodes with nothing stored, conducted or drained.
Column emptyColumn(int nodeCount);

// Scratch space of one column's solutions, sized once.
struct ColumnWork {
    std::vector<double> lower, diagonal, upper, right;
};

// Carries the excess pressure `excess` over a step of length `step`:
// theta 0.5 is Crank-Nicolson, 1 backward Euler. `added` is the pressure the
// load adds at each node during the step, at a constant rate; a drained node
// stays at 0.
void advanceColumn(const Column& column, double step, double theta, std::span<const double> added,
                   std::span<double> excess, ColumnWork& work);

// The slowest rate (per time) at which excess pressure leaves the column: its
// smallest decay rate, the last mode to die away. Infinity when no node holds
// pressure.
double slowestDecayRate(const Column& column, ColumnWork& work);

}  // namespace settle
