#pragma once

// Millimetres and device dots: every conversion between them goes through here.
namespace report {

inline constexpr double MmPerInch = 25.4;

// Dots per millimetre at a resolution in dots per inch.
constexpr double dotsPerMm(double dpi)
{
    return dpi / MmPerInch;
}
// Dots of a length in millimetres.
constexpr double dotsOfMm(double mm, double dpi)
{
    return mm * dpi / MmPerInch;
}
// Millimetres of a length in dots.
constexpr double mmOfDots(double dots, double dpi)
{
    return dots * MmPerInch / dpi;
}
// Dots per metre, as image files keep their resolution.
constexpr double dotsPerMetre(double dpi)
{
    return dotsPerMm(dpi) * 1000.0;
}

} // namespace report
