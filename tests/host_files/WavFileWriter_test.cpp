/*
 * Writes float WAV files through the writer's Open, Write and Close, reads one back with
 * libsndfile to compare every sample, and checks that calls which cannot succeed return false with
 * a telling message.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "WavFileWriter.h"

namespace
{

using host::files::WavFileWriter;
using host::files::WriteWavFile;

// The process id keeps test runs going on at the same time from sharing a file.
std::filesystem::path TempPath(const char* name)
{
  return std::filesystem::temp_directory_path() /
         (std::string("quillotron-") + std::to_string(::getpid()) + "-" + name);
}

TEST(WavFileWriter, BlocksArriveAsOneFloatStereoFile)
{
  const auto path = TempPath("blocks.wav");
  std::vector<float> samples;
  for (int i = 0; i < 300; ++i)
    samples.push_back(static_cast<float>(i) / 7.0f - 20.0f);  // beyond ±1

  WavFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, 48000, 2, error)) << error;
  ASSERT_TRUE(writer.Write(samples.data(), 100, error)) << error;
  // Write counts frames but the pointer steps in floats: the first 100 stereo frames took 200
  // floats, so this block starts at 200 and its 50 frames end at 300.
  ASSERT_TRUE(writer.Write(samples.data() + 200, 50, error)) << error;
  // An empty block succeeds and adds nothing, so the file still holds 150 frames.
  ASSERT_TRUE(writer.Write(samples.data(), 0, error)) << error;
  ASSERT_TRUE(writer.Close(error)) << error;

  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samplerate, 48000);
  ASSERT_EQ(info.frames, 150);
  std::vector<float> back(300);
  ASSERT_EQ(sf_readf_float(file, back.data(), 150), 150);
  sf_close(file);
  std::filesystem::remove(path);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(back[i], samples[i]) << i;  // unclipped, bit for bit
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(back[200 + i], samples[200 + i]) << i;
}

TEST(WavFileWriter, RefusesWhatItCannotWriteWithAMessage)
{
  WavFileWriter writer;
  std::string error;
  // Nothing has been opened yet, so the null samples must not matter.
  EXPECT_FALSE(writer.Write(nullptr, 1, error));
  EXPECT_EQ(error, "no WAV file is open");
  EXPECT_FALSE(writer.Open(TempPath("bad.wav"), 0, 2, error));
  EXPECT_NE(error.find("0 Hz"), std::string::npos);
  EXPECT_FALSE(writer.Open(TempPath("bad.wav"), 44100, 0, error));
  EXPECT_FALSE(writer.Open("/nonexistent/folder/out.wav", 44100, 2, error));
  EXPECT_NE(error.find("/nonexistent/folder/out.wav"), std::string::npos);
  // One valid stereo frame, which leaves the missing folder as the reason to fail.
  const float one[2] = {1, 1};
  EXPECT_FALSE(WriteWavFile("/nonexistent/folder/out.wav", one, 1, 2, 44100, error));
}

}  // namespace
