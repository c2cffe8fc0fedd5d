#pragma once
// New pictures and the memory a picture may take, for every reader and the
// halving alike.
#include <QImage>
#include <cstdint>
#include <string>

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
