#include <gtest/gtest.h>

#include <sndfile.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "CallerDescriptors.h"
#include "WavFileWriter.h"
#include "host/files/ScratchFolder.h"

namespace
{

using host::files::WavFileWriter;
using host::files::testing::ScratchFolder;
using host::files::testing::TempPath;

// A whole file of interleaved samples in one go.
bool WriteWavFile(const std::string& path, const float* interleaved, long frames, int channels,
                  int sampleRate, std::string& error)
{
  WavFileWriter writer;
  return writer.Open(path, sampleRate, channels, error, frames) &&
         writer.Write(interleaved, frames, error) && writer.Close(error);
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

class WavFileWriterFolder : public ScratchFolder
{
};

// Until it is closed the path names the earlier file, whole; closed, the new file takes it.
TEST_F(WavFileWriterFolder, AnEarlierFileStaysUntilTheNewOneIsWhole)
{
  const std::vector<float> samples(20000 * 2, 0.25f);  // more than is gathered before a write
  WavFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(mPath, 48000, 2, error)) << error;
  ASSERT_TRUE(writer.Write(samples.data(), 20000, error)) << error;
  EXPECT_TRUE(Contents() == kEarlier) << "the earlier file changed";
  EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});
  ASSERT_TRUE(writer.Close(error)) << error;
  EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});

  SF_INFO info{};
  SNDFILE* file = sf_open(mPath.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.frames, 20000);
  sf_close(file);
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
        const bool written = writer.Write(samples.data(), 20000, error);
        std::string closeError;
        const bool closed = writer.Close(closeError);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signalBefore);
        EXPECT_FALSE(written);
        EXPECT_FALSE(closed) << "a close after a failed write reported success";
        EXPECT_EQ(closeError, error);
        EXPECT_NE(error.find(mPath.string()), std::string::npos) << error;
        EXPECT_NE(error.find("File too large"), std::string::npos) << error;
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

std::string Bytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint64_t Little(const std::string& bytes, size_t at, size_t size)
{
  uint64_t value = 0;
  for (size_t i = size; i-- > 0;)
    value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}

struct Chunk
{
  std::string id;
  size_t at;      // of its payload
  uint64_t size;  // as its header says
};

// A RIFF or RF64 file's chunks in file order, up to the data chunk.
std::vector<Chunk> Chunks(const std::string& bytes)
{
  std::vector<Chunk> chunks;
  for (size_t pos = 12; pos + 8 <= bytes.size();)
  {
    chunks.push_back({bytes.substr(pos, 4), pos + 8, Little(bytes, pos + 4, 4)});
    if (chunks.back().id == "data")
      break;
    pos += 8 + chunks.back().size + (chunks.back().size & 1);
  }
  return chunks;
}

std::vector<std::string> ChunkIds(const std::string& bytes)
{
  std::vector<std::string> ids;
  for (const Chunk& chunk : Chunks(bytes))
    ids.push_back(chunk.id);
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
    content = Bytes(path);
    const std::vector<std::string> ids = ChunkIds(content);
    EXPECT_EQ(content.substr(0, 4), "RIFF");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "PEAK"), 0);
    EXPECT_EQ(ids.back(), "data");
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

  const std::string bytes = Bytes(path);
  const std::vector<std::string> ids = ChunkIds(bytes);
  EXPECT_EQ(bytes.substr(0, 4), "RF64");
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
// Announced or not, a file past 4 GiB is RF64 and holds everything.
TEST(WavFileWriter, PastFourGibibytesEveryFileIsRf64AndHoldsEverything)
{
  if (!std::getenv("QUILLOTRON_LARGE_TESTS"))
    GTEST_SKIP() << "writes 8 GiB; set QUILLOTRON_LARGE_TESTS=1 to run it";
  const long blockFrames = 1 << 20;  // 8 MiB of stereo floats
  std::vector<float> block(static_cast<size_t>(blockFrames) * 2, 0.0f);
  for (const bool announced : {true, false})
  {
    SCOPED_TRACE(announced ? "announced" : "of unknown length");
    const auto path = TempPath("large.wav");
    WavFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, 48000, 2, error, announced ? kBeyondRiffFrames : 0)) << error;
    for (long done = 0; done < kBeyondRiffFrames; done += blockFrames)
    {
      block[0] = static_cast<float>(done / blockFrames);  // each block's first sample marks it
      ASSERT_TRUE(
          writer.Write(block.data(), std::min(blockFrames, kBeyondRiffFrames - done), error))
          << error;
    }
    ASSERT_TRUE(writer.Close(error)) << error;

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.frames, kBeyondRiffFrames);
    const long lastBlock = (info.frames - 1) / blockFrames;
    float first[2] = {};
    EXPECT_EQ(sf_seek(file, lastBlock * blockFrames, SEEK_SET), lastBlock * blockFrames);
    EXPECT_EQ(sf_readf_float(file, first, 1), 1);
    EXPECT_EQ(first[0], static_cast<float>(lastBlock));  // the sizes did not wrap
    sf_close(file);
    std::filesystem::remove(path);
  }
}

