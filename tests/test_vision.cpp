// The kernel's planes and bitmap conversions, the accumulator peak extraction,
// region labelling and object statistics, each checked on worked examples and
// against plain (full-scan, recursive) versions of the same steps.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "KernelFixture.h"
#include "imaging/MaskRegions.h"
#include "imaging/Vision.h"
#include "platform/Errors.h"
#include "platform/PlaneCache.h"
#include "platform/Raster.h"
#include "reference/Labelling.h"

namespace {


// One accumulator cell to preset, given as its column, row and vote value, used to build the
// peak-extraction cases.
struct TCell {
  int32_t X, Y, Value;
};

// The planes copied out of a kernel, for the plain reference versions.
struct TPlanes {
  // Both planes are indexed x-major, as x * Height + y, which is the layout the kernel itself uses
  // (GreyPlane()[2 * 3 + 1] is cell 2,1 of a kernel three rows high). G and A return references,
  // so the plain versions below can rewrite cells in place.
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Grey;
  std::vector<int32_t> Accu;
  uint8_t& G(int32_t x, int32_t y) { return Grey[static_cast<size_t>(x) * Height + y]; }
  int32_t& A(int32_t x, int32_t y) { return Accu[static_cast<size_t>(x) * Height + y]; }
};

// The copy runs with x outside and y inside, so each push_back lands at x * Height + y, the index
// G and A compute. In a 4 x 3 kernel, cell 2,1 is the eighth value pushed, index 7.
TPlanes PlanesOf(const CVisionKernel& k) {
  TPlanes p{k.Width, k.Height, {}, {}};
  for (int32_t x = 0; x < k.Width; ++x)
    for (int32_t y = 0; y < k.Height; ++y) {
      p.Grey.push_back(k.GetGrey(x, y));
      p.Accu.push_back(k.GetAccu(x, y));
    }
  return p;
}

// ASSERT stops at the first cell that differs, so a wrong plane yields one message instead of one
// per cell.
void ExpectSamePlanes(const CVisionKernel& k, TPlanes& expected, const std::string& what) {
  for (int32_t x = 0; x < k.Width; ++x)
    for (int32_t y = 0; y < k.Height; ++y) {
      ASSERT_EQ(k.GetGrey(x, y), expected.G(x, y)) << what << " Grey at " << x << "," << y;
      ASSERT_EQ(k.GetAccu(x, y), expected.A(x, y)) << what << " Accu at " << x << "," << y;
    }
}

// --- Plain versions: eleven full scans and recursive floods -------------------

void RefFloodPeak(TPlanes& p, int32_t x, int32_t y, int32_t minLevel) {
  // Row 0 and column 0 are never flooded, while the last row and column are, which is what the
  // "row reaches the last column, not column 0" case expects.
  if (x <= 0 || x >= p.Width || y <= 0 || y >= p.Height) return;
  if (p.A(x, y) < minLevel) return;
  // With a positive minLevel, zeroing the cell before recursing makes it fail the level test on
  // any later visit, so each cell is entered once. Every shape in the comparison test uses a level
  // of at least 1.
  p.A(x, y) = 0;
  p.G(x, y) = 255;
  // Only the four side neighbours are followed, so cells that touch only at a corner stay
  // separate.
  RefFloodPeak(p, x - 1, y, minLevel);
  RefFloodPeak(p, x + 1, y, minLevel);
  RefFloodPeak(p, x, y - 1, minLevel);
  RefFloodPeak(p, x, y + 1, minLevel);
}

// Grey is cleared first and then passes + 1 searches run, so passes = -1 only clears Grey. A
// flooded peak reads 0 afterwards, which lets the next pass find the next strongest cluster.
void RefExtractPeaks(TPlanes& p, int32_t minPeak, int32_t minLevel, int32_t passes) {
  std::fill(p.Grey.begin(), p.Grey.end(), 0);
  for (int32_t pass = 0; pass <= passes; ++pass) {
    // Starting one above INT32_MIN means a window holding only INT32_MIN finds no peak, px stays
    // -1, and that pass floods nothing.
    int32_t best = -2147483647, px = -1, py = -1;
    // The window is x in 3..Width-4 and y in 3..Height-4. A 6-wide kernel gives 3..2, which is
    // empty. A 7 x 7 kernel gives the single cell 3,3. Because the comparison is strict and the
    // scan runs x-outer, a tie goes to the smaller x, then to the smaller y.
    for (int32_t x = 3; x <= p.Width - 4; ++x)
      for (int32_t y = 3; y <= p.Height - 4; ++y)
        if (p.A(x, y) > best) {
          best = p.A(x, y);
          px = x;
          py = y;
        }
    // The peak must lie strictly above minPeak, so 40 does not start a flood at minPeak 40. A peak
    // above minPeak but below minLevel is rejected at once by the level test in RefFloodPeak and
    // floods nothing.
    if (px >= 0 && p.A(px, py) > minPeak) RefFloodPeak(p, px, py, minLevel);
  }
}

// Eight neighbours are followed. Cells in the last column or last row are refused, while row 0 and
// column 0 are allowed. Only cells still holding `from` join, so background and cells that already
// carry a label stop the flood.
void RefFloodLabel(TPlanes& p, int32_t from, int32_t to, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= p.Width - 1 || y >= p.Height - 1 || p.A(x, y) != from) return;
  p.A(x, y) = to;
  const int32_t dx[] = {-1, 1, 0, 0, -1, 1, -1, 1};
  const int32_t dy[] = {0, 0, -1, 1, -1, -1, 1, 1};
  for (int i = 0; i < 8; ++i) RefFloodLabel(p, from, to, x + dx[i], y + dy[i]);
}

// Foreground is first marked -1 and background 0. Numbers are then handed out in x-outer scan
// order.
int32_t RefLabelRegions(TPlanes& p) {
  for (int32_t x = 0; x < p.Width; ++x)
    for (int32_t y = 0; y < p.Height; ++y) p.A(x, y) = p.G(x, y) != 0 ? -1 : 0;
  int32_t counter = 0;
  for (int32_t x = 0; x < p.Width; ++x)
    for (int32_t y = 0; y < p.Height; ++y)
      if (p.A(x, y) == -1) {
        // The counter also advances for a start pixel on the last row or column, where
        // RefFloodLabel refuses it. Such a pixel uses up a number and keeps -1. In the "gap from
        // the last row" case, pixel 3,3 takes 1, so the real region becomes 2.
        ++counter;
        RefFloodLabel(p, -1, counter, x, y);
      }
  int32_t result = 0;
  for (int32_t x = 0; x < p.Width; ++x)
    for (int32_t y = 0; y < p.Height; ++y) {
      // The result is the highest label actually placed, not the counter. A lone pixel on the last
      // column uses up label 1 but gives 0.
      if (p.A(x, y) > result) result = p.A(x, y);
      // Grey keeps the low eight bits of the label, so -1 reads 255 and label 256 reads 0.
      p.G(x, y) = static_cast<uint8_t>(p.A(x, y));
    }
  return result;
}

