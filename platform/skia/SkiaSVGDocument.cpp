// SVG documents parsed and drawn by librsvg. The container size is the document's own absolute
// width and height; a document whose width is missing or relative gets 0, and the loader then
// asks for its intrinsic size (width and height in the caller's units, else the view box, else
// the bounds of what it draws).

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstring>

#include "IGraphicsSkia.h"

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

class SkiaSVGDocument final : public ISVGDocument
{
public:
  explicit SkiaSVGDocument(RsvgHandle* handle) : mHandle(handle)
  {
    // The document's own width at 90 pixels per inch, as a container size.
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(mHandle, &hasWidth, &width, &hasHeight, &height,
                                         &hasViewBox, &viewBox);
    double wInches = 0.0, hInches = 0.0;
    if (hasWidth && hasHeight && InchesPerUnit(width.unit, 90.0, wInches) &&
        InchesPerUnit(height.unit, 90.0, hInches))
    {
      mContainerWidth = static_cast<float>(width.length * wInches * 90.0);
      mContainerHeight = static_cast<float>(height.length * hInches * 90.0);
    }
  }
  ~SkiaSVGDocument() override { g_object_unref(mHandle); }

  bool IntrinsicSize(const char* units, float dpi, float& w, float& h) const override
  {
    if (!(dpi > 0.f))
      dpi = 72.f;
    const double target = InchesPerNamedUnit(units, dpi);
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(mHandle, &hasWidth, &width, &hasHeight, &height,
                                         &hasViewBox, &viewBox);
    double wInches = 0.0, hInches = 0.0;
    if (hasWidth && hasHeight && InchesPerUnit(width.unit, dpi, wInches) &&
        InchesPerUnit(height.unit, dpi, hInches))
    {
      w = static_cast<float>(width.length * wInches / target);
      h = static_cast<float>(height.length * hInches / target);
      return w > 0.f && h > 0.f;
    }
    if (hasViewBox && viewBox.width > 0.0 && viewBox.height > 0.0)
    {
      w = static_cast<float>(viewBox.width);
      h = static_cast<float>(viewBox.height);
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
