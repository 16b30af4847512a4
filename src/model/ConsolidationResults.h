// Settlement with time as plain values: for every wanted time, settlement
// point and soil layer, the primary and secondary settlement, the degrees of
// consolidation and the excess pore pressure, and the pore pressure with
// depth (the isochrones) below every point.
#pragma once

#include <vector>

namespace settle {

struct ConsolidationResults {
    int timeCount = 0;
    int pointCount = 0;
    int layerCount = 0;
    std::vector<double> times;  // the file's times, in its unit

    // [time][point][layer], flattened by at(); zeros above a point's first
    // layer. Settlements in IN. or MM, pressures in KSF or KPA.
    std::vector<float> primary;       // primary compression of the layer
    std::vector<float> secondary;     // secondary compression of the layer
    std::vector<double> layerDegree;  // primary at t over the layer's final primary
    std::vector<double> layerExcess;  // average excess pore pressure over the layer

    // [time][point], flattened by at().
    std::vector<float> totalPrimary;         // single-precision running sum over layers, as Table 7
    std::vector<float> total;                // primary and secondary together
    std::vector<double> degreeBySettlement;  // totalPrimary over finalPrimary
    std::vector<double>
        degreeByPorePressure;  // 1 - average excess over average stress increase applied

    // [point]
    std::vector<float>
        finalPrimary;            // when all excess pore pressure is gone, under the loads that stay
    std::vector<double> time50;  // first time at 50 % of finalPrimary; < 0: not reached
    std::vector<double> time90;  // first time at 90 %; < 0: not reached
    // [point][layer]
    std::vector<float> finalLayerPrimary;

    // The isochrones: the depths of the computation's nodes (one grid for
    // every point) and the excess pore pressure at each, [time][point][node].
    std::vector<double> nodeDepth;
    std::vector<float> nodeExcess;

    // The times at which a loading stage (or a removal) is complete, in
    // increasing order, each once.
    std::vector<double> stageEnds;

    int at(int time, int point, int layer) const {
        return (time * pointCount + point) * layerCount + layer;
    }
    int at(int time, int point) const { return time * pointCount + point; }
    int finalAt(int point, int layer) const { return point * layerCount + layer; }
    int nodeAt(int time, int point, int node) const {
        return (time * pointCount + point) * static_cast<int>(nodeDepth.size()) + node;
    }
};

}  // namespace settle
