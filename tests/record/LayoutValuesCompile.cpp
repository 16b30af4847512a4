// Compiled by tests, not into a program: a write by a layout literal with its
// values in braces, and a row's values made for a layout literal, are checked
// by the compiler, which walks the layout with the values' types as the
// writer walks it with the values. Each SETTLE_ case must fail with the
// writer's words; without one the file must compile, which shows that the
// cases compile what they mean to.
#include <cstdint>
#include <string_view>

#include "record/RecordWriter.h"

using namespace settle::layouts;

void writes(settle::RecordWriter& w, std::int32_t n, float x, std::string_view id,
            settle::Value v) {
#if defined(SETTLE_REAL_FOR_INTEGER)
    w.write(R"(5X, "COMPUTING AREA", I3)"_layout, {x});
#elif defined(SETTLE_INTEGER_FOR_TEXT)
    w.write("A4, F8.3"_layout, {n, x});
#elif defined(SETTLE_INTEGER_AFTER_REVERSION)
    w.write("I2, 2(F5.1)"_layout, {n, x, x, n});
#elif defined(SETTLE_VALUES_WITHOUT_FIELDS)
    w.write(R"(6X, "TABLE 2", /)"_layout, {n});
#elif defined(SETTLE_EMPTY_REVERSION)
    w.write("I2, 2(1X)"_layout, {n, n});
#elif defined(SETTLE_ROW_TEXT_FOR_REAL)
    (void)settle::literalValues("I2, F8.3"_layout, n, id);
#else
    w.write(R"(5X, "COMPUTING AREA", I3)"_layout, {n});
    w.write("A4, F8.3"_layout, {id, x});
    w.write("I2, 2(F5.1)"_layout, {n, x, x, x});
    w.write(R"(6X, "TABLE 2", /)"_layout, {});
    w.write("I2, 2(1X)"_layout, {n});
    (void)settle::literalValues("I2, F8.3"_layout, n, x);
    // A Value's kind, and any value by a layout built at run time, are
    // checked when written.
    w.write("F8.3"_layout, {v});
    w.write(settle::ParsedLayout("I3"), {x});
#endif
}
