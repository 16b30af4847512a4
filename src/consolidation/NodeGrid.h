// The nodes at which excess pore pressure is computed, one grid for every
// settlement point: a node at every layer boundary, equal cells within each
// layer, and the stacks of consolidating layers between drainage faces.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/Consolidation.h"
#include "model/Problem.h"

namespace settle {

struct NodeGrid {
    std::vector<double> depth;          // per node, from the top of the profile
    std::vector<std::uint8_t> drained;  // per node: a drainage face or inside a free layer
    std::vector<int> cellLayer;         // per cell (node i to i + 1): its layer, 0-based
    // Per node: the weights of the top, centre and bottom samples of the layer
    // `nodeLayer` whose quadratic through them gives the node's stress.
    std::vector<int> nodeLayer;
    std::vector<std::array<double, 3>> sampleWeight;

    int layerCount = 0;
    // A layer's nodes run from firstNode to lastNode (one node, its top, for a
    // layer of no thickness).
    std::array<int, kMaxLayers> firstNode{};
    std::array<int, kMaxLayers> lastNode{};
    std::array<double, kMaxLayers> thickness{};   // bottom depth less top depth
    std::array<bool, kMaxLayers> consolidates{};  // a consolidating layer of some thickness
    std::array<double, kMaxLayers> cv{};  // length squared per the file's time unit; 0 if free
    // The stack of consecutive consolidating layers a layer belongs to, -1 for
    // the others.
    std::array<int, kMaxLayers> stack{};
    int stackCount = 0;

    int nodeCount() const { return static_cast<int>(depth.size()); }
};

// The grid for a problem's layers as `data` says they drain: each stack gets
// about `cellsPerStack` cells, shared among its layers in proportion to
// thickness / sqrt(c_v) (the same share of the time to drain), and every
// consolidating layer at least 4 and at least a 25th of them; a free layer is
// one cell. Every consolidating layer's c_v is above 0, as the rules of the
// data hold it.
NodeGrid makeNodeGrid(const Problem& problem, const ConsolidationData& data, int cellsPerStack);

// The integral of the nodes' piecewise-linear excess pressure over a layer.
double layerIntegral(const NodeGrid& grid, int layer, const double* excess);

}  // namespace settle