// Separate pixel and border passes; 64-bit sums.
tLabelObjcts RefCollectObjects(TPlanes& p, int32_t n) {
  tLabelObjcts objects(n + 1);
  std::vector<int64_t> sx(n + 1), sy(n + 1);
  for (int32_t x = 1; x <= p.Width - 2; ++x)
    for (int32_t y = 1; y <= p.Height - 2; ++y) {
      const int32_t t = p.A(x, y);
      sx[t] += x;
      sy[t] += y;
      ++objects[t].Count;
    }
  for (int32_t x = 1; x <= p.Width - 2; ++x)
    for (int32_t y = 1; y <= p.Height - 2; ++y) {
      const int32_t t = p.A(x, y);
      // A labelled pixel is border when any side neighbour differs, and that neighbour may lie on
      // the outer ring. Border points are collected in x-outer, y-inner order, and background gets
      // none.
      if (t != 0 && (p.A(x - 1, y) != t || p.A(x + 1, y) != t || p.A(x, y - 1) != t ||
                     p.A(x, y + 1) != t)) {
        objects[t].Border.push_back(TPoint{x, y});
        ++objects[t].BorderCount;
      }
    }
  for (int32_t i = 0; i <= n; ++i) {
    tLabelObs& o = objects[i];
    if (o.Count <= 0) continue;
    // nearbyint rounds halves to even in the default rounding mode. Pixels at x = 2 and 3 average
    // 2.5 and give 2, while x = 3 and 4 average 3.5 and give 4.
    o.X = static_cast<int32_t>(std::nearbyint(static_cast<double>(sx[i]) / o.Count));
    o.Y = static_cast<int32_t>(std::nearbyint(static_cast<double>(sy[i]) / o.Count));
    // RMax is the largest border distance from the centroid. The minimum search then starts from
    // RMax and only decreases. A 3 x 3 block centred on 3,3 gives RMin 1 (edge middles) and RMax
    // √2 (corners). An object without border keeps 0 and 0.
    double r = 0.0;
    for (const TPoint& b : o.Border)
      if (PointDistance(b, TPoint{o.X, o.Y}) > r) r = PointDistance(b, TPoint{o.X, o.Y});
    o.RMax = r;
    for (const TPoint& b : o.Border)
      if (PointDistance(b, TPoint{o.X, o.Y}) < r) r = PointDistance(b, TPoint{o.X, o.Y});
    o.RMin = r;
  }
  return objects;
}

// Every field is compared, and IsBall must stay false because neither collection sets it.
void ExpectSameObjects(const tLabelObjcts& got, const tLabelObjcts& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(what + " entry " + std::to_string(i));
    EXPECT_EQ(got[i].X, want[i].X);
    EXPECT_EQ(got[i].Y, want[i].Y);
    EXPECT_EQ(got[i].Count, want[i].Count);
    EXPECT_EQ(got[i].BorderCount, want[i].BorderCount);
    EXPECT_EQ(got[i].RMin, want[i].RMin);
    EXPECT_EQ(got[i].RMax, want[i].RMax);
    EXPECT_EQ(got[i].Border, want[i].Border);
    EXPECT_FALSE(got[i].IsBall);
  }
}

// A mask from text rows: '#' is foreground, anything else background.
CVisionKernel MaskKernel(const std::vector<std::string>& rows) {
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = height ? static_cast<int32_t>(rows[0].size()) : 0;
  CVisionKernel k = BlankKernel(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) k.SetGrey(x, y, rows[y][x] == '#' ? 255 : 0);
  return k;
}

// Reads the VmSize line of /proc/self/status in kilobytes. stol skips the blanks after the colon
// and stops at " kB". It returns -1 when no such line is found.
long VirtualMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

// Caps the address space a little above its current size while it lives.
class TAddressSpaceCap {
 public:
  // malloc_trim(0) first asks the allocator to return free heap memory. The soft limit is then set
  // to the current size plus the headroom, converted from kB to bytes, so 64 * 1024 gives about 64
  // MiB more. Only the soft limit changes.
  explicit TAddressSpaceCap(long headroomKb) {
    malloc_trim(0);
    getrlimit(RLIMIT_AS, &FSaved);
    rlimit capped = FSaved;
    capped.rlim_cur = static_cast<rlim_t>(VirtualMemoryKb() + headroomKb) * 1024;
    // Active is false when the size cannot be read or setrlimit refuses. The tests assert on it so
    // that a missing cap does not pass silently.
    FActive = VirtualMemoryKb() > 0 && setrlimit(RLIMIT_AS, &capped) == 0;
  }
  ~TAddressSpaceCap() {
    // The saved limit is restored only when this object changed it.
    if (FActive) setrlimit(RLIMIT_AS, &FSaved);
  }
  bool Active() const { return FActive; }

 private:
  // The limit as it was before the cap, put back by the destructor.
  rlimit FSaved{};
  bool FActive = false;
};

}  // namespace

// --- Planes and bitmap conversions ------------------------------------------------

TEST(VisionKernel, GreyTakesTheChannelTheLetterSelects) {
  struct TCase {
    char Channel;
    uint8_t B, G, R;
    uint8_t Grey;
  };
  // 'c' is (77 R + 151 G + 28 B) >> 8. B 200, G 150, R 100 gives (7700 + 22650 + 5600) >> 8 =
  // 35950 >> 8 = 140. Pure red 255 gives 19635 >> 8 = 76. An unknown letter gives 0.
  const TCase cases[] = {
      {'r', 10, 20, 30, 30},   {'g', 10, 20, 30, 20},   {'b', 10, 20, 30, 10},
      {'c', 200, 150, 100, 140}, {'c', 255, 255, 255, 255}, {'c', 0, 0, 255, 76},
      {'c', 0, 255, 0, 150},   {'c', 255, 0, 0, 27},    {'x', 10, 20, 30, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("channel ") + c.Channel + " grey " + std::to_string(c.Grey));
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    // TColor takes red, green, blue, while the case lists blue, green, red as in the bitmap's
    // bytes.
    bitmap.Canvas().SetPixel(2, 1, TColor{c.R, c.G, c.B});
    const CVisionKernel k = CVisionKernel::CreateFromBitmap(bitmap, c.Channel);
    ASSERT_EQ(k.Width, 3);
    ASSERT_EQ(k.Height, 2);
    EXPECT_EQ(k.GetGrey(2, 1), c.Grey);
    // Cell 2,1 of a kernel two rows high sits at 2 * 2 + 1 = 5. The five cells before it must stay
    // 0.
    EXPECT_EQ(k.GreyPlane()[5], c.Grey);  // x * Height + y
    for (int i = 0; i < 5; ++i) EXPECT_EQ(k.GreyPlane()[i], 0) << i;
  }
}

