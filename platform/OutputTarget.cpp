#include "platform/OutputTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FilePath.h"

namespace {

// The first bytes of a regular file; a pipe in its place is never read.
std::string Head(const std::string& path, size_t size) {
  TOpenResult result = TOpenResult::Failed;
  int error = 0;
  const int fd = OpenRegularDescriptor(path, result, error);
  if (fd < 0) return {};
  std::string head(size, '\0');
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, head.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  head.resize(done);
  return head;
}

bool IsPicture(const std::string& head) {
  const auto starts = [&](std::string_view magic) { return head.starts_with(magic); };
  using namespace std::string_view_literals;
  return starts("BM"sv) || starts("\x89PNG"sv) || starts("\xFF\xD8\xFF"sv) || starts("II*\0"sv) ||
         starts("MM\0*"sv) || starts("GIF8"sv) || (starts("RIFF"sv) && head.substr(8, 4) == "WEBP");
}

const char* ContentName(TFileContent content) {
  switch (content) {
    case TFileContent::Picture: return "ein Bild";
    case TFileContent::Measurement: return "eine gespeicherte Messung";
    case TFileContent::Other: break;
  }
  return "";
}

}  // namespace

TFileContent FileContentOf(const std::string& path) {
  const std::string head = Head(path, 4096);
  if (IsPicture(head)) return TFileContent::Picture;
  if (head.find("\"korvella-measurement\"") != std::string::npos) return TFileContent::Measurement;
  return TFileContent::Other;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string OutputRefusal(const std::string& output, TFileContent writes, const std::vector<std::string>& inputs) {
  struct stat info {};
  if (stat(output.c_str(), &info) != 0) return {};
  for (const std::string& input : inputs)
    if (SameFile(output, input))
      return output + " ist die Eingabedatei " + input + " und wird nicht überschrieben.";
  const TFileContent holds = FileContentOf(output);
  if (holds != TFileContent::Other && holds != writes)
    return output + " enthält " + ContentName(holds) + " und wird nicht überschrieben.";
  return {};
}
