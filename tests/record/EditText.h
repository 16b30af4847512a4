// A layout's edits in a short notation for the record layer's tests: I4 F8.3
// A2 3X 'text' /.
#pragma once

#include <string>

#include "record/Layout.h"

namespace settle::testing {

inline std::string editText(const LayoutElement& e) {
    switch (e.kind) {
        case ElementKind::Integer:
            return "I" + std::to_string(e.width);
        case ElementKind::Fixed:
            return "F" + std::to_string(e.width) + "." + std::to_string(e.decimals);
        case ElementKind::Text:
            return "A" + std::to_string(e.width);
        case ElementKind::Blanks:
            return std::to_string(e.width) + "X";
        case ElementKind::Literal:
            return "'" + std::string(e.literal) + "'";
        case ElementKind::RecordEnd:
            break;
    }
    return "/";
}

}  // namespace settle::testing
