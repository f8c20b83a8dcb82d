#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CallerDescriptors.h"
#include "FileWrites.h"
#include "OutputFile.h"
#include "RegularFile.h"
#include "UnfinishedFiles.h"
#include "host/files/ScratchFolder.h"

// ---- The writer's system calls, watched ----
// This program's own umask and rename take the C library's place for the code under test: umask
// is counted (setting it to read it races with every other thread), and a finish's rename runs
// sAtRename first, at the moment the path is about to change.
namespace
{
int sUmaskCalls = 0;
void (*sAtRename)() = nullptr;
}  // namespace

extern "C" mode_t umask(mode_t mask) noexcept
{
  ++sUmaskCalls;
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

extern "C" int rename(const char* from, const char* to) noexcept
{
  if (sAtRename)
    sAtRename();
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace
{

using host::files::OutputFile;
using ETemporary = OutputFile::ETemporary;
using host::files::testing::ScratchFolder;

constexpr const char* kNew = "the new audio";
constexpr std::pair<ETemporary, const char*> kTemporaries[] = {
    {ETemporary::kUnnamedWherePossible, "unnamed"},
    {ETemporary::kNamed, "named, as where unnamed files are refused"},
};

bool WriteOutput(const std::filesystem::path& path, std::string& error,
                 ETemporary temporary = ETemporary::kUnnamedWherePossible)
{
  OutputFile file(temporary);
  return file.Open(path, error) &&
         host::files::WriteAll(file.Descriptor(), kNew, std::strlen(kNew)) && file.Finish(error);
}

struct stat StatusOf(const std::filesystem::path& path)
{
  struct stat status = {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

// Runs body in a child process, as an ordinary user when this one is root, and returns its exit
// status (77: no ordinary user to become).
int RunInChildAsUser(const std::function<bool()>& body)
{
  const pid_t child = ::fork();
  if (child == 0)
  {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(77);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class OutputFileFolder : public ScratchFolder
{
protected:
  void Reset()
  {
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directory(mFolder);
    std::ofstream(mPath) << kEarlier;
  }
};

// Until the finish the path names the earlier file, whole, and nothing else is in the folder:
// the new file has no name (only where unnamed files are refused is it a hidden file beside).
TEST_F(OutputFileFolder, TheEarlierFileStaysWholeAndAloneUntilTheFinish)
{
  for (const auto& [temporary, name] : kTemporaries)
  {
    SCOPED_TRACE(name);
    Reset();
    OutputFile file(temporary);
    std::string error;
    ASSERT_TRUE(file.Open(mPath, error)) << error;
    ASSERT_TRUE(host::files::WriteAll(file.Descriptor(), kNew, std::strlen(kNew)));
    EXPECT_EQ(Contents(), kEarlier);
    const std::vector<std::string> files = Files();
    if (temporary == ETemporary::kUnnamedWherePossible)
    {
      EXPECT_EQ(files, std::vector<std::string>{"out.wav"});
    }
    else
    {
      ASSERT_EQ(files.size(), 2u);
      EXPECT_EQ(files[0].rfind(".out.wav.", 0), 0u) << files[0];
    }
    ASSERT_TRUE(file.Finish(error)) << error;
    EXPECT_EQ(Contents(), kNew);
    EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});
  }
}

// SIGKILL cannot be caught: killed at any moment before the finish, a writer leaves nothing.
TEST_F(OutputFileFolder, AKilledWriterLeavesNothingBehind)
{
  for (const bool earlier : {true, false})
  {
    SCOPED_TRACE(earlier ? "over an earlier file" : "a new file");
    Reset();
    if (!earlier)
      std::filesystem::remove(mPath);
    const std::vector<std::string> before = Files();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0)
    {
      OutputFile file;
      std::string error;
      const std::string block(1 << 20, 'x');
      if (file.Open(mPath, error) &&
          host::files::WriteAll(file.Descriptor(), block.data(), block.size()))
        (void)!::write(ready[1], "w", 1);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    pollfd wait = {ready[0], POLLIN, 0};
    char written = 0;
    const bool started = ::poll(&wait, 1, 60000) == 1 && ::read(ready[0], &written, 1) == 1;
    ::close(ready[0]);
    EXPECT_TRUE(started) << "the child did not write";
    EXPECT_EQ(Files(), before) << "while the child writes";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(Files(), before);
    if (earlier)
    {
      EXPECT_EQ(Contents(), kEarlier);
    }
  }
}

// A signal handler that ends the process (a second Ctrl-C) removes the named temporary of a file
// system without unnamed files, so not even that leaves a hidden file.
TEST_F(OutputFileFolder, ASignalHandlerCanRemoveANamedTemporary)
{
  OutputFile file(ETemporary::kNamed);
  std::string error;
  ASSERT_TRUE(file.Open(mPath, error)) << error;
  ASSERT_EQ(Files().size(), 2u);
  host::files::RemoveUnfinishedFiles();
  EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});
  EXPECT_FALSE(file.Finish(error));
  // A step of the finish that fails is a write that failed, and says so as every write does.
  EXPECT_THAT(error, testing::StartsWith("cannot write " + mPath.string() + ": "));
  EXPECT_EQ(Contents(), kEarlier);
  EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});
}

// The finish's last step, the rename over the earlier file, runs with the ending signals held, and
// the hidden name it moves is one a signal handler on another thread removes: whatever ends the
// process there leaves the earlier file and nothing beside it.
TEST_F(OutputFileFolder, TheFinishHoldsTheEndingSignalsAndItsHiddenNameCanBeRemoved)
{
  static bool sHeld = false;
  sAtRename = []
  {
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    sHeld = true;
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
      sHeld = sHeld && sigismember(&mask, signal) == 1;
    host::files::RemoveUnfinishedFiles();
  };
  for (const auto& [temporary, name] : kTemporaries)
  {
    SCOPED_TRACE(name);
    Reset();
    sHeld = false;
    std::string error;
    EXPECT_FALSE(WriteOutput(mPath, error, temporary)) << "the hidden file was not removed";
    EXPECT_TRUE(sHeld);
    EXPECT_EQ(Contents(), kEarlier);
    EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});
  }
  sAtRename = nullptr;
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGINT), 0) << "the signals stay held after the finish";
}

