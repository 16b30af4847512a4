#include "consolidation/ColumnSolver.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace settle {

namespace {

void sizeWork(ColumnWork& work, std::size_t n) {
    work.lower.resize(n);
    work.diagonal.resize(n);
    work.upper.resize(n);
    work.right.resize(n);
}

// The flow conductance of the cell above and below node i (0 beyond the ends).
double cellAbove(const Column& column, int i) {
    return i > 0 ? column.conductance[i - 1] : 0.0;
}
double cellBelow(const Column& column, int i) {
    return i + 1 < column.nodeCount() ? column.conductance[i] : 0.0;
}

// Fills rows begin to end - 1 of (storage x C + flow x (K + S)) for the nodes
// that hold pressure, identity rows for drained nodes; the right side is the
// caller's.
void fillRows(const Column& column, double storage, double flow, int begin, int end,
              ColumnWork& work) {
    const int n = column.nodeCount();
    for (int i = begin; i < end; ++i) {
        if (column.drained[i]) {
            work.lower[i] = 0.0;
            work.diagonal[i] = 1.0;
            work.upper[i] = 0.0;
            continue;
        }
        const double above = cellAbove(column, i);
        const double below = cellBelow(column, i);
        work.diagonal[i] = storage * column.capacity[i] + flow * ((above + below) + column.sink[i]);
        work.lower[i] = (i > 0 && !column.drained[i - 1]) ? -flow * above : 0.0;
        work.upper[i] = (i + 1 < n && !column.drained[i + 1]) ? -flow * below : 0.0;
    }
}

// Solves the tridiagonal rows begin to end - 1 in `work` for the right side
// held there, overwriting those entries of `solution`. The rows are
// diagonally dominant, so no pivoting; the rows are consumed.
void solveRows(ColumnWork& work, int begin, int end, std::span<double> solution) {
    if (end <= begin) return;
    for (int i = begin + 1; i < end; ++i) {
        const double factor = work.lower[i] / work.diagonal[i - 1];
        work.diagonal[i] -= factor * work.upper[i - 1];
        work.right[i] -= factor * work.right[i - 1];
    }
    solution[end - 1] = work.right[end - 1] / work.diagonal[end - 1];
    for (int i = end - 1; i-- > begin;)
        solution[i] = (work.right[i] - work.upper[i] * solution[i + 1]) / work.diagonal[i];
}

// (K + S) x at node i: the net flow out of the node and into the drains.
double outflow(const Column& column, std::span<const double> x, int i) {
    const double above = cellAbove(column, i);
    const double below = cellBelow(column, i);
    double flow = ((above + below) + column.sink[i]) * x[i];
    if (i > 0) flow -= above * x[i - 1];
    if (i + 1 < column.nodeCount()) flow -= below * x[i + 1];
    return flow;
}

}  // namespace

Column emptyColumn(int nodeCount) {
    const auto n = static_cast<std::size_t>(nodeCount);
    Column column;
    column.capacity.assign(n, 0.0);
    column.conductance.assign(n > 0 ? n - 1 : 0, 0.0);
    column.sink.assign(n, 0.0);
    column.drained.assign(n, 0);
    return column;
}

void advanceColumn(const Column& column, double step, double theta, std::span<const double> added,
                   std::span<double> excess, ColumnWork& work) {
    const int n = column.nodeCount();
    sizeWork(work, static_cast<std::size_t>(n));
    // C (u' - u) / dt = -(K + S) (theta u' + (1 - theta) u) + C added / dt,
    // solved in one sweep down the column and one back up: `upper` and
    // `right` hold the eliminated rows.
    const double implicitPart = theta * step;
    const double explicitPart = (1.0 - theta) * step;
    double upperAbove = 0.0, rightAbove = 0.0;
    for (int i = 0; i < n; ++i) {
        if (column.drained[i]) {
            work.upper[i] = upperAbove = 0.0;
            work.right[i] = rightAbove = 0.0;
            continue;
        }
        const double above = cellAbove(column, i);
        const double below = cellBelow(column, i);
        const double lower = (i > 0 && !column.drained[i - 1]) ? -implicitPart * above : 0.0;
        const double upper = (i + 1 < n && !column.drained[i + 1]) ? -implicitPart * below : 0.0;
        const double diagonal =
            column.capacity[i] + implicitPart * ((above + below) + column.sink[i]);
        const double right =
            column.capacity[i] * (excess[i] + added[i]) - explicitPart * outflow(column, excess, i);
        const double pivot = diagonal - lower * upperAbove;
        work.upper[i] = upperAbove = upper / pivot;
        work.right[i] = rightAbove = (right - lower * rightAbove) / pivot;
    }
    double below = 0.0;
    for (int i = n; i-- > 0;) excess[i] = below = work.right[i] - work.upper[i] * below;
}

double slowestDecayRate(const Column& column, ColumnWork& work) {
    const int n = column.nodeCount();
    sizeWork(work, static_cast<std::size_t>(n));
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    double slowest = std::numeric_limits<double>::infinity();
    // Drained nodes part the column into stacks that decay on their own; in
    // each, inverse iteration x <- (K + S)^-1 C x converges on the slowest
    // mode, and the Rayleigh quotient x'(K + S)x / x'Cx is its rate.
    for (int begin = 0; begin < n;) {
        if (column.drained[begin]) {
            ++begin;
            continue;
        }
        int end = begin;
        while (end < n && !column.drained[end]) ++end;
        const std::span<double> block(x.data() + begin, static_cast<std::size_t>(end - begin));
        for (double& v : block) v = 1.0;
        double rate = std::numeric_limits<double>::infinity();
        for (int iteration = 0; iteration < 100; ++iteration) {
            fillRows(column, 0.0, 1.0, begin, end, work);
            for (int i = begin; i < end; ++i) work.right[i] = column.capacity[i] * x[i];
            solveRows(work, begin, end, x);
            double stiffness = 0.0, storage = 0.0, largest = 0.0;
            for (int i = begin; i < end; ++i) {
                stiffness += x[i] * outflow(column, x, i);
                storage += x[i] * column.capacity[i] * x[i];
                largest = std::fmax(largest, std::fabs(x[i]));
            }
            if (!(largest > 0.0) || !(storage > 0.0)) break;
            for (double& v : block) v /= largest;
            const double next = stiffness / storage;
            const bool settled = std::fabs(next - rate) <= 1e-9 * next;
            rate = next;
            if (settled) break;
        }
        slowest = std::fmin(slowest, rate);
        begin = end;
    }
    return slowest;
}

}  // namespace settle
