// The settings file: its name, the value syntax, writes that keep every
// other line byte for byte, and writes that fail without losing the file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "SettingsFixture.h"
#include "TestSupport.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "settings/SettingsPlace.h"
#include "settings/Settings.h"
#include "settings/Utils.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each test gets its own folder with a program file "korvella" in it.
class Settings : public OwnSettingsTest {
 protected:
  void SetUp() override {
    OwnSettingsTest::SetUp();
    Ini = Dir + "/korvella.ini";
  }
  // Files in the folder besides the settings file (left-over temporaries).
  int OtherFiles() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(Dir)) n += entry.path() != Ini;
    return n;
  }

  std::string Ini;
};

// Whether this process is held back by permission bits (not so as root).
bool PermissionsEnforced(const std::string& dir) {
  const std::string probe = dir + "/probe";
  WriteText(probe, "x");
  chmod(probe.c_str(), 0444);
  const bool enforced = access(probe.c_str(), W_OK) != 0;
  chmod(probe.c_str(), 0644);
  fs::remove(probe);
  return enforced;
}

void ExpectWriteFails(const std::string& path) {
  try {
    WriteIniInteger("Tools", "Left", 10);
    ADD_FAILURE() << "no error for " << path;
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "In " + path + " kann nicht geschrieben werden");
  }
}

}  // namespace