// Through a symbolic link, the file it names is written (made when it does not exist yet), as a
// shell's > does; the links stay links.
TEST_F(OutputFileFolder, ALinkLeadsToTheFileItNames)
{
  struct Case
  {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it says ("@" = folder)
    std::string target;                                      // the file written
  };
  const Case cases[] = {
      {"a dangling link", {{"link.wav", "new.wav"}}, "new.wav"},
      {"a dangling link into another folder", {{"link.wav", "other/new.wav"}}, "other/new.wav"},
      {"an absolute dangling link", {{"link.wav", "@/other/new.wav"}}, "other/new.wav"},
      {"a link of links", {{"link.wav", "hop.wav"}, {"hop.wav", "other/old.wav"}}, "other/old.wav"},
      {"a relative link out of its folder", {{"other/link.wav", "../out.wav"}}, "out.wav"},
      {"a dangling link of links",
       {{"link.wav", "other/hop.wav"}, {"other/hop.wav", "new.wav"}},
       "other/new.wav"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Reset();
    std::filesystem::create_directory(mFolder / "other");
    std::ofstream(mFolder / "other" / "old.wav") << kEarlier;
    for (const auto& [name, says] : c.links)
      std::filesystem::create_symlink(says[0] == '@' ? mFolder.string() + says.substr(1) : says,
                                      mFolder / name);
    auto expected = Files(), expectedOther = Files(mFolder / "other");
    const std::filesystem::path target = mFolder / c.target;
    if (!std::filesystem::exists(target))
    {
      auto& names = target.parent_path() == mFolder ? expected : expectedOther;
      names.push_back(target.filename().string());
      std::sort(names.begin(), names.end());
    }
    std::string error;
    ASSERT_TRUE(WriteOutput(mFolder / c.links[0].first, error)) << error;
    EXPECT_EQ(Contents(target), kNew);
    for (const auto& [name, says] : c.links)
      EXPECT_TRUE(std::filesystem::is_symlink(mFolder / name)) << name;
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(Files(mFolder / "other"), expectedOther);
  }
}

// A file with several names (hard links) is rewritten, not replaced: every name shows the new
// data, and until the finish every name shows the earlier data.
TEST_F(OutputFileFolder, EveryNameOfAFileShowsTheNewData)
{
  for (const auto& [temporary, name] : kTemporaries)
    for (const bool finish : {true, false})
    {
      SCOPED_TRACE(std::string(name) + (finish ? ", finished" : ", abandoned"));
      Reset();
      std::filesystem::create_directory(mFolder / "other");
      std::filesystem::create_hard_link(mPath, mFolder / "also.wav");
      std::filesystem::create_hard_link(mPath, mFolder / "other" / "again.wav");
      const ino_t inode = StatusOf(mPath).st_ino;
      OutputFile file(temporary);
      std::string error;
      ASSERT_TRUE(file.Open(mPath, error)) << error;
      ASSERT_TRUE(host::files::WriteAll(file.Descriptor(), kNew, std::strlen(kNew)));
      EXPECT_EQ(Contents(mFolder / "other" / "again.wav"), kEarlier);
      if (finish)
      {
        ASSERT_TRUE(file.Finish(error)) << error;
      }
      else
      {
        file.Abandon();
      }
      const char* expected = finish ? kNew : kEarlier;
      for (const char* other : {"out.wav", "also.wav", "other/again.wav"})
        EXPECT_EQ(Contents(mFolder / other), expected) << other;
      EXPECT_EQ(StatusOf(mPath).st_ino, inode);
      EXPECT_EQ(StatusOf(mPath).st_nlink, 3u);
      EXPECT_EQ(Files(), (std::vector<std::string>{"also.wav", "other", "out.wav"}));
      EXPECT_EQ(Files(mFolder / "other"), std::vector<std::string>{"again.wav"});
    }
}

// A replaced file's mode passes to the new one, and its owner and group where this process may
// give them (as root here).
TEST_F(OutputFileFolder, AReplacedFileKeepsItsModeOwnerAndGroup)
{
  const bool root = ::geteuid() == 0;
  for (const auto& [temporary, name] : kTemporaries)
    for (const mode_t mode : {0600, 0640, 0604, 0751, 02755})
    {
      SCOPED_TRACE(std::string(name) + ", mode " + std::to_string(mode));
      Reset();
      if (root)
      {
        ASSERT_EQ(::chown(mPath.c_str(), 65534, 65534), 0);
      }
      ASSERT_EQ(::chmod(mPath.c_str(), mode), 0);
      std::string error;
      ASSERT_TRUE(WriteOutput(mPath, error, temporary)) << error;
      const struct stat status = StatusOf(mPath);
      EXPECT_EQ(status.st_mode & 07777, mode);
      if (root)
      {
        EXPECT_EQ(status.st_uid, 65534u);
        EXPECT_EQ(status.st_gid, 65534u);
      }
      EXPECT_EQ(Contents(), kNew);
    }
}

// A new file gets the mode any new file gets (0666 less the umask), found without setting the
// umask: setting it to read it would change it for every other thread at that moment.
TEST_F(OutputFileFolder, ANewFileTakesTheUmaskWithoutTheProcessSettingIt)
{
  const auto before = static_cast<mode_t>(::syscall(SYS_umask, 027));
  sUmaskCalls = 0;
  for (const auto& [temporary, name] : kTemporaries)
  {
    SCOPED_TRACE(name);
    Reset();
    std::filesystem::remove(mPath);
    std::string error;
    ASSERT_TRUE(WriteOutput(mPath, error, temporary)) << error;
    EXPECT_EQ(StatusOf(mPath).st_mode & 07777, 0640u);
    ASSERT_TRUE(WriteOutput(mPath, error, temporary)) << error;  // and replaced
    EXPECT_EQ(StatusOf(mPath).st_mode & 07777, 0640u);
  }
  EXPECT_EQ(sUmaskCalls, 0);
  ::syscall(SYS_umask, before);
}

// Whatever the output's name, its hidden temporary's name fits a folder entry (255 bytes).
TEST_F(OutputFileFolder, ALongFileNameWorks)
{
  std::string longName;
  for (int i = 0; i < 12; ++i)
    longName += "\xE2\x82\xAC";  // the euro sign, 3 bytes: a cut may fall inside one
  longName += std::string(250 - longName.size() - 4, 'a') + ".wav";
  ASSERT_EQ(longName.size(), 250u);
  for (const auto& [temporary, name] : kTemporaries)
    for (const bool earlier : {false, true})
    {
      SCOPED_TRACE(std::string(name) + (earlier ? ", replacing" : ", new"));
      Reset();
      if (earlier)
        std::ofstream(mFolder / longName) << kEarlier;
      std::string error;
      ASSERT_TRUE(WriteOutput(mFolder / longName, error, temporary)) << error;
      EXPECT_EQ(Contents(mFolder / longName), kNew);
      EXPECT_EQ(Files(), (std::vector<std::string>{"out.wav", longName}));
    }
}

// As an ordinary user (a child process, made one when this one is root). In a folder the user may
// write, the unnamed file is linked in with an ordinary user's rights. In one they may not,
// nothing can be made beside a file they may write: the new data is gathered elsewhere and copied
// into the file at the finish, and given up before, it leaves the earlier file whole. A new file
// in such a folder is refused.
TEST_F(OutputFileFolder, AnOrdinaryUsersOutput)
{
  struct Case
  {
    const char* what;
    mode_t folderMode;
    bool finish;
  };
  const Case cases[] = {
      {"a folder the user may write", 0777, true},
      {"a folder the user may not write", 0555, true},
      {"a folder the user may not write, given up", 0555, false},
  };
  for (const auto& [temporary, name] : kTemporaries)
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(name) + ", " + c.what);
      Reset();
      ASSERT_EQ(::chmod(mPath.c_str(), 0666), 0);
      ASSERT_EQ(::chmod(mFolder.c_str(), c.folderMode), 0);
      const ino_t inode = StatusOf(mPath).st_ino;
      const int status = RunInChildAsUser(
          [&, temporary = temporary]
          {
            OutputFile file(temporary);
            std::string error;
            const bool written = file.Open(mPath, error) &&
                                 host::files::WriteAll(file.Descriptor(), kNew, std::strlen(kNew));
            if (written && !c.finish)
              file.Abandon();
            const bool finished = written && (!c.finish || file.Finish(error));
            if (!finished)
              std::fprintf(stderr, "%s\n", error.c_str());
            return finished;
          });
      if (status == 77)
        GTEST_SKIP() << "no ordinary user to become";
      EXPECT_EQ(status, 0);
      EXPECT_EQ(Contents(), c.finish ? kNew : kEarlier);
      if (c.folderMode == 0555)
      {
        EXPECT_EQ(StatusOf(mPath).st_ino, inode) << "not the same file";
      }
      EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});
      ::chmod(mFolder.c_str(), 0755);
    }
  ::chmod(mFolder.c_str(), 0555);
  const int status = RunInChildAsUser(
      [&]
      {
        OutputFile file;
        std::string error;
        return !file.Open(mFolder / "new.wav", error) &&
               error.find("Permission denied") != std::string::npos;
      });
  EXPECT_EQ(status, 0) << "a new file in the folder was not refused";
}

