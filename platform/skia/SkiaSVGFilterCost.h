#pragma once
// What one filter primitive costs librsvg, in passes over the surface it filters: librsvg runs
// every primitive over the filter region, which is at most the whole drawing, on a surface of the
// drawing's size. Most primitives touch each pixel a few times; a turbulence touches it once per
// octave and channel, a convolution once per kernel cell, a morphology once per cell of its
// window (its radius in device pixels), a lighting primitive through a 3 x 3 normal.

#include <functional>
#include <string>

namespace iplug::igraphics
{

// The value of an attribute of the primitive, or null without one.
using IAttributeLookup = std::function<const char*(const char* name)>;

// [any-thread] Passes for the primitive named localName ("feTurbulence"), at scale device pixels
// per user unit; 0 for no primitive. A turbulence of more octaves than kMaxSVGOctaves gives
// kTooManyOctaves, a convolution of more cells than kMaxSVGKernelCells kKernelTooLarge.
constexpr double kTooManyOctaves = -1.0;
constexpr double kKernelTooLarge = -2.0;
double FilterPrimitivePasses(const std::string& localName, const IAttributeLookup& attribute,
                             double scale);

}  // namespace iplug::igraphics