TEST(SettingsFileName, ReplacesTheFirstOccurrenceOfTheExtension) {
  const struct {
    const char* Program;
    const char* Ini;
  } cases[] = {
      {"scan.exe", "scan.ini"},
      {"SCAN.EXE", "SCAN.ini"},
      {"scan.EXE", "scan.ini"},
      {"app.exe.exe", "app.ini.exe"},
      {"App.Exe.EXE", "App.ini.EXE"},  // found regardless of case, the rest keeps its case
      {"a.b.c", "a.b.ini"},
      {"korvella", "korvella.ini"},    // no extension: never the program file itself
      {"prog.ini", "prog.ini.ini"},    // the rule would name the program file
      {"/opt/k.v2/korvella", "korvella.ini"},  // dots in folders do not count
      {"/opt/bin/scan.exe", "scan.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(IniFileNameFor(c.Program), c.Ini) << c.Program;
}

TEST(SettingsFileName, FollowsTheProgramFile) {
  SetProgramFilePath("");
  EXPECT_EQ(IniFileName(), "test_utils.ini");  // the running test program
  SetProgramFilePath("/some/dir/app.exe.exe");
  EXPECT_EQ(IniFileName(), "app.ini.exe");
  EXPECT_EQ(IniFilePath(), "/some/dir/app.ini.exe");
  SetProgramFilePath("");
}

TEST_F(Settings, AppExeExeReadsAndWritesAppIniExe) {
  SetProgramFilePath(Dir + "/app.exe.exe");
  WriteIniInteger("Tools", "Left", 12);
  EXPECT_EQ(ReadText(Dir + "/app.ini.exe"), "[Tools]\nLeft=12\n");
  EXPECT_EQ(ReadIniInteger("Tools", "Left", 0), 12);
  EXPECT_FALSE(fs::exists(Ini));
}

TEST_F(Settings, WithoutAFileEveryReadGivesItsDefault) {
  EXPECT_EQ(ReadIniFloat("General", "BallDiameter", 5.0), 5.0);
  EXPECT_EQ(ReadIniString("General", "Unit", "mm"), "mm");
  EXPECT_EQ(ReadIniInteger("Tools", "Left", 0), 0);
  EXPECT_EQ(ReadIniInteger("Tools", "Top", 0), 0);
  EXPECT_FALSE(fs::exists(Ini)) << "reading creates nothing";
}

TEST_F(Settings, TextValues) {
  WriteText(Ini,
            "; settings\n"
            "Unit=before any section\n"
            "[GENERAL]\n"
            "  unit  =  cm  \n"
            "Empty=\n"
            "Blank=   \n"
            "Double=\"a b \"\n"
            "Single='x'\n"
            "Mixed=\"x'\n"
            "Lone=\"\n"
            ";Comment=yes\n"
            "Inner = a = b\n"
            "[Other]\n"
            "Only=here\n"
            "[General]\n"
            "Unit=second section\n"
            "Later=second section\n");
  const struct {
    const char* Section;
    const char* Key;
    const char* Expected;
  } cases[] = {
      {"General", "Unit", "cm"},    // section and key in any case, blanks around ignored
      {"general", "UNIT", "cm"},
      {"General", "Empty", ""},     // present but empty: the empty text, not the default
      {"General", "Blank", ""},
      {"General", "Double", "a b "},  // quotes stripped, what they enclose kept
      {"General", "Single", "x"},
      {"General", "Mixed", "\"x'"},  // not a pair
      {"General", "Lone", "\""},
      {"General", "Comment", "default"},
      {"General", ";Comment", "default"},
      {"General", "Inner", "a = b"},  // the first '=' separates
      {"General", "Only", "default"},  // belongs to another section
      {"Other", "Only", "here"},
      {"General", "Later", "default"},  // only the first section of a name counts
      {"Missing", "Unit", "default"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadIniString(c.Section, c.Key, "default"), c.Expected) << c.Section << "/" << c.Key;
}

TEST_F(Settings, WindowsLineEndingsAndNoFinalLineEnd) {
  WriteText(Ini, "[General]\r\nUnit=cm\r\n[Tools]\r\nLeft=7");
  EXPECT_EQ(ReadIniString("General", "Unit", "mm"), "cm");
  EXPECT_EQ(ReadIniInteger("Tools", "Left", 0), 7);
}

TEST_F(Settings, ByteOrderMarkBeforeTheFirstLine) {
  WriteText(Ini, "\xEF\xBB\xBF[Tools]\nLeft=5\n");
  EXPECT_EQ(ReadIniInteger("Tools", "Left", 0), 5);
  WriteIniInteger("Tools", "Left", 6);
  EXPECT_EQ(ReadText(Ini), "\xEF\xBB\xBF[Tools]\nLeft=6\n");
}

TEST_F(Settings, ValuesAreCutAt2047Characters) {
  const std::string longValue(3000, 'v');
  WriteText(Ini, "[General]\nUnit=" + longValue + "\nFit=" + longValue.substr(0, 2047) +
                     "\nQuoted=\"" + longValue.substr(0, 2047) + "\"\n");
  EXPECT_EQ(ReadIniString("General", "Unit", ""), longValue.substr(0, 2047));
  EXPECT_EQ(ReadIniString("General", "Fit", ""), longValue.substr(0, 2047));
  EXPECT_EQ(ReadIniString("General", "Quoted", ""), longValue.substr(0, 2047));
  // A cut never splits a character of more than one byte.
  const std::string umlauts = std::string(2046, 'u') + "ü";
  WriteText(Ini, "[General]\nUnit=" + umlauts + "\n");
  EXPECT_EQ(ReadIniString("General", "Unit", ""), std::string(2046, 'u'));
}

TEST_F(Settings, EveryReadSeesTheFileAsItIsNow) {
  WriteText(Ini, "[General]\nUnit=cm\n");
  EXPECT_EQ(ReadIniString("General", "Unit", "mm"), "cm");
  WriteText(Ini, "[General]\nUnit=m\n");
  EXPECT_EQ(ReadIniString("General", "Unit", "mm"), "m");
}

TEST_F(Settings, IntegerSyntax) {
  const struct {
    const char* Text;
    int32_t Expected;
  } cases[] = {
      {"32", 32},           {"0x20", 32},         {"0X1f", 31},           {"$20", 32},
      {"$ff", 255},         {"-$10", -16},        {"-0x10", -16},         {"+7", 7},
      {"-12", -12},         {"007", 7},           {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},                 {"0xFFFFFFFF", -1},     {"0x80000000", INT32_MIN},
      {"\"15\"", 15},
      // Anything else gives the default.
      {"", 99},             {"abc", 99},          {"12abc", 99},          {"1 2", 99},
      {"2147483648", 99},   {"-2147483649", 99},  {"0x100000000", 99},    {"0x", 99},
      {"$", 99},            {"-", 99},            {"1.5", 99},            {"0xg", 99},
      {"1e3", 99},          {"--1", 99},
  };
  for (const auto& c : cases) {
    WriteText(Ini, std::string("[Tools]\nLeft=") + c.Text + "\n");
    EXPECT_EQ(ReadIniInteger("Tools", "Left", 99), c.Expected) << '"' << c.Text << '"';
  }
}

// The same file means the same on every machine: a decimal point or comma
// in any locale; what is no number gives the default and is said once.
TEST_F(Settings, RealNumbersReadAlikeInEveryLocale) {
  std::vector<std::string> notices;
  const TIniNoticeHandler previous = SetIniNoticeHandler([&](const std::string& text) { notices.push_back(text); });
  const struct {
    const char* Text;
    double Expected;  // 5: the default, said
  } cases[] = {
      {"6,5", 6.5},   {"6.5", 6.5},   {"7", 7.0},      {"1.5E1", 15.0}, {"'2.5'", 2.5}, {"-3", -3.0},
      {"+0,25", 0.25}, {".5", 0.5},   {"2e-1", 0.2},   {"abc", 5.0},    {"", 5.0},      {"1.234,5", 5.0},
      {"6,5 mm", 5.0}, {"1e", 5.0},   {"inf", 5.0},    {"nan", 5.0},    {"1e999", 5.0}, {",", 5.0},
  };
  for (const char separator : {',', '.'}) {
    SetDecimalSeparator(separator);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(1, separator) + " \"" + c.Text + '"');
      SetIniNoticeHandler([&](const std::string& text) { notices.push_back(text); });  // says it anew
      notices.clear();
      WriteText(Ini, std::string("[GENERAL]\nballdiameter = ") + c.Text + "\n");
      EXPECT_EQ(ReadIniFloat("General", "BallDiameter", 5.0), c.Expected);
      EXPECT_EQ(ReadIniFloat("General", "BallDiameter", 5.0), c.Expected);
      const bool said = c.Expected == 5.0;
      ASSERT_EQ(notices.size(), said ? 1u : 0u) << "once";
      if (said)
        EXPECT_EQ(notices[0], std::string("Die Einstellung \"BallDiameter\" im Abschnitt \"General\" ist keine Zahl (\"") +
                                  (c.Text[0] == '\'' ? "" : c.Text) + "\"); es gilt 5");
    }
  }
  // Two faults that take turns are each said once.
  SetIniNoticeHandler([&](const std::string& text) { notices.push_back(text); });
  notices.clear();
  WriteText(Ini, "[General]\nBallDiameter=abc\n[Camera]\nFocalLength35mm=x\n");
  for (int i = 0; i < 3; ++i) SayFaults(ReadSettings());
  EXPECT_EQ(notices.size(), 2u);
  SetIniNoticeHandler(previous);
}

TEST_F(Settings, WriteAddsASectionAfterEverythingElse) {
  const std::string general =
      "; Korvella\n"
      "[General]\n"
      "BallDiameter=6.5\n"
      "Unit = cm\n"
      "Custom=kept\n"
      "\n";
  WriteText(Ini, general);
  WriteIniInteger("Tools", "Left", 10);
  WriteIniInteger("Tools", "Top", -20);
  EXPECT_EQ(ReadText(Ini), general + "[Tools]\nLeft=10\nTop=-20\n");
  EXPECT_EQ(ReadIniInteger("Tools", "Left", 0), 10);
  EXPECT_EQ(ReadIniInteger("Tools", "Top", 0), -20);
  EXPECT_EQ(OtherFiles(), 0) << "no temporary file left";
}

TEST_F(Settings, WriteEndsAnUnterminatedLastLineFirst) {
  WriteText(Ini, "[General]\r\nUnit=cm");
  WriteIniInteger("Tools", "Left", 1);
  EXPECT_EQ(ReadText(Ini), "[General]\r\nUnit=cm\r\n[Tools]\r\nLeft=1\r\n");
  WriteText(Ini, "[Tools]\nTop=2");
  WriteIniInteger("Tools", "Left", 1);
  EXPECT_EQ(ReadText(Ini), "[Tools]\nTop=2\nLeft=1\n");
}

TEST_F(Settings, WriteReplacesInPlaceOrAppendsToTheSection) {
  const std::string before =
      "; palette\r\n"
      "[tools]\r\n"
      "  left = 5  \r\n"
      "Top='7'\r\n"
      "\r\n"
      "; general\r\n"
      "[General]\r\n"
      "Unit=mm\r\n";
  WriteText(Ini, before);
  WriteIniInteger("Tools", "Left", 123);
  WriteIniInteger("TOOLS", "top", -4);
  WriteIniInteger("Tools", "Width", 170);
  EXPECT_EQ(ReadText(Ini),
            "; palette\r\n"
            "[tools]\r\n"
            "  left = 123  \r\n"
            "Top=-4\r\n"
            "Width=170\r\n"
            "\r\n"
            "; general\r\n"
            "[General]\r\n"
            "Unit=mm\r\n");
  // A section with a header only gets its first entry right below it.
  WriteText(Ini, "[Tools]\n[General]\nUnit=mm\n");
  WriteIniInteger("Tools", "Left", 3);
  EXPECT_EQ(ReadText(Ini), "[Tools]\nLeft=3\n[General]\nUnit=mm\n");
}

TEST_F(Settings, WriteCreatesTheFileAndRoundTrips) {
  for (int32_t value : {0, 1, -1, 170, INT32_MAX, INT32_MIN}) {
    WriteIniInteger("Tools", "Left", value);
    EXPECT_EQ(ReadIniInteger("Tools", "Left", 42), value);
  }
  EXPECT_EQ(ReadText(Ini), "[Tools]\nLeft=-2147483648\n");
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(Ini).permissions(), static_cast<fs::perms>(0666 & ~mask));
}

