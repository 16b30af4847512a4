// Free-format reads of integers and reals from arbitrary bytes: every read
// either fills its items with values from the text or ends with a Failure.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "record/Failure.h"
#include "record/RecordReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    settle::RecordReader reader(in, 5, "deck.dat");
    try {
        for (int round = 0; round < 1000; ++round) {
            std::int32_t i = 0;
            float a = 0.0f;
            float b = 0.0f;
            reader.readFree({settle::FreeItem::integer(i), settle::FreeItem::real(a),
                             settle::FreeItem::real(b)},
                            "record");
            if (!std::isfinite(a) || !std::isfinite(b)) std::abort();
        }
    } catch (const settle::Failure& failure) {
        if (failure.unit() != 5) std::abort();
    }
    return 0;
}
