// The one writer of every output, and the check that keeps outputs off the
// files a user wants kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/OutputTarget.h"
#include "platform/TemporaryFiles.h"

namespace fs = std::filesystem;

namespace {

// Removes any leftover folder of that name under the test temporary folder and recreates it empty,
// so the file counts below see only what each test and the writer leave behind.
std::string Folder(const std::string& name) {
  const std::string folder = TestTempDir() + "/atomic-" + name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string Text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Counts the entries directly in the folder, not below it; a temporary file left beside the output
// would raise the count above one.
size_t FileCount(const std::string& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// True only when the device reports every byte written; the writer lambdas below return this as
// their success.
bool WriteText(QIODevice& file, const std::string& text) {
  return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

}  // namespace

// A write that fails halfway leaves the earlier file, or none, and nothing beside it.
TEST(WriteFileAtomically, FailedWriteLeavesTheEarlierFileOrNone) {
  const std::string folder = Folder("failed");
  const std::string kept = folder + "/kept.csv", fresh = folder + "/fresh.csv";
  Write(kept, "earlier\n");
  for (const std::string& path : {kept, fresh}) {
    SCOPED_TRACE(path);
    // The writer puts bytes in and then reports failure, for a file that exists and for one that
    // does not yet exist; both must throw.
    EXPECT_THROW(WriteFileAtomically(path, [](QIODevice& file) { return WriteText(file, "half") && false; }),
                 EFCreateError);
  }
  EXPECT_EQ(Text(kept), "earlier\n");
  EXPECT_FALSE(fs::exists(fresh));
  // One entry means no temporary file was left and the fresh file was never created.
  EXPECT_EQ(FileCount(folder), 1u);

  // A successful write replaces the content and still leaves a single file in the folder.
  WriteFileAtomically(kept, [](QIODevice& file) { return WriteText(file, "new\n"); });
  EXPECT_EQ(Text(kept), "new\n");
  EXPECT_EQ(FileCount(folder), 1u);
}

// A link stays a link, its target replaced; a pipe in the file's place is not written.
TEST(WriteFileAtomically, FollowsLinksAndReplacesOnlyRegularFiles) {
  const std::string folder = Folder("links");
  Write(folder + "/real.csv", "old");
  fs::create_symlink(folder + "/real.csv", folder + "/link.csv");
  WriteFileAtomically(folder + "/link.csv", [](QIODevice& file) { return WriteText(file, "new"); });
  EXPECT_TRUE(fs::is_symlink(folder + "/link.csv"));
  EXPECT_EQ(Text(folder + "/real.csv"), "new");

  // A named pipe is not a regular file, so the writer must refuse to replace it.
  ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
  EXPECT_THROW(WriteFileAtomically(folder + "/pipe", [](QIODevice& file) { return WriteText(file, "x"); }),
               EFCreateError);
  EXPECT_TRUE(fs::is_fifo(folder + "/pipe"));
}

// An interrupt while a file is being written removes the temporary file
// and ends the program as the signal would have; the earlier file stays.
TEST(TemporaryFiles, InterruptRemovesThemAndEndsTheProgram) {
  const std::string folder = Folder("interrupt");
  Write(folder + "/table.csv", "earlier\n");
  // The child does the write and raises the signal, so the test process itself survives and can
  // inspect how the child ended.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TAtomicFile file(folder + "/table.csv");
    // A failed open or surviving the signal ends the child normally with its own code, which fails
    // the signalled check below.
    if (!file.Open()) _exit(3);
    file.Device().write("half");
    // Flushing puts the half-written bytes into the temporary file before the signal, so its
    // removal is what the file count shows.
    file.Device().flush();
    raise(SIGINT);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(Text(folder + "/table.csv"), "earlier\n");
  // Only the earlier file remains: the temporary file was removed before the program ended.
  EXPECT_EQ(FileCount(folder), 1u);
}

TEST(OutputRefusal, KeepsInputsPicturesAndMeasurements) {
  const std::string folder = Folder("refusal");
  const std::string photo = folder + "/photo.jpg", other = folder + "/other.png", saved = folder + "/m.json",
                    table = folder + "/t.csv", link = folder + "/link.csv";
  Write(photo, std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg");
  Write(other, "\x89PNG\r\n");
  Write(saved, R"({"format":"korvella-measurement","version":1})");
  Write(table, "file,error\n");
  fs::create_symlink(photo, link);
  const struct {
    std::string output;
    TFileContent writes;
    std::string refusal;  // empty: may be written
  } cases[] = {
      {folder + "/new.csv", TFileContent::Other, ""},
      {table, TFileContent::Other, ""},
      {photo, TFileContent::Picture, photo + " ist die Eingabedatei " + photo + " und wird nicht überschrieben."},
      {link, TFileContent::Other, link + " ist die Eingabedatei " + photo + " und wird nicht überschrieben."},
      {other, TFileContent::Other, other + " enthält ein Bild und wird nicht überschrieben."},
      {other, TFileContent::Measurement, other + " enthält ein Bild und wird nicht überschrieben."},
      {other, TFileContent::Picture, ""},
      {saved, TFileContent::Picture, saved + " enthält eine gespeicherte Messung und wird nicht überschrieben."},
      {saved, TFileContent::Measurement, ""},
  };
  // The photo is the only input passed. The cases show a link is compared by its target, a picture
  // file refuses other content, and a saved measurement refuses pictures.
  for (const auto& c : cases) EXPECT_EQ(OutputRefusal(c.output, c.writes, {photo}), c.refusal) << c.output;
}
