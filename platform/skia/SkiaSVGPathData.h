#pragma once
// What a path's data (or a polyline's points) asks of librsvg, read from its numbers without
// building the path: how many points it has, where markers can be drawn, and a bound on its
// length for counting the dashes a stroke pattern makes along it.

#include <string_view>

namespace iplug::igraphics
{

struct IPathCounts
{
  double numbers = 0.0;   // numbers written, arc flags included
  double commands = 0.0;  // command letters
};

// [any-thread] The numbers and command letters of path data or points, in time linear in them.
IPathCounts CountPathData(std::string_view data);

// [any-thread] Vertices a marker can be drawn at: at most one per number and command letter of
// the path data (one per two numbers of points), and at least the two ends of a line.
double MarkerVertices(const IPathCounts& counts, bool points);

// [any-thread] Points librsvg and Cairo handle for the path: its coordinate pairs and commands.
double PathPoints(const IPathCounts& counts);

// [any-thread] A bound on the length of path data in user units: each segment's control polygon,
// an arc as the whole ellipse through its ends. Data librsvg would stop reading at is counted up to
// where it stops, or further.
double PathLengthBound(std::string_view data);

// [any-thread] The same for points (polyline, polygon), closed back to the first point.
double PointsLength(std::string_view points);

}  // namespace iplug::igraphics