TEST_F(Settings, WriteKeepsThePermissions) {
  WriteText(Ini, "[Tools]\nLeft=1\n");
  chmod(Ini.c_str(), 0640);
  WriteIniInteger("Tools", "Left", 2);
  EXPECT_EQ(fs::status(Ini).permissions(), static_cast<fs::perms>(0640));
  EXPECT_EQ(ReadText(Ini), "[Tools]\nLeft=2\n");
}

TEST_F(Settings, WriteThroughALinkKeepsTheLink) {
  const std::string real = Dir + "/real.ini";
  WriteText(real, "[Tools]\nLeft=1\n");
  fs::create_symlink(real, Ini);
  WriteIniInteger("Tools", "Left", 2);
  EXPECT_TRUE(fs::is_symlink(Ini));
  EXPECT_EQ(ReadText(real), "[Tools]\nLeft=2\n");
}

TEST_F(Settings, WriteIntoAFolderThatCannotExist) {
  const std::string file = Dir + "/plain";
  WriteText(file, "not a folder");
  SetProgramFilePath(file + "/korvella");
  ExpectWriteFails(file + "/korvella.ini");
  SetProgramFilePath(Dir + "/missing/korvella");
  ExpectWriteFails(Dir + "/missing/korvella.ini");
  EXPECT_FALSE(fs::exists(Dir + "/missing"));
}

