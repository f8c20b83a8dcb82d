#include <gtest/gtest.h>

#include <sndfile.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WavFileWriter.h"

namespace
{

using host::files::WavFileWriter;
using host::files::WriteWavFile;

std::filesystem::path TempPath(const char* name)
{
  return std::filesystem::temp_directory_path() /
         (std::string("quillotron-") + std::to_string(::getpid()) + "-" + name);
}

// Blocks of any size, smaller and larger than what the writer gathers before a write, arrive in
// order as one file, bit for bit.
TEST(WavFileWriter, BlocksArriveAsOneFloatStereoFile)
{
  const auto path = TempPath("blocks.wav");
  const long blocks[] = {100, 50, 0, 16000, 1, 40000, 333, 16384};
  long total = 0;
  for (long frames : blocks)
    total += frames;
  std::vector<float> samples(static_cast<size_t>(total) * 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(i % 1000) / 7.0f - 20.0f;  // beyond ±1

  WavFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, 48000, 2, error)) << error;
  long written = 0;
  for (long frames : blocks)
  {
    ASSERT_TRUE(writer.Write(samples.data() + written * 2, frames, error)) << error;
    written += frames;
  }
  ASSERT_TRUE(writer.Close(error)) << error;

  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samplerate, 48000);
  ASSERT_EQ(info.frames, total);
  std::vector<float> back(samples.size());
  ASSERT_EQ(sf_readf_float(file, back.data(), total), total);
  sf_close(file);
  std::filesystem::remove(path);
  EXPECT_TRUE(back == samples);  // unclipped, bit for bit, in order
}

// Data that cannot reach the disk is an error by the time the file is closed at the latest.
TEST(WavFileWriter, AFullDiskIsAnError)
{
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  const float samples[4] = {0.5f, -0.5f, 0.25f, 0};
  WavFileWriter writer;
  std::string error;
  if (!writer.Open("/dev/full", 48000, 2, error))
    SUCCEED() << "refused at once: " << error;
  else
    EXPECT_FALSE(writer.Write(samples, 2, error) && writer.Close(error));
  EXPECT_FALSE(error.empty());
}

TEST(WavFileWriter, RefusesWhatItCannotWriteWithAMessage)
{
  WavFileWriter writer;
  std::string error;
  EXPECT_FALSE(writer.Write(nullptr, 1, error));
  EXPECT_EQ(error, "no WAV file is open");
  EXPECT_FALSE(writer.Open(TempPath("bad.wav"), 0, 2, error));
  EXPECT_NE(error.find("0 Hz"), std::string::npos);
  EXPECT_FALSE(writer.Open(TempPath("bad.wav"), 44100, 0, error));
  EXPECT_FALSE(writer.Open("/nonexistent/folder/out.wav", 44100, 2, error));
  EXPECT_NE(error.find("/nonexistent/folder/out.wav"), std::string::npos);
  const float one[2] = {1, 1};
  EXPECT_FALSE(WriteWavFile("/nonexistent/folder/out.wav", one, 1, 2, 44100, error));
}

// A scratch folder of its own, so a test sees every file the writer leaves in it.
class WavFileWriterFolder : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mFolder = TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directory(mFolder);
    mPath = mFolder / "out.wav";
    std::ofstream(mPath) << kEarlier;
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }

  std::vector<std::string> Files() const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Contents() const
  {
    std::ifstream in(mPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static constexpr const char* kEarlier = "an earlier file the user keeps";
  std::filesystem::path mFolder, mPath;
};

// Until it is closed the new file is beside the path, under another name; closed, it takes the
// path with the mode a new file gets.
TEST_F(WavFileWriterFolder, AnEarlierFileStaysUntilTheNewOneIsWhole)
{
  const std::vector<float> samples(20000 * 2, 0.25f);  // more than is gathered before a write
  WavFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(mPath, 48000, 2, error)) << error;
  ASSERT_TRUE(writer.Write(samples.data(), 20000, error)) << error;
  EXPECT_TRUE(Contents() == kEarlier) << "the earlier file changed";
  EXPECT_EQ(Files().size(), 2u);
  ASSERT_TRUE(writer.Close(error)) << error;
  EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});

  SF_INFO info{};
  SNDFILE* file = sf_open(mPath.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.frames, 20000);
  sf_close(file);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat status = {};
  ASSERT_EQ(::stat(mPath.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

// A file given up (explicitly, by the writer's end, or because the disk took no more) leaves no
// trace: what was at the path stays, byte for byte.
TEST_F(WavFileWriterFolder, AnUnfinishedFileLeavesTheEarlierOneAndNoTrace)
{
  const std::vector<float> samples(20000 * 2, 0.5f);
  enum class EEnd
  {
    kAbandon,
    kDestroy,
    kDiskFull,
  };
  for (const EEnd end : {EEnd::kAbandon, EEnd::kDestroy, EEnd::kDiskFull})
  {
    SCOPED_TRACE(static_cast<int>(end));
    std::string error;
    {
      WavFileWriter writer;
      ASSERT_TRUE(writer.Open(mPath, 48000, 2, error)) << error;
      if (end == EEnd::kDiskFull)
      {
        // Files may grow to 64 KiB here: the writes past it fail (SIGXFSZ ignored: EFBIG).
        rlimit before = {};
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        small.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &small);
        auto* const signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        const bool written = writer.Write(samples.data(), 20000, error) && writer.Close(error);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signalBefore);
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(mPath.string()), std::string::npos) << error;
      }
      else
      {
        ASSERT_TRUE(writer.Write(samples.data(), 20000, error)) << error;
        if (end == EEnd::kAbandon)
          writer.Abandon();
      }
    }
    EXPECT_TRUE(Contents() == kEarlier) << "the earlier file changed";
    EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});
  }
}

