// The map's sheet as a PDF page or a PNG image: the SVG drawing rendered by
// librsvg onto a cairo surface, the page at the sheet's size with the drawing
// at 1:1 (so the stated plan scale holds on paper), the image at a chosen
// resolution. A build without librsvg and cairo has no renderer.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "map/SheetLayout.h"

namespace settle::map {

enum class SheetFormat { Drawing, Pdf, Png };

// .pdf or .png, in any case; any other name is the drawing itself (SVG or a
// page).
SheetFormat sheetFormatOf(std::string_view name);

// Whether this build renders PDF and PNG sheets.
bool canRenderSheets();

// The resolution of a PNG sheet, in dots per inch.
inline constexpr int kDefaultDpi = 150;
inline constexpr int kMinDpi = 50;
inline constexpr int kMaxDpi = 1200;

// A PNG sheet's width and height in pixels at `dpi`: the sheet's
// millimetres / 25.4 x dpi, rounded.
int pngSheetWidth(int dpi, SheetSize size = SheetSize::A3);
int pngSheetHeight(int dpi, SheetSize size = SheetSize::A3);

struct SheetSettings {
    // The date of the run, YYYY-MM-DD: the PDF's creation date, so that two
    // runs on one date give the same bytes.
    std::string date = "1970-01-01";
    int dpi = kDefaultDpi;
    // The map's sheet: the PNG's size, and the PDF page's for a drawing
    // that does not give its size in millimetres.
    SheetSize sheet = SheetSize::A3;
};

// The bytes of the sheet drawn by `svg` (the standalone drawing) in
// `format`: the SVG itself for Drawing. Throws std::runtime_error naming
// `name` when the drawing cannot be rendered (or the build has no renderer).
std::string renderSheet(const std::string& svg, SheetFormat format, const SheetSettings& settings,
                        const std::string& name);

// The sheets of `pages` (standalone drawings, at least one): for Pdf one
// page each, in order, each the size its drawing states; for Drawing and
// Png the first alone.
std::string renderSheet(std::span<const std::string> pages, SheetFormat format,
                        const SheetSettings& settings, const std::string& name);

}  // namespace settle::map
