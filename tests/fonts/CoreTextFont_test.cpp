/*
 * Opens fonts from files, memory, installed families and a built bundle, then checks the
 * descriptor, the face bytes and the chosen face index of each. The same fonts feed a cache that
 * is keyed by identifier and lives as long as it has users. Most expected values come from real
 * font files, some written to a temporary folder to make broken fonts or a collection. The fixture
 * compares the number of live CoreFoundation objects before and after each test, so a test must
 * give back what it retains or creates.
 */
#include "CoreTextFont.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CoreTextFontCache.h"
#include "FontFiles.h"

using namespace iplug::igraphics;
using namespace fonttest;

namespace
{

std::string FilePathOf(FontDescriptor descriptor)
{
  // The Copy call hands over a reference, which is released below once the path has been
  // extracted.
  CFTypeRef url = CTFontDescriptorCopyAttribute(static_cast<CTFontDescriptorRef>(descriptor),
                                                kCTFontURLAttribute);
  // The zeroed buffer makes a descriptor without a URL read as an empty string, which the test of
  // in-memory fonts expects.
  UInt8 path[4096] = {0};
  if (url)
  {
    CFURLGetFileSystemRepresentation(static_cast<CFURLRef>(url), true, path, sizeof path);
    CFRelease(url);
  }
  return reinterpret_cast<const char*>(path);
}

// A folder under /tmp (which sorts before the installed fonts under /usr), removed at the end.
class TempFonts
{
public:
  TempFonts()
  {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not
    // a string literal. The path member then copies the finished name.
    char pattern[] = "/tmp/quillotron-fonts-XXXXXX";
    mPath = ::mkdtemp(pattern);
  }
  // This also runs when a failed ASSERT leaves the test early, so the files go with the folder
  // either way.
  ~TempFonts() { std::filesystem::remove_all(mPath); }
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) const
  {
    WriteBytes(mPath / name, bytes);
    return mPath / name;
  }

private:
  std::filesystem::path mPath;
};

class CoreTextFontTest : public testing::Test
{
protected:
  // TearDown runs after the test body's locals are destroyed, so fonts and caches held there have
  // already let go of their objects when the count is compared.
  void TearDown() override { EXPECT_EQ(CFCompatLiveObjectCount(), mLiveBefore); }
  // Initialised while the fixture is constructed, before the test body can create anything.
  const CFIndex mLiveBefore = CFCompatLiveObjectCount();
};