// Every channel of random pictures whose heights lie below, on and around the
// eight-row blocks the red channel is transposed in.
TEST(VisionKernel, GreyPlaneHoldsEveryPixelsChannel) {
  // A fixed seed keeps the random pictures, and so any failure, the same on every run.
  std::mt19937 random(5);
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{5, 7}, std::pair{3, 8}, std::pair{9, 9},
                             std::pair{31, 17}, std::pair{64, 24}, std::pair{101, 77}}) {
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int i = 0; i < 3 * w; ++i) bitmap.ScanLine(y)[i] = static_cast<uint8_t>(random());
    for (const char channel : {'r', 'g', 'b', 'c'}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + channel);
      const CVisionKernel k = CVisionKernel::CreateFromBitmap(bitmap, channel);
      // The picture reader must give exactly what the bitmap conversion gives, channel by channel.
      const CVisionKernel read = CVisionKernel::CreateFromPicture(std::as_const(bitmap), channel);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          // Each pixel is three bytes in blue, green, red order, which is why 'b' takes byte 0 and
          // 'r' takes byte 2.
          const uint8_t* bgr = bitmap.ScanLine(y) + 3 * x;
          const int expected = channel == 'b' ? bgr[0] : channel == 'g' ? bgr[1] : channel == 'r' ? bgr[2]
                                             : (77 * bgr[2] + 151 * bgr[1] + 28 * bgr[0]) >> 8;
          ASSERT_EQ(k.GetGrey(x, y), expected) << x << "," << y;
          ASSERT_EQ(read.GetGrey(x, y), expected) << x << "," << y;
        }
    }
  }
}

// A picture the kernel only reads keeps its format and its shared pixels;
// one at 32 bits gives the grey of its 24-bit conversion. Plane memory kept
// from an earlier kernel is overwritten whole.
TEST(VisionKernel, PictureReadWithoutConversionOrCopy) {
  TBitmap shown;
  shown.SetSize(2000, 1100);  // a grey plane of mapped, reusable memory
  // The pixel is set before the switch to 32 bits, so the kernel must read the red 200 and blue 50
  // through that conversion.
  shown.Canvas().SetPixel(7, 9, TColor{200, 100, 50});
  shown.SetPixelFormat(TPixelFormat::pf32bit);
  TBitmap source;
  // The source shares shown's pixels. The constBits check at the end of each pass proves that
  // reading neither copied nor converted them.
  source.Assign(shown.Image());
  TPlaneCache planes;
  for (const char channel : {'b', 'r', '?'}) {
    SCOPED_TRACE(channel);
    const TPlaneCache::TUse use(planes);
    { const CVisionKernel dirty = CVisionKernel::CreateFromPicture(std::as_const(source), 'b'); }
    const CVisionKernel k = CVisionKernel::CreateFromPicture(std::as_const(source), channel);
    EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(source.Image().constBits(), shown.Image().constBits());
    EXPECT_EQ(k.GetGrey(7, 9), channel == 'b' ? 50 : channel == 'r' ? 200 : 0);
    EXPECT_EQ(k.GetGrey(8, 9), 0);
  }
}

TEST(VisionKernel, BitmapIsConvertedTo24BitsAndReachedThroughPixelAt) {
  TBitmap bitmap;
  bitmap.SetSize(5, 4);
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      bitmap.Canvas().SetPixel(x, y, TColor{uint8_t(10 * x + y), uint8_t(x), uint8_t(y)});

  // The 32-bit bitmap is converted in place to 24 bits, and PixelAt then points into that bitmap's
  // scan lines. Red is 10 x + y here, so the 'r' grey of cell 4,3 is 43.
  CVisionKernel k = CVisionKernel::CreateFromBitmap(bitmap, 'r');
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(k.GetGrey(x, y), 10 * x + y);
      EXPECT_EQ(k.PixelAt(x, y), bitmap.ScanLine(y) + 3 * x);
    }

  // Writes through PixelAt land in the bitmap and the other way round.
  uint8_t* p = k.PixelAt(4, 3);
  // Bytes go blue, green, red, so writing 1, 2, 3 reads back as red 3, green 2, blue 1.
  p[0] = 1;
  p[1] = 2;
  p[2] = 3;
  EXPECT_EQ(bitmap.Canvas().GetPixel(4, 3), (TColor{3, 2, 1}));
  bitmap.Canvas().SetPixel(1, 2, clTeal);
  // Teal has green and blue at 128 and red at 0, read back through the kernel's pointer after the
  // canvas write.
  EXPECT_EQ(k.PixelAt(1, 2)[1], 128);
  EXPECT_EQ(k.PixelAt(1, 2)[0], 128);
  EXPECT_EQ(k.PixelAt(1, 2)[2], 0);
}

TEST(VisionKernel, PlanesAreXMajorAndKeepTheLowEightBits) {
  CVisionKernel k = BlankKernel(4, 3);
  // Grey keeps the low eight bits: 300 becomes 300 - 256 = 44, and -1 becomes 255. The accumulator
  // keeps the full int32, such as -7.
  k.SetGrey(2, 1, 300);
  k.SetGrey(3, 2, -1);
  k.SetAccu(1, 2, -7);
  EXPECT_EQ(k.GetGrey(2, 1), 44);
  EXPECT_EQ(k.GreyPlane()[2 * 3 + 1], 44);
  EXPECT_EQ(k.GetGrey(3, 2), 255);
  EXPECT_EQ(k.AccuPlane()[1 * 3 + 2], -7);

  // FillGrey and ResetAccu must reach all 4 x 3 = 12 cells.
  k.FillGrey(9);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(k.GreyPlane()[i], 9);
  k.ResetAccu();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(k.AccuPlane()[i], 0);
}

