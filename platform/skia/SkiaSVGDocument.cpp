// SVG documents parsed and drawn by librsvg. The container size is the document's own absolute
// width and height; a document whose width is missing or relative gets 0, and the loader then
// asks for its intrinsic size (width and height in the caller's units, else the view box, else
// the bounds of what it draws).

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstring>

#include "IGraphicsSkia.h"
#include "SkiaSVGLimits.h"

namespace iplug::igraphics
{

namespace
{
// Inches per unit, for the units an absolute length may have.
bool InchesPerUnit(RsvgUnit unit, double dpi, double& inches)
{
  switch (unit)
  {
    case RSVG_UNIT_PX:
      inches = 1.0 / dpi;
      return true;
    case RSVG_UNIT_IN:
      inches = 1.0;
      return true;
    case RSVG_UNIT_CM:
      inches = 1.0 / 2.54;
      return true;
    case RSVG_UNIT_MM:
      inches = 1.0 / 25.4;
      return true;
    case RSVG_UNIT_PT:
      inches = 1.0 / 72.0;
      return true;
    case RSVG_UNIT_PC:
      inches = 1.0 / 6.0;
      return true;
    default:
      return false;  // percentages and font-relative lengths
  }
}

// The same units by name, as callers ask for them; unknown names mean pixels.
double InchesPerNamedUnit(const char* units, double dpi)
{
  static const struct
  {
    const char* name;
    RsvgUnit unit;
  } kNames[] = {{"in", RSVG_UNIT_IN},
                {"cm", RSVG_UNIT_CM},
                {"mm", RSVG_UNIT_MM},
                {"pt", RSVG_UNIT_PT},
                {"pc", RSVG_UNIT_PC}};
  double inches = 1.0 / dpi;
  for (const auto& n : kNames)
    if (units && std::strcmp(units, n.name) == 0)
      InchesPerUnit(n.unit, dpi, inches);
  return inches;
}

// The document's declared width, height and view box.
struct IDeclaredSize
{
  explicit IDeclaredSize(RsvgHandle* handle)
  {
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height,
                                         &hasViewBox, &viewBox);
  }
  // Width and height in inches, when both are absolute lengths.
  bool Inches(double dpi, double& w, double& h) const
  {
    double wi = 0.0, hi = 0.0;
    if (!hasWidth || !hasHeight || !InchesPerUnit(width.unit, dpi, wi) ||
        !InchesPerUnit(height.unit, dpi, hi))
      return false;
    w = width.length * wi;
    h = height.length * hi;
    return true;
  }
  gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
  RsvgLength width{}, height{};
  RsvgRectangle viewBox{};
};

class SkiaSVGDocument final : public ISVGDocument
{
public:
  explicit SkiaSVGDocument(RsvgHandle* handle) : mHandle(handle)
  {
    // The document's own width at 90 pixels per inch, as a container size.
    double w = 0.0, h = 0.0;
    if (IDeclaredSize(mHandle).Inches(90.0, w, h))
    {
      mContainerWidth = static_cast<float>(w * 90.0);
      mContainerHeight = static_cast<float>(h * 90.0);
    }
  }
  ~SkiaSVGDocument() override { g_object_unref(mHandle); }

  bool IntrinsicSize(const char* units, float dpi, float& w, float& h) const override
  {
    if (!(dpi > 0.f))
      dpi = 72.f;
    const double target = InchesPerNamedUnit(units, dpi);
    const IDeclaredSize declared(mHandle);
    double wInches = 0.0, hInches = 0.0;
    if (declared.Inches(dpi, wInches, hInches))
    {
      w = static_cast<float>(wInches / target);
      h = static_cast<float>(hInches / target);
      return w > 0.f && h > 0.f;
    }
    if (declared.hasViewBox && declared.viewBox.width > 0.0 && declared.viewBox.height > 0.0)
    {
      w = static_cast<float>(declared.viewBox.width);
      h = static_cast<float>(declared.viewBox.height);
      return true;
    }
    RsvgRectangle viewport{0.0, 0.0, 1.0, 1.0}, ink{}, logical{};
    if (rsvg_handle_get_geometry_for_layer(mHandle, nullptr, &viewport, &ink, &logical, nullptr) &&
        logical.width > 0.0 && logical.height > 0.0)
    {
      w = static_cast<float>(logical.x + logical.width);
      h = static_cast<float>(logical.y + logical.height);
      return true;
    }
    return false;
  }

  void Render(void* drawingContext) const override
  {
    if (!(mContainerWidth > 0.f) || !(mContainerHeight > 0.f))
      return;
    auto* cr = static_cast<cairo_t*>(drawingContext);
    const RsvgRectangle viewport{0.0, 0.0, mContainerWidth, mContainerHeight};
    cairo_save(cr);
    rsvg_handle_render_document(mHandle, cr, &viewport, nullptr);
    cairo_restore(cr);
  }

private:
  RsvgHandle* mHandle;  // one reference owned
};
}  // namespace

std::shared_ptr<ISVGDocument> IGraphicsSkia::ParseSVGDocument(const void* data, int size)
{
  if (!data || size <= 0)
    return nullptr;
  // librsvg bounds neither the octaves of a turbulence filter nor what references draw again:
  // a document beyond the limits is refused before it is read.
  if (CheckSVGLimits(data, size) != kSVGWithinLimits)
    return nullptr;
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(static_cast<const guint8*>(data), static_cast<gsize>(size), &error);
  if (error)
    g_error_free(error);
  if (!handle)
    return nullptr;
  return std::make_shared<SkiaSVGDocument>(handle);
}

}  // namespace iplug::igraphics
