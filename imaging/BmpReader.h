#pragma once
// Decodes a bitmap (BMP) file into a 24-bit picture. Every variant the format
// defines for still pictures is read: core, info, V2..V5 and OS/2 2.x
// headers; 1, 2, 4 and 8 bits with palette, RLE4, RLE8, 16 and 32 bits plain
// or with bit fields, 24 bits; bottom-up and top-down rows.
// Unlike a lenient reader it never invents pixels: a file that ends before its
// pixels do is refused, and pixels an RLE stream skips take palette colour 0,
// so the same file always gives the same picture.
#include <QIODevice>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

// Reads the whole device from its start. Throws EInvalidGraphic for anything
// that is not a complete bitmap, EOutOfMemory when the picture cannot be held
// in memory.
QImage ReadBmp(QIODevice& device);
QImage DecodeBmp(const uint8_t* data, size_t size);

// The same file read and halved on the way (2 x 2 block means, see
// HalvePicture): the picture at full size is never held, only two of its rows
// at a time (a run-length encoded one is decoded whole first). The same
// errors as ReadBmp; Width and Height are the file's extents.
struct THalvedBmp {
  QImage Half;
  int32_t Width = 0, Height = 0;
};
THalvedBmp ReadBmpHalved(QIODevice& device);

// A new 24-bit picture (contents undefined) whose memory is first checked
// against PictureMemoryLimit. Large pictures are backed by huge pages where
// the system offers them: touching fresh memory page by page costs more than
// decoding it. Throws EOutOfMemory; an empty size gives a null image.
QImage NewPicture(int32_t width, int32_t height);

// Bytes of memory a picture and its detection may take; larger pictures raise
// EOutOfMemory before anything is allocated. Defaults to the memory available
// now (the least of the system's, the address-space limit's and the control
// group's, see AvailableMemory).
uint64_t PictureMemoryLimit();
// Bytes in gigabytes with one decimal, for messages: "1.2 GB".
std::string GigabyteText(uint64_t bytes);
void SetPictureMemoryLimit(uint64_t bytes);  // 0 restores the default

// The detection's planes per pixel of the halved picture: two gradient
// planes of doubles (16), the accumulator (4), the grey plane and the two
// byte images of the edge detection (3).
constexpr uint64_t kDetectionBytesPerPixel = 23;

// Peak memory of opening a picture of these extents, halving it and running
// the detection on it.
uint64_t PictureWorkingBytes(int32_t width, int32_t height);
// Throws EOutOfMemory ("Zu wenig Arbeitsspeicher: ein Bild von W × H Pixeln
// braucht etwa ...") when PictureWorkingBytes exceeds PictureMemoryLimit.
void CheckPictureMemory(int32_t width, int32_t height);
