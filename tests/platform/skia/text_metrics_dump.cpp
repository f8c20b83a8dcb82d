// Prints what the backend measures for texts in each font file given: one line per text,
// "<file>\t<text>\t<width>\t<height>" at size 100, for check_text_metrics.py to compare with
// fontTools.
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>

#include "SkiaTestGraphics.h"

int main(int argc, char** argv)
{
  using namespace skiatest;
  const char* texts[] = {"Quillotron 1.0", "Hamburgefonstiv", "AVAWA -12.5 dB", "\xef\x82\x96"};
  SkiaTestDelegate delegate;
  SkiaTestGraphics g(delegate, 100, 100);
  for (int i = 1; i < argc; ++i)
  {
    const std::string id = "font" + std::to_string(i);
    if (!g.RegisterFontFile(id.c_str(), argv[i]))
    {
      std::fprintf(stderr, "cannot register %s\n", argv[i]);
      return 1;
    }
    for (const char* text : texts)
    {
      IRECT r(0, 0, 1000, 200);
      const float w = g.MeasureTextBounds(
          IText(100.f, kRed, id.c_str(), kAlignNear, kVAlignTop, 0.f, kWhite, kRed), text, r);
      std::printf("%s\t%s\t%.4f\t%.4f\n", std::filesystem::path(argv[i]).filename().c_str(), text,
                  w, r.H());
    }
  }
  FcFini();  // so LeakSanitizer reports only what is ours
  return 0;
}
