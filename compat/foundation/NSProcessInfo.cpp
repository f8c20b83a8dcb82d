/*
 * Answers what the process is called and whether a path exists, through two shared objects without
 * state that are made on first use.
 */
#include "NSProcessInfo.h"

#include <errno.h>

#include <cstdlib>
#include <filesystem>

NSProcessInfo* NSProcessInfo::processInfo()
{
  static NSProcessInfo info;
  return &info;
}

std::string NSProcessInfo::processName() const
{
  if (const char* forced = std::getenv("QUILLOTRON_PROCESS_NAME"); forced && *forced)
    return forced;
  return program_invocation_short_name;
}

NSFileManager* NSFileManager::defaultManager()
{
  static NSFileManager manager;
  return &manager;
}

bool NSFileManager::fileExistsAtPath(const std::string& path) const
{
  // With the error_code overload a folder that may not be searched gives false instead of an
  // exception.
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

std::string
NSFileManager::containerURLForSecurityApplicationGroupIdentifier(const std::string&) const
{
  return "";
}