// A recording of unknown length (the editor's) starts as a plain WAV that keeps room for the RF64
// sizes in a JUNK chunk of the ds64 chunk's size, and takes them only if it outgrows what a RIFF
// header counts; one announced past that is RF64 from the start. Both read back whole. The limit
// is lowered here to 100 stereo frames.
TEST(WavFileWriter, AFileBecomesRf64OnlyPastWhatARiffHeaderCounts)
{
  constexpr uint32_t kLimit = 86 + 100 * 8;  // the header counts 86 bytes besides the samples
  struct Case
  {
    const char* what;
    int64_t announced;
    long frames;
    bool rf64;
  };
  const Case cases[] = {
      {"unknown length within the limit", 0, 100, false},
      {"unknown length past the limit", 0, 101, true},
      {"announced and written within the limit", 100, 100, false},
      {"announced past the limit", 101, 101, true},
      {"announced within the limit, grown past it", 50, 101, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const auto path = TempPath("limit.wav");
    std::vector<float> samples(static_cast<size_t>(c.frames) * 2);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<float>(i) / 64.0f - 1.0f;
    WavFileWriter writer(kLimit);
    std::string error;
    ASSERT_TRUE(writer.Open(path, 48000, 2, error, c.announced)) << error;
    ASSERT_TRUE(writer.Write(samples.data(), 60, error)) << error;
    ASSERT_TRUE(writer.Write(samples.data() + 120, c.frames - 60, error)) << error;
    ASSERT_TRUE(writer.Close(error)) << error;

    const std::string bytes = Bytes(path);
    const uint64_t dataBytes = static_cast<uint64_t>(c.frames) * 8;
    const std::vector<Chunk> chunks = Chunks(bytes);
    ASSERT_EQ(ChunkIds(bytes),
              (std::vector<std::string>{c.rf64 ? "ds64" : "JUNK", "fmt ", "fact", "data"}));
    EXPECT_EQ(chunks[0].size, 28u);
    EXPECT_EQ(bytes.size(), chunks[3].at + dataBytes);
    if (c.rf64)
    {
      EXPECT_EQ(bytes.substr(0, 4), "RF64");
      EXPECT_EQ(Little(bytes, 4, 4), 0xFFFFFFFFu);
      EXPECT_EQ(Little(bytes, chunks[0].at, 8), bytes.size() - 8);  // the RIFF size
      EXPECT_EQ(Little(bytes, chunks[0].at + 8, 8), dataBytes);
      EXPECT_EQ(Little(bytes, chunks[0].at + 16, 8), static_cast<uint64_t>(c.frames));
      EXPECT_EQ(chunks[3].size, 0xFFFFFFFFu);
    }
    else
    {
      EXPECT_EQ(bytes.substr(0, 4), "RIFF");
      EXPECT_EQ(Little(bytes, 4, 4), bytes.size() - 8);
      EXPECT_EQ(bytes.substr(chunks[0].at, 28), std::string(28, '\0'));
      EXPECT_EQ(chunks[3].size, dataBytes);
    }

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, (c.rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_FLOAT);
    ASSERT_EQ(info.frames, c.frames);
    std::vector<float> back(samples.size());
    EXPECT_EQ(sf_readf_float(file, back.data(), c.frames), c.frames);
    sf_close(file);
    std::filesystem::remove(path);
    EXPECT_TRUE(back == samples);
  }
}

// The WAV in bytes holds exactly these stereo frames, as libsndfile reads it from a copy at `copy`.
void ExpectStereoSamples(const std::string& bytes, const float* samples, long frames,
                         const std::filesystem::path& copy)
{
  std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
  SF_INFO info{};
  SNDFILE* file = sf_open(copy.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.frames, frames);
  EXPECT_EQ(info.channels, 2);
  std::vector<float> back(static_cast<size_t>(frames) * 2);
  EXPECT_EQ(sf_readf_float(file, back.data(), frames), frames);
  sf_close(file);
  std::filesystem::remove(copy);
  EXPECT_EQ(std::memcmp(back.data(), samples, back.size() * sizeof(float)), 0);
}

// A FIFO is written as a stream, directly: its reader gets the whole file as it is written, with
// the sizes of the length announced.
TEST_F(WavFileWriterFolder, AFifoGetsTheWholeFileAsItIsWritten)
{
  const auto fifo = mFolder / "pipe.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = Bytes(fifo); });
  const float samples[6] = {0.5f, -0.5f, 0.25f, 0, 1, -1};
  std::string error;
  EXPECT_TRUE(WriteWavFile(fifo, samples, 3, 2, 48000, error)) << error;
  // Should the writer have failed before the reader had its end, the reader still gets one.
  if (const int end = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); end >= 0)
    ::close(end);
  reader.join();

  ExpectStereoSamples(got, samples, 3, mFolder / "copy.wav");
}