// ---- Descriptors, files a rename cannot replace, extended attributes ----

// A path naming one of the descriptors the caller gave (/dev/stdout, /dev/fd/N, /proc/self/fd/N,
// /proc/PID/fd/N, or a link to one) is written through that descriptor with the meaning its opener
// gave it, as cat's output is: a file opened to write is written where it stands, one opened to
// append gets the data at its end, a deleted file gets it without a name, a pipe streams it.
// Nothing is made beside it and nothing replaced. Here the test is the caller: the descriptors it
// opens before TakeCallerDescriptors are the ones given.
TEST_F(OutputFileFolder, APathNamingAnOpenDescriptorIsWrittenThroughIt)
{
  const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
  const std::pair<const char*, std::function<std::string(int)>> spellings[] = {
      {"/dev/fd/N", [](int fd) { return "/dev/fd/" + std::to_string(fd); }},
      {"/proc/self/fd/N", [](int fd) { return "/proc/self/fd/" + std::to_string(fd); }},
      {"/proc/PID/fd/N", [&](int fd) { return self + std::to_string(fd); }},
      {"a link to /dev/fd/N",
       [&](int fd)
       {
         const auto link = mFolder / "link.wav";
         std::filesystem::create_symlink("/dev/fd/" + std::to_string(fd), link);
         return link.string();
       }},
  };
  struct Case
  {
    const char* what;
    int flags;
    bool deleted;
    std::string expected;
  };
  const Case cases[] = {
      {"opened to write, as > does", O_WRONLY | O_TRUNC, false, kNew},
      {"opened to append, as >> does", O_WRONLY | O_APPEND, false, std::string(kEarlier) + kNew},
      {"deleted once opened", O_WRONLY | O_TRUNC, true, kNew},
  };
  for (const auto& [spelling, pathOf] : spellings)
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(spelling) + ", " + c.what);
      Reset();
      const ino_t inode = StatusOf(mPath).st_ino;
      const int fd = ::open(mPath.c_str(), c.flags | O_CLOEXEC);
      const int reader = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_TRUE(fd >= 0 && reader >= 0);
      if (c.deleted)
      {
        std::filesystem::remove(mPath);
      }
      ASSERT_TRUE(host::files::TakeCallerDescriptors());
      const std::string path = pathOf(fd);
      std::vector<std::string> expectedFiles = Files();
      std::string error;
      EXPECT_TRUE(WriteOutput(path, error)) << error;
      ::close(fd);
      std::string got(c.expected.size() + 16, '\0');
      got.resize(
          static_cast<size_t>(std::max<ssize_t>(0, ::pread(reader, got.data(), got.size(), 0))));
      ::close(reader);
      EXPECT_EQ(got, c.expected);
      EXPECT_EQ(Files(), expectedFiles);
      if (!c.deleted)
      {
        EXPECT_EQ(StatusOf(mPath).st_ino, inode) << "replaced";
      }
      std::filesystem::remove(mFolder / "link.wav");
    }
  // A pipe, standard output among them, gets the data as a stream.
  for (const char* spelling : {"/dev/fd/N", "/proc/self/fd/N", "/dev/stdout"})
  {
    SCOPED_TRACE(spelling);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const bool standard = std::strcmp(spelling, "/dev/stdout") == 0;
    std::fflush(stdout);
    const int savedOutput = standard ? ::dup(STDOUT_FILENO) : -1;
    if (standard)
      ::dup2(ends[1], STDOUT_FILENO);
    ASSERT_TRUE(host::files::TakeCallerDescriptors());
    std::string path = spelling;
    if (!standard)
      path.replace(path.size() - 1, 1, std::to_string(ends[1]));
    std::string error;
    const bool written = WriteOutput(path, error);
    if (standard)
      ::dup2(savedOutput, STDOUT_FILENO), ::close(savedOutput);
    ::close(ends[1]);
    EXPECT_TRUE(written) << error;
    char got[64] = {};
    EXPECT_EQ(::read(ends[0], got, sizeof got - 1), static_cast<ssize_t>(std::strlen(kNew)));
    EXPECT_STREQ(got, kNew);
    ::close(ends[0]);
  }
  // A descriptor open only to read, not open at all, or opened after the caller's were taken
  // (as an earlier output's own file is), is refused at the open.
  Reset();
  const int readOnly = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_TRUE(host::files::TakeCallerDescriptors());
  const int ownWriter = ::open(mPath.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(ownWriter, 0);
  for (const int fd : {readOnly, 999, ownWriter})
  {
    const std::string path = "/dev/fd/" + std::to_string(fd);
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.Open(path, error));
    EXPECT_EQ(error, "cannot write " + path + ": " + std::strerror(EBADF));
  }
  ::close(readOnly);
  ::close(ownWriter);
  EXPECT_EQ(Contents(), kEarlier);
}

