#pragma once
// A file a user named as an output, written so that it takes its name only once it is whole: a
// run that fails, is interrupted or is killed leaves whatever was at the path as it was, and
// nothing beside it (but for the two kinds of output below that cannot be: a file rewritten in
// place, killed during its last copy, and an output written as it goes). Every file the host
// writes goes through it.
//
// Where the path names a file (or nothing yet), the data goes to a file made in the same folder
// that has no name (O_TMPFILE), so even SIGKILL leaves no trace; at the finish it is linked in
// under the path, or under a hidden name moved over the earlier file in one step. A file system
// without unnamed files gets a hidden named file instead, which a signal handler can remove
// (UnfinishedFiles). A replaced file's mode, owner and group, and its extended attributes (its ACL
// among them), pass to the new one where this process may give them.
//
// Some files keep the earlier file itself and have the new data copied into it at the finish,
// because replacing them would lose something or be refused: a file with several names (a hard
// link), so every name shows the new data; a file the user may write in a folder they may not,
// where nothing can be made beside it; a file a rename cannot replace, told at the open (another
// user's file in a sticky folder, a mount point, a file in an append-only or immutable folder:
// RenameRefusal.h); and a file whose extended attributes this process may not give a new file.
// The data is gathered in an unnamed file of the folder or of the temporary folder ($TMPDIR, else
// /tmp) until the finish. The copy is the one step that is not atomic: an interrupt is held off
// during it, but SIGKILL or a crash in it leaves the file part new, part old.
//
// Links are followed to the file they name, which is made if it does not exist yet. A path that
// names one of this process's descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N; see
// OwnDescriptor.h) is written through a duplicate of it, keeping its opener's meaning: from where
// it stands, or at the end of a file opened to append; only a descriptor the caller gave
// (CallerDescriptors.h) is taken, any other refused as not open. A path that names something
// other than a regular file (/dev/null, a FIFO) is written directly. Both are written as they go
// and take no name later; where such an output cannot seek, or appends, what was written cannot
// be rewritten (CanRewrite).

#include <sys/stat.h>

#include <cstddef>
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

  // [main-thread] Opens the file to write; false with a message naming the path, and
  // ErrorNumber() set. Opening a FIFO waits for a reader; a signal whose handler does not restart
  // system calls ends the wait as a failure with EINTR, which is not retried.
  bool Open(const std::string& path, std::string& error);
  // [main-thread] Writes the bytes after those written so far; false with errno and ErrorNumber()
  // set. Where the output is a stream, in pieces a FIFO takes whole (FileWrites.h).
  bool Write(const void* data, size_t size);
  // [main-thread] Writes the bytes at offset `at` of the output (0: the first byte this object
  // wrote); false with errno and ErrorNumber() set, ESPIPE where CanRewrite() is false.
  bool Rewrite(const void* data, size_t size, off_t at);
  // [main-thread] Whether Rewrite can reach what was written: false for a FIFO, a pipe, a terminal
  // and a descriptor opened to append.
  bool CanRewrite() const { return mRewritable; }
  // [main-thread] The descriptor written; owned by this object. -1 when not open.
  int Descriptor() const { return mDescriptor; }
  bool IsOpen() const { return mDescriptor >= 0; }
  // [main-thread] Written at the path as it goes (a FIFO, a device, a descriptor): nothing takes a
  // name later.
  bool IsDirect() const { return mPlace == EPlace::kDirect; }
  // [main-thread] Whether what descriptor fd writes lands in the file this output writes as it is
  // (written as it goes, or rewritten in place at the finish), so that the two would mix; never
  // for a character device (/dev/null, a terminal), which keeps no file, nor for a file a new one
  // replaces.
  bool SharesFileWith(int fd) const;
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

  bool OpenDescriptor(int fd);  // kDirect, a duplicate of this process's descriptor fd
  bool StreamFromHere();        // a kDirect output's start and whether it can be rewritten
  bool OpenBeside();            // kLink or kRename, in the target's folder
  bool OpenApart();             // kCopyIn
  bool OpenNamed(const std::string& folder, int flags, mode_t mode);  // a registered hidden file
  bool KeepEarlierOwnerAndMode();
  bool Place();   // the finish's steps for each kind, errno set when false
  bool LinkIn();  // kLink
  bool LinkAs(const std::string& name);
  void DropTemporary();           // closes and removes the new file, keeping the earlier one open
  bool Fail(std::string& error);  // "cannot write PATH: reason", for any step

  ETemporary mTemporaryKind;
  EPlace mPlace = EPlace::kDirect;
  int mDescriptor = -1;            // the file written; owned
  int mEarlierFile = -1;           // kCopyIn: the file at the path, rewritten at the finish; owned
  bool mReplaces = false;          // a regular file was at the path when opened
  bool mFolderKeepsNames = false;  // the target's folder lets no name go (append-only)
  off_t mStart = 0;                // where this object's first byte went in the file
  bool mRewritable = true;         // pwrite reaches what was written
  struct stat mEarlier = {};       // that file's mode, owner and group
  std::string mPath;               // as the user gave it, for messages
  std::string mTarget;             // the path with its links followed
  std::string mTemporary;  // a named temporary beside the target while it exists, else empty
  int mErrorNumber = 0;
};

}  // namespace host::files