// A failed write names the path as PrintablePath prints it (a link to /dev/full takes nothing).
TEST_F(WavFileWriterFolder, AFailedWriteShowsThePathPrintably)
{
  const auto full = mFolder / "full\x1B[31m.wav";
  std::filesystem::create_symlink("/dev/full", full);
  const float one[2] = {1, 1};
  std::string error;
  EXPECT_FALSE(WriteWavFile(full, one, 1, 2, 44100, error));
  EXPECT_EQ(error, "cannot write " + (mFolder / "full\\x1B[31m.wav").string() + ": " +
                       std::strerror(ENOSPC));
}

// A descriptor named as the output (/dev/fd/N) is written where it stands. Where the header
// cannot be rewritten at the file's start (the descriptor appends, and a write at offset 0 would
// append too) the file is a stream whose header announces the length, as for a FIFO; one that
// stands past the start of its file gets its header rewritten where the WAV starts. Either way the
// bytes before it stay as they were, and the WAV after them is whole.
TEST_F(WavFileWriterFolder, ADescriptorIsWrittenFromWhereItStands)
{
  struct Case
  {
    const char* what;
    int flags;
    int64_t announced;  // frames, or 0
  };
  const Case cases[] = {
      {"appending, its length announced", O_WRONLY | O_APPEND, 3},
      {"past its start, its length not known", O_WRONLY, 0},
  };
  const float samples[6] = {0.5f, -0.5f, 0.25f, 0, 1, -1};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::ofstream(mPath, std::ios::trunc) << kEarlier;
    const int fd = ::open(mPath.c_str(), c.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 0, SEEK_END), static_cast<off_t>(std::strlen(kEarlier)));
    ASSERT_TRUE(host::files::TakeCallerDescriptors());  // as the caller's, given at the start
    WavFileWriter writer;
    std::string error;
    const std::string path = "/dev/fd/" + std::to_string(fd);
    EXPECT_TRUE(writer.Open(path, 48000, 2, error, c.announced) &&
                writer.Write(samples, 3, error) && writer.Close(error))
        << error;
    ::close(fd);
    const std::string bytes = Bytes(mPath);
    ASSERT_EQ(bytes.rfind(kEarlier, 0), 0u) << "the bytes before the WAV changed";
    const std::string wav = bytes.substr(std::strlen(kEarlier));
    ASSERT_GE(wav.size(), 8u);
    EXPECT_EQ(Little(wav, 4, 4), wav.size() - 8) << "the RIFF size is not the WAV's";
    ExpectStereoSamples(wav, samples, 3, mFolder / "copy.wav");
  }
}

// A FIFO keeps the writer waiting: to open it until it has a reader, to write to it until the
// reader reads. An interrupt (a signal whose handler does not ask for system calls to restart, as
// the host's) ends either wait at once as an error the caller can tell by its errno; the writer
// does not wait again, where a retry would wait for ever on a reader that never comes or reads.
TEST_F(WavFileWriterFolder, AnInterruptEndsAWaitForAFifosReader)
{
  static std::string sFifo;
  static volatile sig_atomic_t sSignals = 0;
  static volatile sig_atomic_t sReader = -1;
  sFifo = (mFolder / "pipe.wav").string();
  ASSERT_EQ(::mkfifo(sFifo.c_str(), 0600), 0);
  struct sigaction action = {}, before = {};
  // From the third signal on, a writer that waits again is let go (the reader comes, or reads),
  // so the test ends either way.
  action.sa_handler = [](int)
  {
    static char sink[1 << 16];
    sSignals = sSignals + 1;
    if (sSignals >= 3 && sReader < 0)
      sReader = ::open(sFifo.c_str(), O_RDONLY | O_NONBLOCK);
    else if (sSignals >= 3)
      (void)!::read(sReader, sink, sizeof sink);
  };
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &action, &before), 0);
  const std::vector<float> samples(size_t{1} << 18, 0.5f);  // 1 MiB: more than a pipe holds
  for (const bool reader : {false, true})
  {
    SCOPED_TRACE(reader ? "a reader that does not read" : "no reader");
    sSignals = 0;
    sReader = reader ? ::open(sFifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    itimerval every = {{0, 20000}, {0, 20000}}, stop = {};
    ::setitimer(ITIMER_REAL, &every, nullptr);
    WavFileWriter writer;
    std::string error;
    const bool written =
        writer.Open(sFifo, 48000, 2, error) &&
        writer.Write(samples.data(), static_cast<long>(samples.size() / 2), error) &&
        writer.Close(error);
    const int errorNumber = writer.ErrorNumber();
    ::setitimer(ITIMER_REAL, &stop, nullptr);
    writer.Abandon();
    if (sReader >= 0)
      ::close(sReader);
    EXPECT_FALSE(written) << "the writer waited again after the interrupt";
    EXPECT_EQ(errorNumber, EINTR);
    EXPECT_NE(error.find(sFifo), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EINTR)), std::string::npos) << error;
  }
  ::sigaction(SIGALRM, &before, nullptr);
}

}  // namespace
