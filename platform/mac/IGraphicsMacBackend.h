#pragma once
// The drawing backend IGraphicsMac is built on. The Cairo backend (IGraphicsSkia) when the build
// has it; until then the abstract graphics object, whose drawing operations a test supplies.

#if __has_include("IGraphicsSkia.h")
#include "IGraphicsSkia.h"
namespace iplug::igraphics
{
using IGraphicsMacBackend = IGraphicsSkia;
}
#define QUILLOTRON_MAC_HAS_BACKEND 1
#else
#include "IGraphics.h"
namespace iplug::igraphics
{
using IGraphicsMacBackend = IGraphics;
}
#define QUILLOTRON_MAC_HAS_BACKEND 0
#endif