// Runs body in a child process of its own: returns its exit status (77: skipped, and says why).
int RunInChild(const std::function<int()>& body)
{
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool BecomeOrdinaryUser()
{
  return ::geteuid() != 0 ||
         (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
}

// Files a rename cannot replace, which it would refuse only at the finish, after the whole run:
// another user's file in a sticky folder (as /tmp is), a file mounted over the path (as container
// set-ups mount files), a file in an append-only folder. They are found at the open and rewritten
// in place, as a file with several names is, and nothing is left beside them.
TEST_F(OutputFileFolder, AFileARenameCannotReplaceIsRewrittenInPlace)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to make another user's file, a mount or an append-only folder";
  const auto source = mFolder / "mounted.wav";
  struct Case
  {
    const char* what;
    std::function<int()> prepare;  // in the child, as root: 0, or 77 where it cannot be done
    bool asOrdinaryUser;
    std::filesystem::path written;  // where the new data shows afterwards
  };
  const Case cases[] = {
      {"another user's file in a sticky folder",
       [&] {
         return ::chmod(mFolder.c_str(), 01777) == 0 && ::chmod(mPath.c_str(), 0666) == 0 ? 0 : 1;
       },
       true, mPath},
      {"a file mounted over the path",
       [&]
       {
         std::ofstream(source) << kEarlier;
         if (::unshare(CLONE_NEWNS) != 0 ||
             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
           return 77;
         return ::mount(source.c_str(), mPath.c_str(), nullptr, MS_BIND, nullptr) == 0 ? 0 : 77;
       },
       false, source},
      {"a file in an append-only folder",
       [&]
       {
         const int folder = ::open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         int flags = 0;
         const bool set = folder >= 0 && ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 &&
                          (flags |= FS_APPEND_FL, ::ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0);
         ::close(folder);
         return set ? 0 : 77;
       },
       false, mPath},
  };
  for (const auto& [temporary, name] : kTemporaries)
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(name) + ", " + c.what);
      Reset();
      const int status = RunInChild(
          [&, temporary = temporary]
          {
            if (const int prepared = c.prepare(); prepared != 0)
              return prepared;
            const ino_t inode = StatusOf(c.written).st_ino;
            if (c.asOrdinaryUser && !BecomeOrdinaryUser())
              return 77;
            std::string error;
            if (!WriteOutput(mPath, error, temporary))
            {
              std::fprintf(stderr, "%s\n", error.c_str());
              return 1;
            }
            return StatusOf(c.written).st_ino == inode ? 0 : 2;
          });
      // The folder as it was, so that it can be emptied.
      if (const int folder = ::open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          folder >= 0)
      {
        int flags = 0;
        if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL))
          flags &= ~FS_APPEND_FL, ::ioctl(folder, FS_IOC_SETFLAGS, &flags);
        ::close(folder);
      }
      ::chmod(mFolder.c_str(), 0755);
      if (status == 77)
      {
        std::printf("skipped: %s cannot be made here\n", c.what);
        continue;
      }
      EXPECT_EQ(status, 0) << (status == 2 ? "replaced, not rewritten" : "not written");
      EXPECT_EQ(Contents(c.written), kNew);
      std::vector<std::string> expected{"out.wav"};
      if (c.written == source)
        expected = {"mounted.wav", "out.wav"};
      EXPECT_EQ(Files(), expected);
    }
}

