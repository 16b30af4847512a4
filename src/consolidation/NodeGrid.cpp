#include "consolidation/NodeGrid.h"

#include <algorithm>
#include <cmath>

namespace settle {

namespace {

// The quadratic through a layer's top, centre and bottom samples at a
// position xi from its top (0) to its bottom (1): the weights of the three.
// Over the layer it integrates to Simpson's average of the three.
std::array<double, 3> quadraticWeights(double xi) {
    return {2.0 * (xi - 0.5) * (xi - 1.0), -4.0 * xi * (xi - 1.0), 2.0 * xi * (xi - 0.5)};
}

// Cells per layer: free layers one; in each stack a share of `cellsPerStack`
// by thickness / sqrt(c_v), at least the minimum.
std::array<int, kMaxLayers> cellCounts(const NodeGrid& grid, int cellsPerStack) {
    std::array<double, kMaxLayers> stackWeight{};
    for (int l = 0; l < grid.layerCount; ++l)
        if (grid.consolidates[l])
            stackWeight[grid.stack[l]] += grid.thickness[l] / std::sqrt(grid.cv[l]);
    const int least = std::max(4, cellsPerStack / 25);
    std::array<int, kMaxLayers> cells{};
    for (int l = 0; l < grid.layerCount; ++l) {
        if (!(grid.thickness[l] > 0.0)) continue;
        if (!grid.consolidates[l]) {
            cells[l] = 1;
            continue;
        }
        const double share = grid.thickness[l] / std::sqrt(grid.cv[l]) / stackWeight[grid.stack[l]];
        cells[l] = std::max(least, static_cast<int>(std::lround(share * cellsPerStack)));
    }
    return cells;
}

}  // namespace

NodeGrid makeNodeGrid(const Problem& problem, const ConsolidationData& data, int cellsPerStack) {
    NodeGrid grid;
    grid.layerCount = problem.control.layerCount;
    grid.stack.fill(-1);
    bool lastConsolidates = false;  // the layer above (of some thickness) consolidates
    for (int l = 0; l < grid.layerCount; ++l) {
        grid.thickness[l] = static_cast<double>(problem.boundaryDepths[l + 1]) -
                            static_cast<double>(problem.boundaryDepths[l]);
        if (!(grid.thickness[l] > 0.0)) continue;  // no thickness: no part in the drainage
        const LayerDrainage& drainage = data.layers[l];
        if (!drainage.consolidates) {
            lastConsolidates = false;
            continue;
        }
        grid.cv[l] = ratePerTimeUnit(drainage.cv, data.unitSystem, data.timeUnit);
        grid.consolidates[l] = true;
        if (!lastConsolidates) ++grid.stackCount;
        grid.stack[l] = grid.stackCount - 1;
        lastConsolidates = true;
    }

    const std::array<int, kMaxLayers> cells = cellCounts(grid, cellsPerStack);
    grid.depth.push_back(problem.boundaryDepths[0]);
    grid.drained.push_back(1);  // the top of the profile drains
    grid.nodeLayer.push_back(0);
    grid.sampleWeight.push_back(quadraticWeights(0.0));
    int lastLayer = -1;  // the last layer of some thickness
    for (int l = 0; l < grid.layerCount; ++l) {
        const int top = grid.nodeCount() - 1;
        grid.firstNode[l] = top;
        grid.lastNode[l] = top;
        if (cells[l] == 0) continue;
        const double topDepth = problem.boundaryDepths[l];
        // A free layer drains at its faces as well as inside.
        if (!grid.consolidates[l]) grid.drained[top] = 1;
        // The boundary node takes the stress of the layer below: the quadratic
        // there is the shared sample either way.
        grid.nodeLayer[top] = l;
        grid.sampleWeight[top] = quadraticWeights(0.0);
        for (int j = 1; j <= cells[l]; ++j) {
            const double xi = static_cast<double>(j) / cells[l];
            grid.depth.push_back(j == cells[l] ? static_cast<double>(problem.boundaryDepths[l + 1])
                                               : topDepth + grid.thickness[l] * xi);
            grid.drained.push_back(grid.consolidates[l] ? 0 : 1);
            grid.nodeLayer.push_back(l);
            grid.sampleWeight.push_back(quadraticWeights(xi));
            grid.cellLayer.push_back(l);
        }
        grid.lastNode[l] = grid.nodeCount() - 1;
        lastLayer = l;
    }
    if (data.bottomDrains || (lastLayer >= 0 && !grid.consolidates[lastLayer]))
        grid.drained.back() = 1;
    return grid;
}

double layerIntegral(const NodeGrid& grid, int layer, const double* excess) {
    double sum = 0.0;
    for (int i = grid.firstNode[layer]; i < grid.lastNode[layer]; ++i)
        sum += (grid.depth[i + 1] - grid.depth[i]) * (0.5 * (excess[i] + excess[i + 1]));
    return sum;
}

}  // namespace settle