TEST_F(CoreTextFontTest, FileFontGivesTheBytesOfItsSingleFace)
{
  const std::string path = ResourceFont("Roboto-Regular.ttf").string();
  PlatformFontPtr font = OpenCoreTextFontFile(path.c_str(), nullptr, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(font->mIsSystemFont);
  EXPECT_EQ(FilePathOf(font->NativeDescriptor()), path);

  const std::unique_ptr<IFontBytes> bytes = font->CopyFontBytes();
  ASSERT_NE(bytes, nullptr);
  ASSERT_TRUE(bytes->IsUsable());
  EXPECT_EQ(bytes->mFaceIndex, 0);
  EXPECT_STREQ(bytes->mFamily.Get(), "Roboto");
  EXPECT_STREQ(bytes->mStyle.Get(), "Regular");
  // An equal size shows that the whole file is handed over, not just some of its tables.
  EXPECT_EQ(bytes->mData.GetSize(), int(std::filesystem::file_size(path)));
}

TEST_F(CoreTextFontTest, MissingOrUnreadableFontsGiveNoFont)
{
  TempFonts temp;
  const Bytes roboto = ReadBytes(ResourceFont("Roboto-Regular.ttf"));
  const std::string text = "not a font";
  // Each case reaches a different obstacle: no file, no bytes, bytes of another kind, a font cut
  // off after its first 12 bytes, and a path that is a directory. The 12 bytes are the fixed
  // header of the font format, without the table records that should follow.
  const struct
  {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing", "/no/such/Roboto-Regular.ttf"},
      {"empty", temp.Write("empty.ttf", {}).string()},
      {"text", temp.Write("text.ttf", Bytes(text.begin(), text.end())).string()},
      {"header only",
       temp.Write("header.ttf", Bytes(roboto.begin(), roboto.begin() + 12)).string()},
      {"folder", std::filesystem::path("/tmp").string()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OpenCoreTextFontFile(c.path.c_str(), nullptr, nullptr), nullptr) << c.what;
  EXPECT_EQ(OpenCoreTextFontFile(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(OpenCoreTextFontData(nullptr, 10), nullptr);
  // The text is 10 bytes long, the same length as in the null case above, so here the content is
  // what gets refused.
  EXPECT_EQ(OpenCoreTextFontData(text.data(), int(text.size())), nullptr);
  EXPECT_EQ(OpenCoreTextSystemFont(nullptr, 0), nullptr);
}

// However FreeType takes a file cut short, its bytes never make a usable face.
TEST_F(CoreTextFontTest, TruncatedFontIsNeverUsable)
{
  Bytes roboto = ReadBytes(ResourceFont("Roboto-Regular.ttf"));
  roboto.resize(roboto.size() / 2);
  PlatformFontPtr font = OpenCoreTextFontData(roboto.data(), int(roboto.size()));
  // Three outcomes are accepted: no font at all, a font that gives no bytes, or bytes that report
  // themselves unusable.
  if (font)
  {
    const std::unique_ptr<IFontBytes> bytes = font->CopyFontBytes();
    EXPECT_FALSE(bytes && bytes->IsUsable());
  }
}

TEST_F(CoreTextFontTest, DataFontKeepsItsOwnCopyOfTheBytes)
{
  Bytes orbitron = ReadBytes(ResourceFont("Orbitron-Bold.ttf"));
  PlatformFontPtr font = OpenCoreTextFontData(orbitron.data(), int(orbitron.size()));
  ASSERT_NE(font, nullptr);
  // Wiping the caller's buffer before asking for the bytes exposes a font that only kept a
  // pointer: its face could no longer be read and the family name would be lost.
  std::fill(orbitron.begin(), orbitron.end(), 0);
  const std::unique_ptr<IFontBytes> bytes = font->CopyFontBytes();
  ASSERT_TRUE(bytes && bytes->IsUsable());
  EXPECT_STREQ(bytes->mFamily.Get(), "Orbitron");
  EXPECT_EQ(FilePathOf(font->NativeDescriptor()), "");  // no file behind it
}

TEST_F(CoreTextFontTest, SystemFontsAreMatchedByFamilyAndStyleNumber)
{
  // The style number becomes a style name that must match exactly: 1 asks for "Bold", 2 for
  // "Italic" and 0 for "Regular". A family that names its faces differently yields no font instead
  // of a near match.
  const struct
  {
    const char* family;
    int style;
    const char* file;  // null: no font
  } cases[] = {
      {"DejaVu Sans", 1, "DejaVuSans-Bold.ttf"},
      {"DejaVu Sans Mono", 1, "DejaVuSansMono-Bold.ttf"},
      {"DejaVu Sans", 2, nullptr},  // its slanted face is "Oblique", not "Italic"
      {"DejaVu Sans", 0, nullptr},  // its upright face is "Book", not "Regular"
      {"No Such Family", 1, nullptr},
  };
  for (const auto& c : cases)
  {
    PlatformFontPtr font = OpenCoreTextSystemFont(c.family, c.style);
    if (!c.file)
    {
      EXPECT_EQ(font, nullptr) << c.family << " " << c.style;
      continue;
    }
    ASSERT_NE(font, nullptr) << c.family;
    EXPECT_TRUE(font->mIsSystemFont);
    EXPECT_EQ(FilePathOf(font->NativeDescriptor()), DejaVuFont(c.file).string());
    const std::unique_ptr<IFontBytes> bytes = font->CopyFontBytes();
    ASSERT_TRUE(bytes && bytes->IsUsable());
    EXPECT_EQ(bytes->mFaceIndex, 0);
    EXPECT_STREQ(bytes->mStyle.Get(), "Bold");
  }
}

TEST_F(CoreTextFontTest, SystemFontInACollectionTakesTheFaceWithItsStyle)
{
  TempFonts temp;
  // The order of the files sets the face indexes: the regular face becomes 0 and the bold one 1.
  const std::filesystem::path collection = temp.Write(
      "DejaVuPair.ttc", CollectionOfFiles({ReadBytes(DejaVuFont("DejaVuSans.ttf")),
                                           ReadBytes(DejaVuFont("DejaVuSans-Bold.ttf"))}));
  ASSERT_TRUE(
      FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(collection.c_str())));

  // Both the installed bold file and the new collection can satisfy this request, so the path
  // check below confirms that the collection was picked before its face index is tested.
  PlatformFontPtr font = OpenCoreTextSystemFont("DejaVu Sans", 1);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(FilePathOf(font->NativeDescriptor()), collection.string());  // /tmp sorts first
  std::unique_ptr<IFontBytes> bytes = font->CopyFontBytes();
  ASSERT_TRUE(bytes && bytes->IsUsable());
  // Index 1 shows that the face was found by its style name, since taking the first face would
  // give 0.
  EXPECT_EQ(bytes->mFaceIndex, 1);
  EXPECT_STREQ(bytes->mStyle.Get(), "Bold");

  // A style none of the faces carries: face index -1, not usable.
  CFRetain(font->NativeDescriptor());
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(collection.c_str()),
      CFIndex(collection.string().size()), false);
  // The font takes over one reference to the descriptor and one to the provider. The retain above
  // pays for the first, because the earlier font still owns its own reference; the provider is
  // passed straight in and not released here.
  CoreTextFont italic(static_cast<CTFontDescriptorRef>(font->NativeDescriptor()),
                      CGDataProviderCreateWithURL(url), "Italic", true);
  CFRelease(url);
  bytes = italic.CopyFontBytes();
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes->mFaceIndex, -1);
  EXPECT_FALSE(bytes->IsUsable());

  // Removes the collection from fontconfig's current configuration, so later tests match against
  // the installed fonts alone.
  FcConfigAppFontClear(nullptr);
}

TEST_F(CoreTextFontTest, CacheKeepsTheFirstRecordUntilTheLastUserGoes)
{
  PlatformFontCache cache;
  cache.AddUser();
  cache.AddUser();
  // Kept outside the block to compare identity after both platform fonts are gone. It holds no
  // reference of its own that this test releases; the cache has to keep the descriptor alive.
  FontDescriptor robotoDescriptor;
  {
    PlatformFontPtr roboto =
        OpenCoreTextFontFile(ResourceFont("Roboto-Regular.ttf").c_str(), nullptr, nullptr);
    PlatformFontPtr orbitron =
        OpenCoreTextFontFile(ResourceFont("Orbitron-Bold.ttf").c_str(), nullptr, nullptr);
    ASSERT_TRUE(roboto && orbitron);
    robotoDescriptor = roboto->NativeDescriptor();
    cache.Remember("Roboto-Regular", *roboto);
    cache.Remember("Roboto-Regular", *orbitron);  // the identifier keeps its first font
  }  // the platform fonts go; the cache keeps the descriptor
  std::optional<FontDescriptorRecord> record = cache.Find("Roboto-Regular");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->mDescriptor, robotoDescriptor);
  // 2048 / 2400 is about 0.8533, and the tolerance leaves room for rounding only.
  EXPECT_NEAR(record->mEmFactor, 2048.0 / (1900.0 + 500.0), 1e-12);
  EXPECT_EQ(FilePathOf(record->mDescriptor), ResourceFont("Roboto-Regular.ttf").string());
  // Orbitron was offered only under Roboto's identifier, so its own name is unknown to the cache.
  EXPECT_FALSE(cache.Find("Orbitron-Bold"));
  EXPECT_FALSE(cache.Find(nullptr));
  record.reset();

  // Two users were added, so the first removal keeps the record and the second brings the count to
  // 0 and drops it.
  cache.RemoveUser();
  EXPECT_TRUE(cache.Find("Roboto-Regular"));
  cache.RemoveUser();
  EXPECT_EQ(cache.UserCount(), 0);
  EXPECT_FALSE(cache.Find("Roboto-Regular"));
  cache.RemoveUser();  // one too many changes nothing
  EXPECT_EQ(cache.UserCount(), 0);
}

