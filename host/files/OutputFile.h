#pragma once
// A file a user named as an output, written so that it takes its name only once it is whole: a
// run that fails, is interrupted or is killed leaves whatever was at the path as it was, and
// nothing beside it.
//
// Where the path names a file (or nothing yet), the data goes to a file made in the same folder
// that has no name (O_TMPFILE), so even SIGKILL leaves no trace; at the finish it is linked in
// under the path, or under a hidden name moved over the earlier file in one step. A file system
// without unnamed files gets a hidden named file instead, which a signal handler can remove
// (UnfinishedFiles). A replaced file's mode, owner and group pass to the new one.
//
// Two cases keep the earlier file itself and copy the new data into it at the finish: a file with
// several names (a hard link), so every name shows the new data, and a file the user may write in
// a folder they may not, where nothing can be made beside it. The data is then gathered in an
// unnamed file of the folder or of the temporary folder ($TMPDIR, else /tmp) until the finish.
//
// Links are followed to the file they name, which is made if it does not exist yet. A path that
// names something other than a regular file (/dev/null, a FIFO) is written directly.

#include <sys/stat.h>

#include <string>

namespace host::files
{

class OutputFile
{
public:
  // How an unfinished file is kept. kNamed is what a file system without unnamed files gets;
  // tests choose it to take that path where unnamed files work.
  enum class ETemporary
  {
    kUnnamedWherePossible,
    kNamed,
  };

  explicit OutputFile(ETemporary temporary = ETemporary::kUnnamedWherePossible);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons a file still open

  // [main-thread] Opens the file to write at offset 0; false with a message naming the path, and
  // ErrorNumber() set. Opening a FIFO waits for a reader; a signal whose handler does not restart
  // system calls ends the wait as a failure with EINTR, which is not retried.
  bool Open(const std::string& path, std::string& error);
  // [main-thread] The descriptor to write; owned by this object. -1 when not open.
  int Descriptor() const { return mDescriptor; }
  bool IsOpen() const { return mDescriptor >= 0; }
  // [main-thread] Written at the path as it goes (a FIFO, a device): nothing takes a name later.
  bool IsDirect() const { return mPlace == EPlace::kDirect; }
  // [main-thread] Makes the data durable and puts it at the path, with the ending signals held
  // (EndingSignals.h); false with a message and ErrorNumber() set, the file then abandoned.
  bool Finish(std::string& error);
  // [main-thread] Gives up the unfinished file; whatever was at the path stays. Safe to repeat.
  void Abandon();
  // [main-thread] The errno of the last failure (EINTR: a signal interrupted it).
  int ErrorNumber() const { return mErrorNumber; }

private:
  enum class EPlace
  {
    kDirect,  // written at the path
    kLink,    // unnamed, linked in at the finish
    kRename,  // named, renamed over the path at the finish
    kCopyIn,  // gathered apart, copied into the file at the path at the finish
  };

  bool OpenBeside();  // kLink or kRename, in the target's folder
  bool OpenApart();   // kCopyIn
  bool OpenNamed(const std::string& folder, int flags, mode_t mode);  // a registered hidden file
  bool KeepEarlierOwnerAndMode();
  bool Place();   // the finish's steps for each kind, errno set when false
  bool LinkIn();  // kLink
  bool LinkAs(const std::string& name);
  bool Fail(const std::string& what, std::string& error);

  ETemporary mTemporaryKind;
  EPlace mPlace = EPlace::kDirect;
  int mDescriptor = -1;       // the file written; owned
  int mEarlierFile = -1;      // kCopyIn: the file at the path, rewritten at the finish; owned
  bool mReplaces = false;     // a regular file was at the path when opened
  struct stat mEarlier = {};  // that file's mode, owner and group
  std::string mPath;          // as the user gave it, for messages
  std::string mTarget;        // the path with its links followed
  std::string mTemporary;     // a named temporary beside the target while it exists, else empty
  int mErrorNumber = 0;
};

}  // namespace host::files