TEST(VisionKernel, DrawGreyWritesTheLettersRowAtTheKernelsSize) {
  struct TCase {
    char Channel;
    TColor Pixel;  // for grey 200
  };
  const TCase cases[] = {{'r', {200, 0, 0}},
                         {'g', {0, 200, 0}},
                         {'b', {0, 0, 200}},
                         {'c', {200, 200, 200}},
                         {'?', clWhite}};  // writes nothing
  // Grey 200 at 2,1 is the pixel checked, grey 7 at 0,0 shows the 'c' copy, and the other cells
  // stay 0.
  CVisionKernel k = BlankKernel(3, 2);
  k.SetGrey(2, 1, 200);
  k.SetGrey(0, 0, 7);
  for (const TCase& c : cases) {
    for (const auto& [w, h, format] : {std::tuple{3, 2, TPixelFormat::pf24bit},
                                       std::tuple{1, 1, TPixelFormat::pf24bit},
                                       std::tuple{10, 7, TPixelFormat::pf32bit}}) {
      SCOPED_TRACE(std::string("channel ") + c.Channel + " from " + std::to_string(w) + "x" +
                   std::to_string(h));
      TBitmap bitmap;
      bitmap.SetSize(w, h);
      bitmap.SetPixelFormat(format);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bitmap.Canvas().SetPixel(x, y, clWhite);
      // Whatever the bitmap's size and format, it is expected to come out 3 x 2 at 24 bits.
      k.DrawGrey(c.Channel, bitmap);
      ASSERT_EQ(bitmap.Width(), 3);
      ASSERT_EQ(bitmap.Height(), 2);
      ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
      const uint8_t* row = bitmap.ScanLine(1);
      // An unknown letter leaves the pixel as resizing left it.
      const bool kept = w > 2 && h > 1;
      const TColor want = c.Channel == '?' && !kept ? clBlack : c.Pixel;
      // Bytes 6..8 of row 1 are pixel x = 2 in blue, green, red order, reversed here into red,
      // green, blue.
      EXPECT_EQ((TColor{row[8], row[7], row[6]}), want);
      if (c.Channel == 'c') {
        EXPECT_EQ(bitmap.Canvas().GetPixel(0, 0), (TColor{7, 7, 7}));
      }
      if (c.Channel == 'r') {
        // Cell 1,0 has grey 0, and black rather than white means drawing 'r' also clears the green
        // and blue of the white bitmap.
        EXPECT_EQ(bitmap.Canvas().GetPixel(1, 0), clBlack);
      }
    }
  }
}

