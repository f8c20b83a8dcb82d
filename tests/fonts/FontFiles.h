/*
 * Joins font names to fixed folders and moves whole files between disk and Bytes, with no error
 * report for a path that fails to open.
 */
#pragma once
// Font files the tests read: the editor's fonts in resources/fonts and installed DejaVu faces.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SfntBuilder.h"

namespace fonttest
{

inline std::filesystem::path ResourceFont(const std::string& name)
{
  return std::filesystem::path(QUILLOTRON_FONTS_DIR) / name;
}

inline std::filesystem::path DejaVuFont(const std::string& name)
{
  return std::filesystem::path("/usr/share/fonts/truetype/dejavu") / name;
}

inline Bytes ReadBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  // A stream that failed to open yields no characters, so a missing file comes back as an empty
  // vector.
  return Bytes{std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace fonttest
