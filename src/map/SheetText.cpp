/*
 * Prepares numbers and tables as text for the map. Settlements are rounded from their printed
 * digits, not from the float, so that plan and schedule cannot disagree over a half. CSV text is
 * encoded byte by byte.
 */
#include "map/SheetText.h"

namespace settle::map {

std::string coordinate(float value) {
    return field(value, 8, 2);
}

std::string planSettlement(float total, const Units& u) {
    const std::string printed = tableSettlement(total);
    // The printed value in thousandths, exactly.
    const bool negative = !printed.empty() && printed[0] == '-';
    long long thousandths = 0;
    int decimals = -1;
    for (std::size_t k = negative ? 1 : 0; k < printed.size(); ++k) {
        const char c = printed[k];
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            thousandths = thousandths * 10 + (c - '0');
            if (decimals >= 0) ++decimals;
        } else {
            // Anything but digits and one point, after an optional minus, is passed on as printed.
            return printed;
        }
    }
    if (decimals != 3) return printed;
    const int kept = planSettlementDecimals(u);
    const long long unit = kept == 1 ? 100 : 10;
    // Integer arithmetic rounds halves up on the magnitude: 12.350 is 12350, giving 124 tenths
    // (12.4) or 1235 hundredths (12.35).
    const long long rounded = (thousandths + unit / 2) / unit;
    // Drops the sign, so -0.040 in tenths prints as 0.0, not -0.0.
    if (rounded == 0) return formatNumber(0.0, kept);
    return (negative ? "-" : "") + formatNumber(double(rounded) / (kept == 1 ? 10.0 : 100.0), kept);
}

std::string csvDataAddress(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "data:text/csv;charset=utf-8,";
    for (char ch : text) {
        // Unsigned, so that bytes above 127 give table indices from 0 to 15.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace settle::map