TEST(VisionKernel, PlanesOfAnySizeStartZeroAndKeepEveryCell) {
  // Around 2 MB of grey: heap blocks, whole huge pages and a partial last one.
  for (const auto& [w, h] : {std::pair{1023, 2049}, std::pair{1024, 2048}, std::pair{1025, 2047},
                             std::pair{3001, 1999}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    CVisionKernel k = BlankKernel(w, h);
    // 1024 x 2048 is exactly 2 MiB of grey. 1023 x 2049 lies just under it, 1025 x 2047 just over
    // it, and 3001 x 1999 spans several huge pages.
    const size_t cells = size_t(w) * h;
    uint8_t* grey = k.GreyPlane();
    int32_t* accu = k.AccuPlane();
    ASSERT_EQ(std::count(grey, grey + cells, 0), static_cast<ptrdiff_t>(cells));
    ASSERT_EQ(std::count(accu, accu + cells, 0), static_cast<ptrdiff_t>(cells));
    for (size_t i = 0; i < cells; ++i) {
      // Grey takes i * 7 cut to eight bits, and the accumulator takes the index itself. Each cell
      // then carries its own position, so a shifted or lost block shows up.
      grey[i] = static_cast<uint8_t>(i * 7);
      accu[i] = static_cast<int32_t>(i);
    }
    // The values are read back through the moved-to kernel, so the move must carry both planes.
    const CVisionKernel moved = std::move(k);
    EXPECT_EQ(moved.GetGrey(w - 1, h - 1), static_cast<uint8_t>((cells - 1) * 7));
    EXPECT_EQ(moved.GetAccu(w - 1, h - 1), static_cast<int32_t>(cells - 1));
    // Cell w/2,0 begins column w/2, at index (w/2) * h in x-major order.
    EXPECT_EQ(moved.GetAccu(w / 2, 0), static_cast<int32_t>(size_t(w / 2) * h));
  }
}

TEST(VisionKernel, PlaneThatCannotBeAllocatedRaisesOutOfMemory) {
  // Sizes that cannot even be represented; the old plane survives.
  CVisionKernel k = BlankKernel(3, 3);
  // The value 5 marks the old plane, which must still hold it after each failed resize.
  k.SetAccu(1, 1, 5);
  // INT32_MAX squared cells cannot be represented as a size. A width of -1 is no size at all.
  for (const auto& [w, h] : {std::pair{INT32_MAX, INT32_MAX}, std::pair{-1, 3}}) {
    k.Width = w;
    k.Height = h;
    EXPECT_THROW(k.ResetAccu(), EOutOfMemory) << w << "x" << h;
  }
  k.Width = k.Height = 3;
  EXPECT_EQ(k.GetAccu(1, 1), 5);

  // Sizes the address space cannot hold.
  TAddressSpaceCap cap(64 * 1024);
  // Without an active cap, the large request would not fail, and the test would prove nothing.
  ASSERT_TRUE(cap.Active());
  // 65536 * 65536 cells * 4 bytes is 16 GiB, far above the 64 MiB of headroom.
  k.Width = k.Height = 65536;  // 16 GiB of accumulator
  EXPECT_THROW(k.ResetAccu(), EOutOfMemory);
  k.Width = k.Height = 3;
  EXPECT_EQ(k.GetAccu(1, 1), 5);
}

TEST(VisionKernel, KernelThatCannotBeAllocatedIsNotHandedOut) {
  TBitmap bitmap;
  // The bitmap itself is allocated before the cap, so only the kernel's planes have to fit in the
  // 4 MiB of headroom.
  bitmap.SetSize(6000, 6000);  // a 36 MB grey plane, always a fresh mapping
  TAddressSpaceCap cap(4 * 1024);
  ASSERT_TRUE(cap.Active());
  // CreateFromBitmap must throw rather than return a kernel without planes.
  EXPECT_THROW(CVisionKernel::CreateFromBitmap(bitmap, 'r'), EOutOfMemory);
}

// --- Accumulator peak extraction ------------------------------------------------------

TEST(PeakExtraction, FloodsTheStrongestClustersInOrder) {
  struct TCase {
    const char* Name;
    int32_t Width, Height;
    std::vector<TCell> Accu;
    int32_t MinPeak, MinLevel, Passes;
    // Cells in the set must end with grey 255 and accumulator 0. Every other cell must end with
    // grey 0 and keep its accumulator value.
    std::set<std::pair<int32_t, int32_t>> Flooded;
  };
  // Row 6 holds 30 everywhere and 60 at x = 6. The flood from 6,6 runs left only to x = 1 and
  // right to the last column, x = 11.
  std::vector<TCell> row6;
  for (int32_t x = 0; x < 12; ++x) row6.push_back({x, 6, x == 6 ? 60 : 30});
  std::set<std::pair<int32_t, int32_t>> row6Flooded;
  for (int32_t x = 1; x < 12; ++x) row6Flooded.insert({x, 6});
  // Peak 50 at 5,5 takes its four neighbours at 25, which is at least level 20. Cell 7,5 at 19
  // lies below the level, which cuts off 8,5. With more passes, 45 > 40 makes 8,5 the next peak,
  // which floods alone. With Passes 0, only the first cluster goes.
  const std::vector<TCell> example = {{5, 5, 50}, {4, 5, 25}, {6, 5, 25}, {5, 4, 25},
                                      {5, 6, 25}, {7, 5, 19}, {8, 5, 45}};

  const TCase cases[] = {
      {"worked example", 12, 12, example, 40, 20, 10,
       {{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}, {8, 5}}},
      {"worked example, one pass", 12, 12, example, 40, 20, 0,
       {{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}}},
      {"only clears Grey", 12, 12, example, 40, 20, -1, {}},
      {"40 is not above 40", 12, 12, {{5, 5, 40}}, 40, 20, 10, {}},
      {"tie: smaller x first", 12, 12, {{4, 6, 50}, {6, 4, 50}}, 40, 20, 0, {{4, 6}}},
      {"tie: then the other", 12, 12, {{4, 6, 50}, {6, 4, 50}}, 40, 20, 1, {{4, 6}, {6, 4}}},
      {"x = 2 never starts", 12, 12, {{2, 5, 100}}, 40, 20, 10, {}},
      {"y = Height - 3 never starts", 12, 12, {{5, 9, 100}}, 40, 20, 10, {}},
      {"x = 2 reached from inside", 12, 12, {{2, 5, 100}, {3, 5, 50}}, 40, 20, 10,
       {{2, 5}, {3, 5}}},
      {"y = Height - 3 reached from inside", 12, 12, {{5, 9, 100}, {5, 8, 50}}, 40, 20, 10,
       {{5, 9}, {5, 8}}},
      {"row reaches the last column, not column 0", 12, 12, row6, 40, 20, 10, row6Flooded},
      {"diagonal cells are not joined", 12, 12, {{5, 5, 50}, {6, 6, 30}}, 40, 20, 10, {{5, 5}}},
      {"peak below the flood level floods nothing", 12, 12, {{5, 5, 15}}, 10, 20, 10, {}},
      {"window of a 6 x 12 kernel is empty", 6, 12, {{3, 5, 100}}, 40, 20, 10, {}},
      {"window of a 7 x 7 kernel is one cell", 7, 7, {{3, 3, 100}, {3, 4, 90}}, 40, 20, 10,
       {{3, 3}, {3, 4}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CVisionKernel k = BlankKernel(c.Width, c.Height);
    // Grey is preset to 7 so that the expected 0s show ExtractPeaks clears the whole grey plane.
    k.FillGrey(7);
    for (const TCell& cell : c.Accu) k.SetAccu(cell.X, cell.Y, cell.Value);
    const TPlanes before = PlanesOf(k);
    k.ExtractPeaks(c.MinPeak, c.MinLevel, c.Passes);
    for (int32_t x = 0; x < c.Width; ++x)
      for (int32_t y = 0; y < c.Height; ++y) {
        const bool flooded = c.Flooded.count({x, y}) > 0;
        ASSERT_EQ(k.GetGrey(x, y), flooded ? 255 : 0) << x << "," << y;
        // Unflooded cells are compared with the copy taken before extraction, at x * Height + y.
        ASSERT_EQ(k.GetAccu(x, y), flooded ? 0 : before.Accu[x * c.Height + y]) << x << "," << y;
      }
  }
}

TEST(PeakExtraction, MatchesElevenFullScansWithRecursiveFloods) {
  std::mt19937 random(12345);
  struct TShape {
    int32_t Width, Height, MinPeak, MinLevel, Passes;
  };
  // The shapes include a window of two cells (8 x 8), a negative minPeak with 31 passes, so even
  // weak maxima flood, and a single pass (Passes 0).
  const TShape shapes[] = {{12, 12, 40, 20, 10}, {31, 17, 40, 20, 10}, {40, 40, 40, 20, 10},
                           {9, 25, 5, 1, 3},     {20, 20, 5, 20, 10},  {40, 30, -5, 1, 30},
                           {8, 8, 40, 20, 10},   {64, 48, 40, 20, 0}};
  for (const TShape& s : shapes)
    for (int trial = 0; trial < 25; ++trial) {
      SCOPED_TRACE(std::to_string(s.Width) + "x" + std::to_string(s.Height) + " trial " +
                   std::to_string(trial));
      CVisionKernel k = BlankKernel(s.Width, s.Height);
      // Vote-like blobs on a noisy floor, with plateaus that make ties.
      std::uniform_int_distribution<int> floor(-3, 25), coord(0, 1000);
      for (int32_t x = 0; x < s.Width; ++x)
        for (int32_t y = 0; y < s.Height; ++y) k.SetAccu(x, y, floor(random));
      for (int blob = 0; blob < 6; ++blob) {
        const int32_t cx = coord(random) % s.Width, cy = coord(random) % s.Height;
        const int32_t peak = 30 + coord(random) % 50, r = 1 + coord(random) % 4;
        // The value falls by 5 * d / 2 * 2, which truncates: distances 1, 2 and 3 give 4, 10 and
        // 14. Overlapping blobs then produce the equal values that test tie-breaking.
        for (int32_t x = std::max(0, cx - r); x <= std::min(s.Width - 1, cx + r); ++x)
          for (int32_t y = std::max(0, cy - r); y <= std::min(s.Height - 1, cy + r); ++y)
            k.SetAccu(x, y, peak - 5 * (std::abs(x - cx) + std::abs(y - cy)) / 2 * 2);
      }
      // Every fifth trial puts INT32_MIN on 3,3, the first cell of the window, which tests the
      // scan's starting value.
      if (trial % 5 == 0) k.SetAccu(3, 3, INT32_MIN);
      TPlanes expected = PlanesOf(k);
      RefExtractPeaks(expected, s.MinPeak, s.MinLevel, s.Passes);
      k.ExtractPeaks(s.MinPeak, s.MinLevel, s.Passes);
      ExpectSamePlanes(k, expected, "peaks");
    }
}

TEST(PeakExtraction, PictureSizedRegionFloodsWithoutDeepRecursion) {
  const int32_t size = 3000;
  CVisionKernel k = BlankKernel(size, size);
  // Every cell qualifies, so one flood must cover about nine million cells. The kernel has to do
  // this without one nested call per cell.
  std::fill(k.AccuPlane(), k.AccuPlane() + size_t(size) * size, 100);
  k.ExtractPeaks(40, 20, 10);
  for (int32_t i = 0; i < size; ++i) {
    ASSERT_EQ(k.GetGrey(0, i), 0);
    ASSERT_EQ(k.GetAccu(0, i), 100);
    ASSERT_EQ(k.GetGrey(i, 0), 0);
  }
  int64_t flooded = 0;
  for (size_t i = 0; i < size_t(size) * size; ++i) flooded += k.GreyPlane()[i] == 255;
  // Only row 0 and column 0 are left out, so (3000 - 1)^2 = 8,994,001 cells turn 255. The zero at
  // the last corner shows the last row and column are reached.
  EXPECT_EQ(flooded, int64_t(size - 1) * (size - 1));
  EXPECT_EQ(k.GetAccu(size - 1, size - 1), 0);
}

TEST(PeakExtraction, FloodLevelOfZeroStillEnds) {
  // Emptied cells would qualify again at this level; each cell still joins
  // at most once, so the flood covers the area once and stops.
  CVisionKernel k = BlankKernel(12, 12);
  // Every other cell is 0, which already meets level 0, so the flood spreads over all 11 x 11
  // cells with x ≥ 1 and y ≥ 1.
  k.SetAccu(5, 5, 50);
  k.ExtractPeaks(40, 0, 10);
  for (int32_t x = 0; x < 12; ++x)
    for (int32_t y = 0; y < 12; ++y)
      EXPECT_EQ(k.GetGrey(x, y), (x >= 1 && y >= 1) ? 255 : 0) << x << "," << y;
}

// --- Region labelling -----------------------------------------------------------------

TEST(RegionLabelling, NumbersEightConnectedRegionsInScanOrder) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Mask;    // '#' foreground
    // Strings are rows indexed [y][x]. '-' is a mask pixel left at -1, which reads 255 in grey.
    std::vector<std::string> Labels;  // digits; '-' for an unlabelled mask pixel (-1)
    int32_t Result;
  };
  // In "unlabelled pixel does not join", pixel 2,3 lies on the last row and uses up label 2. It
  // touches 1,2 and 3,2 only at corners, but being unlabelled it does not join them, so they
  // become 1 and 3.
  const TCase cases[] = {
      {"empty", {".....", ".....", "....."}, {"00000", "00000", "00000"}, 0},
      {"corner contact joins", {".....", ".#...", "..#..", "....."},
       {"00000", "01000", "00100", "00000"}, 1},
      {"numbered by first pixel, x outer",
       {"...#.", ".....", "#....", "....."},
       {"00020", "00000", "10000", "00000"}, 2},
      {"lone pixel on the last column", {"....#", ".....", "....."},
       {"0000-", "00000", "00000"}, 0},
      {"gap from the last row",
       {"......", "....#.", "....#.", "...#.."},
       {"000000", "000020", "000020", "000-00"}, 2},
      {"unlabelled pixel does not join",
       {"......", "......", ".#.#..", "..#..."},
       {"000000", "000000", "010300", "00-000"}, 3},
      {"whole mask", {"####", "####", "####"}, {"111-", "111-", "----"}, 1},
      {"first column", {"#...", "#...", "...."}, {"1000", "1000", "0000"}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CVisionKernel k = MaskKernel(c.Mask);
    // The stray 99 must be overwritten with the label plane's value, 0 or -1.
    k.SetAccu(0, 0, 99);  // previous contents are overwritten
    EXPECT_EQ(LabelRegions(k), c.Result);
    for (int32_t y = 0; y < k.Height; ++y)
      for (int32_t x = 0; x < k.Width; ++x) {
        const char ch = c.Labels[y][x];
        const int32_t label = ch == '-' ? -1 : ch - '0';
        EXPECT_EQ(k.GetAccu(x, y), label) << x << "," << y;
        EXPECT_EQ(k.GetGrey(x, y), static_cast<uint8_t>(label)) << x << "," << y;
      }
  }
}

TEST(RegionLabelling, MoreThan255RegionsWrapInGrey) {
  // Isolated pixels at odd x and odd y: 20 x 15 = 300 regions.
  CVisionKernel k = BlankKernel(42, 32);
  // Odd x from 1 to 39 gives 20 columns, and odd y from 1 to 29 gives 15 rows. Each pixel is its
  // own region.
  for (int32_t x = 1; x < 40; x += 2)
    for (int32_t y = 1; y < 30; y += 2) k.SetGrey(x, y, 1);
  EXPECT_EQ(LabelRegions(k), 300);
  int32_t expected = 0;
  for (int32_t x = 1; x < 40; x += 2)
    for (int32_t y = 1; y < 30; y += 2) {
      ++expected;
      ASSERT_EQ(k.GetAccu(x, y), expected);
      ASSERT_EQ(k.GetGrey(x, y), expected % 256);
    }
  // Labels run x-outer, so x = 35, y = 1 gets 17 * 15 + 1 = 256, which wraps to grey 0.
  EXPECT_EQ(k.GetAccu(35, 1), 256);
  EXPECT_EQ(k.GetGrey(35, 1), 0);
}

TEST(RegionLabelling, MatchesRecursiveFloodAndPlainStatistics) {
  std::mt19937 random(777);
  for (const auto& [w, h] : {std::pair{5, 4}, std::pair{17, 13}, std::pair{40, 30},
                             std::pair{1, 9}, std::pair{9, 2}, std::pair{33, 33},
                             std::pair{131, 97}})
    for (int density : {5, 30, 55, 80, 97})
      for (int trial = 0; trial < 6; ++trial) {
        const std::string what = std::to_string(w) + "x" + std::to_string(h) + " density " +
                                 std::to_string(density) + " trial " + std::to_string(trial);
        CVisionKernel k = BlankKernel(w, h);
        std::uniform_int_distribution<int> percent(0, 99), value(1, 255);
        for (int32_t x = 0; x < w; ++x)
          for (int32_t y = 0; y < h; ++y)
            if (percent(random) < density) k.SetGrey(x, y, value(random));
        TPlanes expected = PlanesOf(k);
        const int32_t n = LabelRegions(k);
        // The count, both planes and the collected objects must all match the plain versions.
        ASSERT_EQ(n, RefLabelRegions(expected)) << what;
        ExpectSamePlanes(k, expected, what);
        tLabelObjcts objects;
        CollectObjects(k, n, objects);
        ExpectSameObjects(objects, RefCollectObjects(expected, n), what);
      }
}

TEST(RegionLabelling, PictureSizedRegionLabelsWithoutDeepRecursion) {
  const int32_t size = 3000;
  CVisionKernel k = BlankKernel(size, size);
  k.FillGrey(1);
  // The whole picture is foreground. Row 0 and column 0 join label 1, while the last row and
  // column stay -1 and grey 255.
  ASSERT_EQ(LabelRegions(k), 1);
  for (int32_t i = 0; i < size; ++i) {
    ASSERT_EQ(k.GetAccu(i, size - 1), -1);
    ASSERT_EQ(k.GetGrey(size - 1, i), 255);
    if (i < size - 1) {
      ASSERT_EQ(k.GetAccu(i, 0), 1);
    }
  }
  tLabelObjcts objects;
  CollectObjects(k, 1, objects);
  ASSERT_EQ(objects.size(), 2u);
  const tLabelObs& o = objects[1];
  // Only the interior is counted: 2998 * 2998 pixels, whose coordinates average 1499.5.
  EXPECT_EQ(o.Count, (size - 2) * (size - 2));
  EXPECT_EQ(o.X, 1500);  // Round(1499.5)
  EXPECT_EQ(o.Y, 1500);
  // Only the pixels beside the unlabelled last column and row are border.
  ASSERT_EQ(o.BorderCount, 2 * (size - 2) - 1);
  // Border points run x-outer. Columns 1..size-3 each give only their bottom pixel, which fills
  // indices 0..size-4. The last interior column, x = size-2, follows from y = 1 at index size-3.
  EXPECT_EQ(o.Border.front(), (TPoint{1, size - 2}));
  EXPECT_EQ(o.Border[size - 4], (TPoint{size - 3, size - 2}));
  EXPECT_EQ(o.Border[size - 3], (TPoint{size - 2, 1}));
  EXPECT_EQ(o.Border.back(), (TPoint{size - 2, size - 2}));
  // Every interior pixel belongs to label 1, so the background has no pixel and no border.
  EXPECT_TRUE(objects[0].Border.empty());
  EXPECT_EQ(objects[0].Count, 0);
}

// The run-based collection against the label plane's numbering and
// statistics: random masks of every density on odd and degenerate sizes,
// and the shapes whose numbering has a catch (cells of the last row and
// column, which no region reaches but which use up numbers; regions joined
// only diagonally; a region filling the picture; more than 255 regions).
TEST(RegionLabelling, RunsGiveTheObjectsOfTheLabelPlane) {
  using TPaint = bool (*)(int32_t x, int32_t y, int32_t w, int32_t h);
  // Each shape takes the pixel and the picture size and tells whether the pixel is foreground.
  const std::pair<const char*, TPaint> shapes[] = {
      {"filled", [](int32_t, int32_t, int32_t, int32_t) { return true; }},
      {"last row and column", [](int32_t x, int32_t y, int32_t w, int32_t h) { return x == w - 1 || y == h - 1; }},
      {"checkerboard", [](int32_t x, int32_t y, int32_t, int32_t) { return (x + y) % 2 == 0; }},
      {"diagonal stripes", [](int32_t x, int32_t y, int32_t, int32_t) { return (x + 2 * y) % 5 == 0; }},
      {"dots", [](int32_t x, int32_t y, int32_t, int32_t) { return x % 2 == 0 && y % 3 == 0; }},
      {"frame", [](int32_t x, int32_t y, int32_t w, int32_t h) { return x < 2 || y < 2 || x > w - 4 || y > h - 4; }},
  };
  std::mt19937 random(4242);
  std::uniform_int_distribution<int> percent(0, 99), value(1, 255);
  // The runs are collected first because LabelRegions rewrites Grey with labels. A label of 256
  // would turn back into background 0 for a later pass.
  auto expectSame = [](CVisionKernel& k, const std::string& what) {
    tLabelObjcts runs;
    TSilentObserver silent;
    CollectMaskRegions(k, runs, silent);
    tLabelObjcts plane;
    CollectObjects(k, LabelRegions(k), plane);
    ExpectSameObjects(runs, plane, what);
  };
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3}, std::pair{1, 9},
                             std::pair{9, 1}, std::pair{2, 7}, std::pair{17, 13}, std::pair{64, 3},
                             std::pair{131, 97}, std::pair{401, 299}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    // Densities 0 and 100 give an empty mask and a full one at every size.
    for (int density : {0, 3, 30, 55, 80, 100}) {
      CVisionKernel k = BlankKernel(w, h);
      for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y)
          if (percent(random) < density) k.SetGrey(x, y, value(random));
      expectSame(k, size + " density " + std::to_string(density));
    }
    for (const auto& [name, paint] : shapes) {
      CVisionKernel k = BlankKernel(w, h);
      for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y)
          if (paint(x, y, w, h)) k.SetGrey(x, y, 1);
      expectSame(k, size + " " + name);
    }
  }
}

