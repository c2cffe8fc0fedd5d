#include "imaging/PictureMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "platform/Errors.h"
#include "platform/MemoryLimit.h"
#include "platform/NumberText.h"

namespace {

uint64_t MemoryLimitOverride = 0;

void AdviseHugePages(QImage& image) {
#ifdef __linux__
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(image.bits());
  const uintptr_t end = begin + static_cast<uintptr_t>(image.sizeInBytes());
  const uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1), to = end & ~(kHuge - 1);
  if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)image;
#endif
}

}  // namespace

std::string GigabyteText(uint64_t bytes) { return FormatFloat("#0.0", static_cast<double>(bytes) / 1e9) + " GB"; }

uint64_t PictureMemoryLimit() {
  return MemoryLimitOverride != 0 ? MemoryLimitOverride : AvailableMemory();
}

void SetPictureMemoryLimit(uint64_t bytes) { MemoryLimitOverride = bytes; }

uint64_t PictureWorkingBytes(int32_t width, int32_t height) {
  auto pictureBytes = [](uint64_t w, uint64_t h) { return (3 * w + 3) / 4 * 4 * h; };
  const uint64_t w = static_cast<uint64_t>(std::max(width, 0)), h = static_cast<uint64_t>(std::max(height, 0));
  const uint64_t full = pictureBytes(w, h), half = pictureBytes(w / 2, h / 2);
  // Halving holds both pictures; the run then holds the halved one and its planes.
  return std::max(full + half, half + kDetectionBytesPerPixel * (w / 2) * (h / 2));
}

void CheckPictureMemory(int32_t width, int32_t height) {
  const uint64_t needed = PictureWorkingBytes(width, height), available = PictureMemoryLimit();
  if (needed > available)
    throw EOutOfMemory("ein Bild von " + std::to_string(width) + " × " + std::to_string(height) +
                       " Pixeln braucht etwa " + GigabyteText(needed) + ", verfügbar sind " +
                       GigabyteText(available));
}

QImage NewPicture(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return QImage();
  const uint64_t bytesPerLine = (3 * static_cast<uint64_t>(width) + 3) / 4 * 4;
  if (bytesPerLine > INT32_MAX || bytesPerLine * static_cast<uint64_t>(height) > PictureMemoryLimit())
    throw EOutOfMemory();
  QImage image;
  try {
    image = QImage(width, height, QImage::Format_BGR888);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  if (image.isNull()) throw EOutOfMemory();
  AdviseHugePages(image);
  return image;
}