TEST_F(Settings, WriteOverAFolderFails) {
  fs::create_directory(Ini);
  ExpectWriteFails(Ini);
  EXPECT_TRUE(fs::is_directory(Ini));
  EXPECT_EQ(OtherFiles(), 0);
}

TEST_F(Settings, FailedWriteLeavesTheOldFileWhole) {
  // A file size limit makes the write of the new content fail halfway,
  // whoever runs the test.
  const std::string old = "[General]\nUnit=cm\n" + std::string(200, ';') + "\n";
  WriteText(Ini, old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 64;
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  try {
    WriteIniInteger("Tools", "Left", 10);
    ADD_FAILURE() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "In " + Ini + " kann nicht geschrieben werden");
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(ReadText(Ini), old);
  EXPECT_EQ(OtherFiles(), 0) << "the temporary file is removed";
}

TEST_F(Settings, ReadOnlyFileOrFolderIsRefused) {
  // Runs as any user but root, e.g. under setpriv --reuid=65534.
  if (!PermissionsEnforced(Dir)) GTEST_SKIP() << "permission bits do not stop this user";
  const std::string old = "[Tools]\nLeft=1\n";
  WriteText(Ini, old);
  chmod(Ini.c_str(), 0444);
  ExpectWriteFails(Ini);
  EXPECT_EQ(ReadText(Ini), old);
  // A file that cannot be read is not replaced by the one entry either.
  chmod(Ini.c_str(), 0200);
  ExpectWriteFails(Ini);
  chmod(Ini.c_str(), 0644);
  EXPECT_EQ(ReadText(Ini), old);
  chmod(Dir.c_str(), 0555);
  ExpectWriteFails(Ini);
  chmod(Dir.c_str(), 0755);
  EXPECT_EQ(ReadText(Ini), old);
}

// A lone CR ending the file is the start of the last line's ending: a write
// completes it, and every value reads as before.
TEST_F(Settings, LoneCarriageReturnAtTheEndStaysALineEnding) {
  const struct {
    std::string before, after;
  } cases[] = {
      {"[General]\r\nUnit=cm\r\nBallDiameter=6.5\r",
       "[General]\r\nUnit=cm\r\nBallDiameter=6.5\r\n[Tools]\r\nLeft=10\r\n"},
      {"[Tools]\r\nTop=2\r", "[Tools]\r\nTop=2\r\nLeft=10\r\n"},
      {"[Tools]\nTop=2\r", "[Tools]\nTop=2\r\nLeft=10\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    WriteText(Ini, c.before);
    WriteIniInteger("Tools", "Left", 10);
    EXPECT_EQ(ReadText(Ini), c.after);
    EXPECT_EQ(ReadIniInteger("Tools", "Left", 0), 10);
  }
  EXPECT_EQ(ReadIniInteger("Tools", "Top", 0), 2);
  WriteText(Ini, cases[0].before);
  WriteIniInteger("Tools", "Left", 10);
  EXPECT_EQ(ReadIniFloat("General", "BallDiameter", 5.0), 6.5);
  EXPECT_EQ(ReadIniString("General", "Unit", "mm"), "cm");
}

// A pipe, a device or a link to one is no settings file: reads give the
// defaults at once and say so once, writes are refused and leave it as it is.
TEST_F(Settings, OnlyRegularFilesAreReadOrReplaced) {
  std::vector<std::string> notices;
  const TIniNoticeHandler record = [&](const std::string& text) { notices.push_back(text); };
  const TIniNoticeHandler previous = SetIniNoticeHandler(record);
  const std::string realFile = Dir + "/real.ini";
  WriteText(realFile, "[Tools]\nLeft=7\n");
  const struct {
    const char* name;
    std::function<void()> make;
    std::function<bool()> unchanged;
  } cases[] = {
      {"pipe", [&] { mkfifo(Ini.c_str(), 0600); }, [&] { return fs::is_fifo(Ini); }},
      {"link to a device", [&] { fs::create_symlink("/dev/null", Ini); },
       [&] { return fs::is_symlink(Ini) && fs::is_character_file("/dev/null"); }},
      {"link to nothing", [&] { fs::create_symlink(Dir + "/missing.ini", Ini); },
       [&] { return fs::is_symlink(Ini) && !fs::exists(Dir + "/missing.ini"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Ini);
    notices.clear();
    SetIniNoticeHandler(record);  // says it anew
    c.make();
    EXPECT_EQ(ReadIniInteger("Tools", "Left", 3), 3);
    EXPECT_EQ(ReadIniString("General", "Unit", "mm"), "mm");
    ExpectWriteFails(Ini);
    EXPECT_TRUE(c.unchanged());
    if (std::string(c.name) != "link to nothing") {
      ASSERT_EQ(notices.size(), 1u) << "said once";
      EXPECT_EQ(notices[0], "Die Einstellungsdatei " + Ini +
                                " ist keine gewöhnliche Datei; es gelten die Voreinstellungen");
    }
  }
  // A link to a regular file is followed (kept as a link, written where it points).
  fs::remove(Ini);
  fs::create_symlink(realFile, Ini);
  EXPECT_EQ(ReadIniInteger("Tools", "Left", 0), 7);
  WriteIniInteger("Tools", "Left", 8);
  EXPECT_EQ(ReadText(realFile), "[Tools]\nLeft=8\n");
  SetIniNoticeHandler(previous);
}

// The program file's folder is found by its bytes, whatever their encoding.
TEST_F(Settings, ProgramFolderThatIsNotUtf8) {
  const std::string folder = Dir + "/prog_\xe4";
  fs::create_directory(folder);
  SetProgramFilePath(folder + "/korvella");
  EXPECT_EQ(IniFilePath(), folder + "/korvella.ini");
  WriteIniInteger("Tools", "Left", 4);
  EXPECT_EQ(ReadText(folder + "/korvella.ini"), "[Tools]\nLeft=4\n");
  EXPECT_EQ(ReadIniInteger("Tools", "Left", 0), 4);
  // The running program is found as well.
  SetProgramFilePath("");
  EXPECT_FALSE(IniFilePath().empty());
  EXPECT_EQ(IniFilePath().front(), '/');
}

// An installed program (its folder not writable by its user) keeps its
// settings in the user's configuration folder; a file beside the program,
// or a folder that can be written, stays first.
TEST_F(Settings, InstalledProgramUsesTheUserConfigurationFolder) {
  const std::string installed = Dir + "/usr-bin";
  fs::create_directory(installed);
  fs::permissions(installed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::others_read);
  std::string folder = installed;
  if (access(installed.c_str(), W_OK) == 0) folder = "/proc/sys";  // root writes anywhere but on read-only mounts
  if (access(folder.c_str(), W_OK) == 0) GTEST_SKIP() << "no folder here refuses to be written";
  const std::string config = Dir + "/config";
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = savedConfig ? savedConfig : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  SetProgramFilePath(folder + "/korvella");
  EXPECT_EQ(IniFilePath(), config + "/korvella/korvella.ini");
  WriteIniInteger("Tools", "Left", 9);  // the folder is made
  EXPECT_EQ(ReadText(config + "/korvella/korvella.ini"), "[Tools]\nLeft=9\n");
  EXPECT_EQ(ReadIniInteger("Tools", "Left", 0), 9);
  // Without XDG_CONFIG_HOME: ~/.config; a relative one does not count.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(UserConfigFolder(), std::string(std::getenv("HOME")) + "/.config");
  // The folder beside the program comes first whenever it can be written.
  SetProgramFilePath(Dir + "/korvella");
  EXPECT_EQ(IniFilePath(), Dir + "/korvella.ini");
  if (savedConfig)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  fs::permissions(installed, fs::perms::owner_all);
}