// --- Object statistics ------------------------------------------------------------------

TEST(ObjectStatistics, CentroidsBordersAndRadii) {
  const double root2 = std::sqrt(2.0);
  struct TExpected {
    int32_t Label, X, Y, Count;
    std::vector<TPoint> Border;
    double RMin, RMax;
  };
  struct TCase {
    const char* Name;
    std::vector<std::string> Mask;
    std::vector<TExpected> Objects;  // every entry, in label order
  };
  // Background counts only interior pixels. The empty 7 x 6 mask has 5 * 4 = 20, averaging 3 and
  // 2.5, which rounds to 2. The empty 8 x 5 mask has 6 * 3 = 18, averaging 3.5, which rounds to 4.
  // In "gap label keeps zeros", pixel 3,3 on the last row uses up label 1, so entry 1 stays all
  // zeros. A region on column 0 is labelled but lies outside the interior.
  const TCase cases[] = {
      {"empty 7 x 6: background only", std::vector<std::string>(6, "......."),
       {{0, 3, 2, 20, {}, 0, 0}}},  // Round(3), Round(2.5)
      {"empty 8 x 5", std::vector<std::string>(5, "........"),
       {{0, 4, 2, 18, {}, 0, 0}}},  // Round(3.5), Round(2)
      {"single pixel",
       {".....", ".....", "..#..", ".....", "....."},
       {{0, 2, 2, 8, {}, 0, 0}, {1, 2, 2, 1, {{2, 2}}, 0, 0}}},
      {"3 x 3 block",
       {"........", "........", "..###...", "..###...", "..###...", "........", "........",
        "........"},
       {{0, 4, 4, 27, {}, 0, 0},
        {1, 3, 3, 9, {{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 4}, {4, 2}, {4, 3}, {4, 4}}, 1.0,
         root2}}},
      {"pixels at x = 2, 3 round to 2",
       {"......", "......", "..##..", "......"},
       {{0, 2, 1, 6, {}, 0, 0}, {1, 2, 2, 2, {{2, 2}, {3, 2}}, 0.0, 1.0}}},
      {"pixels at x = 3, 4 round to 4",
       {".......", ".......", "...##..", "......."},
       {{0, 3, 1, 8, {}, 0, 0}, {1, 4, 2, 2, {{3, 2}, {4, 2}}, 0.0, 1.0}}},
      {"gap label keeps zeros",
       {"........", "......#.", "......#.", "...#...."},
       {{0, 3, 2, 10, {}, 0, 0}, {1, 0, 0, 0, {}, 0, 0},
        {2, 6, 2, 2, {{6, 1}, {6, 2}}, 0.0, 1.0}}},
      {"region on the first column is not counted",
       {"....", "#...", "#...", "...."}, {{0, 2, 2, 4, {}, 0, 0}, {1, 0, 0, 0, {}, 0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CVisionKernel k = MaskKernel(c.Mask);
    const int32_t n = LabelRegions(k);
    tLabelObjcts objects;
    CollectObjects(k, n, objects);
    // The array holds n + 1 entries, one for the background and one for each label up to n.
    ASSERT_EQ(objects.size(), c.Objects.size());
    for (const TExpected& e : c.Objects) {
      SCOPED_TRACE("label " + std::to_string(e.Label));
      const tLabelObs& o = objects[e.Label];
      EXPECT_EQ(o.X, e.X);
      EXPECT_EQ(o.Y, e.Y);
      EXPECT_EQ(o.Count, e.Count);
      EXPECT_EQ(o.Border, e.Border);
      EXPECT_EQ(o.BorderCount, static_cast<int32_t>(e.Border.size()));
      EXPECT_EQ(o.RMin, e.RMin);
      EXPECT_EQ(o.RMax, e.RMax);
      EXPECT_FALSE(o.IsBall);
    }
  }
}

TEST(ObjectStatistics, BackgroundCentroidOfALargePictureIsExact) {
  // The coordinate sums pass 2^31 here.
  CVisionKernel k = BlankKernel(1802, 1800);
  // The background alone covers x 1..1800 on 1798 rows. Its x sum, 1798 * 1,620,900 =
  // 2,914,378,200, passes 2^31.
  ASSERT_EQ(LabelRegions(k), 0);
  tLabelObjcts objects;
  CollectObjects(k, 0, objects);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].Count, 1800 * 1798);
  EXPECT_EQ(objects[0].X, 900);  // Round(900.5)
  EXPECT_EQ(objects[0].Y, 900);  // Round(899.5)
}

TEST(ObjectStatistics, ArrayIsRebuiltAndForeignLabelsAreIgnored) {
  CVisionKernel k = MaskKernel({".....", ".#...", ".....", "...#.", "....."});
  const int32_t n = LabelRegions(k);
  ASSERT_EQ(n, 2);
  // The stale border, IsBall flag and RMax in the reused array must all be replaced, so it ends
  // equal to the fresh one.
  tLabelObjcts fresh, reused(5);
  reused[1].Border.push_back(TPoint{9, 9});
  reused[1].IsBall = true;
  reused[2].RMax = 7;
  CollectObjects(k, n, fresh);
  CollectObjects(k, n, reused);
  ExpectSameObjects(reused, fresh, "reused");

  // A label count below the labels present leaves the others out.
  tLabelObjcts fewer;
  // With n = 1, labels above 1 are ignored, and only the background and label 1 are kept.
  CollectObjects(k, 1, fewer);
  ASSERT_EQ(fewer.size(), 2u);
  EXPECT_EQ(fewer[1].Count, 1);
  // A negative count leaves no entry at all, not even the background.
  CollectObjects(k, -1, fewer);
  EXPECT_TRUE(fewer.empty());
}

TEST(PointDistance, SquaresAreSummedWithoutOverflow) {
  struct TCase {
    TPoint A, B;
    double Distance;
  };
  // 46341^2 = 2,147,488,281 is already above INT32_MAX. The INT32_MIN to INT32_MAX difference,
  // 4294967295, does not fit in an int32 either, so the differences and squares need a wider type.
  const TCase cases[] = {
      {{0, 0}, {3, 4}, 5.0},
      {{3, 4}, {0, 0}, 5.0},
      {{-2, 7}, {-2, 7}, 0.0},
      {{0, 0}, {46341, 0}, 46341.0},
      {{0, 0}, {40000, 40000}, std::sqrt(3200000000.0)},
      {{-30000, -30000}, {30000, 30000}, std::sqrt(7200000000.0)},
      {{INT32_MIN, 0}, {INT32_MAX, 0}, 4294967295.0},
      {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, std::sqrt(2.0 * 4294967295.0 * 4294967295.0)},
  };
  for (const TCase& c : cases)
    EXPECT_DOUBLE_EQ(PointDistance(c.A, c.B), c.Distance)
        << c.A.X << "," << c.A.Y << " to " << c.B.X << "," << c.B.Y;
  // Exact equality here shows that 40000^2 + 40000^2 reaches the square root as exactly
  // 3200000000.
  EXPECT_EQ(PointDistance({0, 0}, {40000, 40000}), std::sqrt(3200000000.0));
}
