#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FileWrites.h"
#include "OutputFile.h"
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
// write, the unnamed file is linked in with an ordinary user's rights. In one they may not, nothing can be made beside a file they may write: the new data is gathered
// elsewhere and copied into the file at the finish, and given up before, it leaves the earlier
// file whole. A new file in such a folder is refused.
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

}  // namespace
