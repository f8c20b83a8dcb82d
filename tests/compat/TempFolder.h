#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder
{
public:
  TempFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillotron-XXXXXX").string();
    mPath = ::mkdtemp(pattern.data());
  }
  ~TempFolder()
  {
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return mPath; }

  // Writes a file (making its folders) and returns its path.
  std::filesystem::path Write(const std::filesystem::path& relative, const std::string& text) const
  {
    const std::filesystem::path path = mPath / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // A bundle folder Name/Contents/{Info.plist, MacOS, Resources} with the given Info entries.
  std::filesystem::path WriteBundle(const std::string& name, const std::string& identifier,
                                    const std::string& version = "1.0.0") const
  {
    Write(name + "/Contents/Info.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
          "  <key>CFBundleIdentifier</key>\n  <string>" +
              identifier +
              "</string>\n"
              "  <key>CFBundleVersion</key><string>" +
              version +
              "</string>\n"
              "  <key>CFBundleExecutable</key><string>Module</string>\n"
              "  <key>NotAString</key><integer>3</integer>\n"
              "</dict>\n</plist>\n");
    std::filesystem::create_directories(mPath / name / "Contents" / "MacOS");
    std::filesystem::create_directories(mPath / name / "Contents" / "Resources");
    return mPath / name;
  }

private:
  std::filesystem::path mPath;
};