// The extended attributes of a file, by name.
std::map<std::string, std::string> AttributesOf(const std::filesystem::path& path)
{
  std::map<std::string, std::string> attributes;
  std::string names(4096, '\0');
  const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
  for (size_t at = 0; length > 0 && at < static_cast<size_t>(length);)
  {
    const std::string name(names.c_str() + at);
    std::string value(4096, '\0');
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(static_cast<size_t>(std::max<ssize_t>(size, 0)));
    attributes[name] = value;
    at += name.size() + 1;
  }
  return attributes;
}

// An access ACL as setfacl stores it: the owner, nobody (65534) and the mask may read and write,
// the group and others read.
std::string AclLettingNobodyWrite()
{
  std::string acl;
  auto add = [&](uint32_t value, int bytes)
  {
    for (int i = 0; i < bytes; ++i)
      acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  add(2, 4);  // the format's version
  const uint32_t kUndefined = UINT32_MAX;
  const uint32_t entries[][3] = {{0x01, 6, kUndefined},
                                 {0x02, 6, 65534},
                                 {0x04, 4, kUndefined},
                                 {0x10, 6, kUndefined},
                                 {0x20, 4, kUndefined}};
  for (const auto& [tag, permissions, id] : entries)
    add(tag, 2), add(permissions, 2), add(id, 4);
  return acl;
}

// A replaced file's extended attributes pass to the new one, its ACL among them, so a user the
// ACL let write the file still may; the new file takes none that the earlier one did not have
// (here the folder's default ACL, which a new file would inherit).
TEST_F(OutputFileFolder, AReplacedFileKeepsItsAclAndExtendedAttributes)
{
  const std::string acl = AclLettingNobodyWrite();
  for (const auto& [temporary, name] : kTemporaries)
    for (const bool folderDefault : {false, true})
    {
      SCOPED_TRACE(std::string(name) + (folderDefault ? ", a folder with a default ACL" : ""));
      Reset();
      if (::setxattr(mPath.c_str(), "user.take", "3", 1, 0) != 0 && errno == EOPNOTSUPP)
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
      ASSERT_EQ(::getxattr(mPath.c_str(), "user.take", nullptr, 0), 1) << std::strerror(errno);
      ASSERT_EQ(::setxattr(mPath.c_str(), "user.empty", "", 0, 0), 0);
      ASSERT_EQ(::setxattr(mPath.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
          << std::strerror(errno);
      if (folderDefault)
      {
        ASSERT_EQ(
            ::setxattr(mFolder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
        ASSERT_EQ(::removexattr(mPath.c_str(), "system.posix_acl_access"), 0);
      }
      const auto before = AttributesOf(mPath);
      const mode_t mode = StatusOf(mPath).st_mode;
      std::string error;
      ASSERT_TRUE(WriteOutput(mPath, error, temporary)) << error;
      EXPECT_EQ(Contents(), kNew);
      EXPECT_EQ(AttributesOf(mPath), before);
      EXPECT_EQ(StatusOf(mPath).st_mode, mode);
      EXPECT_EQ(Files(), std::vector<std::string>{"out.wav"});
      ::removexattr(mFolder.c_str(), "system.posix_acl_default");
      if (::geteuid() == 0 && !folderDefault)
      {
        const int status = RunInChild(
            [&]
            {
              if (!BecomeOrdinaryUser())
                return 77;
              const int fd = ::open(mPath.c_str(), O_WRONLY | O_CLOEXEC);
              return fd >= 0 ? 0 : 1;
            });
        EXPECT_EQ(status, 0) << "the user the ACL names may no longer write the file";
      }
    }
}

// A message names the path as PrintablePath prints it: a name holding an escape sequence cannot
// recolour the terminal that shows the error. Here for the writer's open, a write (a link to
// /dev/full, which takes nothing) and the reader beside it.
TEST_F(OutputFileFolder, AMessageShowsThePathPrintably)
{
  const std::string missing = (mFolder / "no\x1B[31mfolder" / "out.wav").string();
  const std::string missingPrinted = (mFolder / "no\\x1B[31mfolder" / "out.wav").string();
  const std::string full = (mFolder / "full\x1B[31m.txt").string();
  const std::string fullPrinted = (mFolder / "full\\x1B[31m.txt").string();
  std::filesystem::create_symlink("/dev/full", full);
  const std::string absent = std::string(" No such file or directory");
  OutputFile file;
  std::string error;
  EXPECT_FALSE(file.Open(missing, error));
  EXPECT_EQ(error, "cannot write " + missingPrinted + ":" + absent);
  EXPECT_FALSE(host::files::WriteWholeFile(missing, "text", error));
  EXPECT_EQ(error, "cannot write " + missingPrinted + ":" + absent);
  EXPECT_FALSE(host::files::WriteWholeFile(full, "text", error));
  EXPECT_EQ(error, "cannot write " + fullPrinted + ": " + std::strerror(ENOSPC));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(host::files::ReadRegularFile(missing, 100, bytes, error));
  EXPECT_EQ(error, "cannot open " + missingPrinted + ":" + absent);
  EXPECT_FALSE(host::files::ReadRegularFile(full, 100, bytes, error));
  EXPECT_EQ(error, fullPrinted + " is not a regular file");
}

}  // namespace
