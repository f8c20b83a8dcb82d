#pragma once
// 32-bit float WAV files, written block by block (WavHeader.h has their layout). A file announced
// to hold more data than the 4 GiB a RIFF header can count is RF64 (the same layout with 64-bit
// sizes) from the start; any other starts as a plain WAV with room for the RF64 sizes, and becomes
// RF64 at the end only if it has outgrown the RIFF header. So a recording of unknown length has no
// limit, and below it stays a WAV that any reader takes.
//
// Where the file goes and when it takes its name is OutputFile's: a run that fails or is
// interrupted leaves the earlier file at the path as it was and nothing beside it. Where the
// output cannot be rewritten (a FIFO, a pipe, a descriptor opened to append) the file is a stream
// whose header gives the length announced, or none.

#include <cstdint>
#include <string>
#include <vector>

#include "OutputFile.h"

namespace host::files
{

class WavFileWriter
{
public:
  // riffSizeLimit: the largest size a RIFF header may count, past which the file is RF64; tests
  // lower it to cross it without writing 4 GiB.
  explicit WavFileWriter(uint32_t riffSizeLimit = UINT32_MAX);
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;
  ~WavFileWriter();  // abandons a file still open: it never reaches its path

  // [main-thread] Starts the file for about expectedFrames frames (0 when not known); false with
  // a message for a bad rate or channel count or a path that cannot be written (ErrorNumber()
  // says why: EINTR when a signal ended the wait for a FIFO's reader).
  bool Open(const std::string& path, int sampleRate, int channels, std::string& error,
            int64_t expectedFrames = 0);
  // [main-thread] Appends frames of interleaved samples (gathered, then written in large pieces).
  bool Write(const float* interleaved, long frames, std::string& error);
  // [main-thread] Writes what is gathered, finishes the header and puts the file at its path;
  // false when the data could not be written out (the file is then abandoned), also when an
  // earlier Write failed and abandoned it.
  bool Close(std::string& error);
  // [main-thread] Removes the unfinished file; whatever was at the path stays. Safe to repeat.
  void Abandon();
  bool IsOpen() const { return mOutput.IsOpen(); }
  // [main-thread] Where the file goes.
  const OutputFile& Output() const { return mOutput; }
  // [main-thread] The errno of the last failure, or 0 for one that no system call gave.
  int ErrorNumber() const { return mErrorNumber; }

private:
  bool Flush(std::string& error);  // writes the gathered frames out
  bool WriteFrames(const float* interleaved, long frames, std::string& error);
  // The header for what is written, where it can be rewritten.
  bool WriteHeader(std::string& error);
  bool Fail(std::string& error);  // "cannot write PATH: reason", for any step

  const uint32_t mRiffSizeLimit;
  OutputFile mOutput;
  std::vector<float> mPending;  // interleaved frames not yet written
  int mSampleRate = 0;
  int mChannels = 0;
  bool mRf64 = false;   // RF64 from the start (announced past the limit)
  int64_t mFrames = 0;  // written or gathered
  std::string mPath;
  int mErrorNumber = 0;
  std::string mFailure;  // the message of the failure that abandoned the file, until Open
};

}  // namespace host::files