// A font whose bytes have no usable face never reaches the cache: its em factor has no meaning.
TEST_F(CoreTextFontTest, CacheRefusesAFontWithoutAUsableFace)
{
  Bytes roboto = ReadBytes(ResourceFont("Roboto-Regular.ttf"));
  PlatformFontPtr font = OpenCoreTextFontData(roboto.data(), int(roboto.size()));
  ASSERT_NE(font, nullptr);
  PlatformFontCache cache;
  cache.AddUser();
  // The same font, asked for a style its file lacks.
  CFRetain(font->NativeDescriptor());
  // The provider borrows the vector's bytes and has no release callback, so the vector must
  // outlive this font. It does, because locals are destroyed in reverse order. The retain above
  // supplies the descriptor reference that the font takes over.
  CoreTextFont missingStyle(
      static_cast<CTFontDescriptorRef>(font->NativeDescriptor()),
      CGDataProviderCreateWithData(nullptr, roboto.data(), roboto.size(), nullptr), "Black", false);
  cache.Remember("Roboto-Black", missingStyle);
  EXPECT_FALSE(cache.Find("Roboto-Black"));
  cache.RemoveUser();
}

// The nine fonts the editor registers, found by name in the built bundle's Resources.
TEST_F(CoreTextFontTest, AllNineEditorFontsOpenFromTheBundle)
{
  const std::filesystem::path bundle =
      std::filesystem::path(QUILLOTRON_BUILD_DIR) / "Quillotron.component";
  // One font file stands for the whole bundle. Skipping here comes before the environment variable
  // is set, so nothing needs undoing.
  if (!std::filesystem::exists(bundle / "Contents/Resources/Roboto-Regular.ttf"))
    GTEST_SKIP() << "the instrument's bundle is not built";
  ::setenv("QUILLOTRON_BUNDLE_PATH", bundle.c_str(), 1);

  // Each pair is a cache identifier and a file name. They can differ, as "Unispace" does from
  // unispace.italic.ttf, so neither can be derived from the other.
  const char* files[][2] = {
      {"Roboto-Regular", "Roboto-Regular.ttf"},
      {"ForkAwesome", "forkawesome-webfont.ttf"},
      {"Unispace", "unispace.italic.ttf"},
      {"Unispace-Regular", "unispace.regular.ttf"},
      {"Orbitron-Bold", "Orbitron-Bold.ttf"},
      {"LinearoStraight", "LinearoStraight.ttf"},
      {"Loce", "Loce.ttf"},
      {"Audiowide-Regular", "Audiowide-Regular.ttf"},
      {"Pitviper-Italic", "Pitviper-Italic.ttf"},
  };
  FT_Library freetype = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&freetype), 0);
  PlatformFontCache cache;
  cache.AddUser();
  for (const auto& [id, file] : files)
  {
    // Only a bare file name and the bundle identifier go in; the path comparison below proves that
    // the name was resolved inside Contents/Resources.
    PlatformFontPtr font = OpenCoreTextFontFile(file, "com.fernwicket.audiounit.Quillotron", "");
    ASSERT_NE(font, nullptr) << file;
    EXPECT_EQ(FilePathOf(font->NativeDescriptor()),
              (bundle / "Contents/Resources" / file).string());
    const std::unique_ptr<IFontBytes> bytes = font->CopyFontBytes();
    ASSERT_TRUE(bytes && bytes->IsUsable()) << file;
    FT_Face face = nullptr;
    // FreeType reads from this memory without copying it, so the bytes must stay alive until
    // FT_Done_Face, later in the same pass.
    ASSERT_EQ(FT_New_Memory_Face(freetype, static_cast<const FT_Byte*>(bytes->mData.Get()),
                                 bytes->mData.GetSize(), bytes->mFaceIndex, &face),
              0)
        << file;
    if (std::string(id) == "ForkAwesome")
    {
      // FreeType returns glyph index 0 for a character the font lacks, so a nonzero index means
      // the icon exists.
      EXPECT_NE(FT_Get_Char_Index(face, 0xF096), 0u);  // lock off
      EXPECT_NE(FT_Get_Char_Index(face, 0xF14A), 0u);  // lock on
    }
    FT_Done_Face(face);
    cache.Remember(id, *font);
  }
  // A second pass, after all fonts are stored, shows that later entries did not displace earlier
  // ones.
  for (const auto& [id, file] : files)
    EXPECT_TRUE(cache.Find(id)) << id;
  cache.RemoveUser();
  FT_Done_FreeType(freetype);
  ::unsetenv("QUILLOTRON_BUNDLE_PATH");
}

}  // namespace
