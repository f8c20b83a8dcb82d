#pragma once
// Helpers for the engine's tests: a ready engine, rendering into vectors, pitch measurement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "SynthEngine.h"
#include "SynthTables.h"

struct StereoBuffer
{
  std::vector<double> left, right;
};

// An engine with a fixed noise table (srand before creation) and the given sample rate.
inline std::unique_ptr<SynthEngine> MakeEngine(double sampleRate = 48000., unsigned seed = 1)
{
  std::srand(seed);
  auto e = SynthEngine::Create();
  if (e && sampleRate > 0.)
    SynthEngine::ApplySampleRate(e.get(), sampleRate);
  return e;
}

// Renders `frames` frames in blocks of `block`, appending to `out`.
inline void RenderInto(SynthEngine* e, StereoBuffer& out, int frames, int block = 512)
{
  const size_t start = out.left.size();
  out.left.resize(start + frames);
  out.right.resize(start + frames);
  for (int done = 0; done < frames; done += block)
  {
    const int n = std::min(block, frames - done);
    SynthEngine::Render(e, out.left.data() + start + done, out.right.data() + start + done, n);
  }
}

inline StereoBuffer Render(SynthEngine* e, int frames, int block = 512)
{
  StereoBuffer out;
  RenderInto(e, out, frames, block);
  return out;
}

inline void NoteOn(SynthEngine* e, int key, int velocity = 100, int offset = 0)
{
  SynthEngine::QueueMidi(e, offset, 0x90, static_cast<uint8_t>(key),
                         static_cast<uint8_t>(velocity));
}

inline void NoteOff(SynthEngine* e, int key, int offset = 0)
{
  SynthEngine::QueueMidi(e, offset, 0x80, static_cast<uint8_t>(key), 0);
}

// Fundamental frequency from the rising zero crossings (interpolated) of the signal, its mean
// removed first, over [from, to).
inline double MeasureFrequency(const std::vector<double>& x, double sampleRate, size_t from,
                               size_t to)
{
  double mean = 0.;
  for (size_t i = from; i < to; ++i)
    mean += x[i];
  mean /= static_cast<double>(to - from);
  double first = -1., last = -1.;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i)
  {
    const double a = x[i - 1] - mean, b = x[i] - mean;
    if (a < 0. && b >= 0.)
    {
      const double t = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0.)
        first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.;
}

inline double Peak(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX)
{
  double peak = 0.;
  for (size_t i = from; i < std::min(to, x.size()); ++i)
    peak = std::max(peak, std::abs(x[i]));
  return peak;
}

// The render paths this processor runs, the plain one first.
inline std::vector<ERenderPath> SupportedRenderPaths()
{
  std::vector<ERenderPath> paths;
  for (ERenderPath path : {ERenderPath::kScalar, ERenderPath::kAvx2, ERenderPath::kAvx512})
  {
    if (RenderPathSupported(path))
      paths.push_back(path);
  }
  return paths;
}

inline const char* RenderPathName(ERenderPath path)
{
  switch (path)
  {
    case ERenderPath::kScalar:
      return "plain";
    case ERenderPath::kAvx2:
      return "AVX2";
    case ERenderPath::kAvx512:
      return "AVX-512";
  }
  return "?";
}