// Through a link, the file it names is replaced and the link stays a link.
TEST_F(WavFileWriterFolder, ALinkKeepsNamingTheFile)
{
  const auto link = mFolder / "link.wav";
  std::filesystem::create_symlink("out.wav", link);
  const float samples[4] = {0.5f, -0.5f, 0.25f, 0};
  std::string error;
  ASSERT_TRUE(WriteWavFile(link, samples, 2, 2, 44100, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Contents().substr(0, 4), "RIFF");
  EXPECT_EQ(Files(), (std::vector<std::string>{"link.wav", "out.wav"}));
}

// The ids of a RIFF or RF64 file's chunks, in file order (sizes from the ds64 chunk not needed:
// every chunk read here is small).
std::vector<std::string> ChunkIds(const std::filesystem::path& path, std::string& magic)
{
  std::vector<char> bytes(4096);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  const size_t n = f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
  if (f)
    std::fclose(f);
  magic.assign(bytes.data(), std::min<size_t>(n, 4));
  std::vector<std::string> ids;
  for (size_t pos = 12; pos + 8 <= n;)
  {
    const std::string id(bytes.data() + pos, 4);
    ids.push_back(id);
    if (id == "data")
      break;
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + pos + 4, 4);
    pos += 8 + size + (size & 1);
  }
  return ids;
}

TEST(WavFileWriter, SameSamplesGiveTheSameBytesWithoutAPeakChunk)
{
  const float samples[8] = {0.5f, -0.25f, 1.5f, 0, 0, 0.125f, -2, 0};
  std::string contents[2];
  for (std::string& content : contents)
  {
    const auto path = TempPath("same.wav");
    std::string error;
    ASSERT_TRUE(WriteWavFile(path, samples, 4, 2, 44100, error)) << error;
    std::string magic;
    const std::vector<std::string> ids = ChunkIds(path, magic);
    EXPECT_EQ(magic, "RIFF");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "PEAK"), 0);
    EXPECT_EQ(ids.back(), "data");
    std::ifstream in(path, std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
  }
  EXPECT_EQ(contents[0], contents[1]);
}

// Frames of stereo floats past the 4 GiB a RIFF header can count.
constexpr long kBeyondRiffFrames = (long{1} << 29) + 1000;

// A file announced to outgrow a RIFF header is RF64, whose sizes libsndfile reads back whole; it
// has no PEAK chunk either, so its bytes do not depend on the time of day.
TEST(WavFileWriter, AFileAnnouncedPastFourGibibytesIsRf64)
{
  const auto path = TempPath("rf64.wav");
  const float samples[6] = {0.5f, -0.5f, 0.25f, 0, 1, -1};
  WavFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, 48000, 2, error, kBeyondRiffFrames)) << error;
  ASSERT_TRUE(writer.Write(samples, 3, error)) << error;
  ASSERT_TRUE(writer.Close(error)) << error;

  std::string magic;
  const std::vector<std::string> ids = ChunkIds(path, magic);
  EXPECT_EQ(magic, "RF64");
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "PEAK"), 0);

  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
  EXPECT_EQ(info.frames, 3);
  float back[6] = {};
  EXPECT_EQ(sf_readf_float(file, back, 3), 3);
  sf_close(file);
  std::filesystem::remove(path);
  EXPECT_EQ(std::memcmp(back, samples, sizeof back), 0);
}

// The real sizes: 4 GiB written twice, so it runs only when QUILLOTRON_LARGE_TESTS is set.
TEST(WavFileWriter, PastFourGibibytesRf64HoldsEverythingAndAPlainWavRefuses)
{
  if (!std::getenv("QUILLOTRON_LARGE_TESTS"))
    GTEST_SKIP() << "writes 8 GiB; set QUILLOTRON_LARGE_TESTS=1 to run it";
  const long blockFrames = 1 << 20;  // 8 MiB of stereo floats
  std::vector<float> block(static_cast<size_t>(blockFrames) * 2, 0.0f);
  for (const bool announced : {true, false})
  {
    const auto path = TempPath("large.wav");
    WavFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, 48000, 2, error, announced ? kBeyondRiffFrames : 0)) << error;
    bool written = true;
    for (long done = 0; written && done < kBeyondRiffFrames; done += blockFrames)
    {
      block[0] = static_cast<float>(done / blockFrames);  // each block's first sample marks it
      written = writer.Write(block.data(), std::min(blockFrames, kBeyondRiffFrames - done), error);
    }
    ASSERT_TRUE(writer.Close(error)) << error;
    EXPECT_EQ(written, announced) << error;
    if (!announced)
    {
      EXPECT_NE(error.find("4 GiB"), std::string::npos) << error;
    }

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const long lastBlock = (info.frames - 1) / blockFrames;
    float first[2] = {};
    EXPECT_EQ(sf_seek(file, lastBlock * blockFrames, SEEK_SET), lastBlock * blockFrames);
    EXPECT_EQ(sf_readf_float(file, first, 1), 1);
    EXPECT_EQ(first[0], static_cast<float>(lastBlock));  // the sizes did not wrap
    if (announced)
    {
      EXPECT_EQ(info.frames, kBeyondRiffFrames);
    }
    sf_close(file);
    std::filesystem::remove(path);
  }
}

}  // namespace
