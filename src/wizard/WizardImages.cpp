/*
 * Turns BMP file images into GDI bitmaps and back, and draws substitutes and shell icons. Both
 * readers go through one parser that checks every size before GDI sees the data; they differ in
 * whether the result is a device bitmap or a DIB section holding the file's own pixels. The two
 * package-image functions fall back to a drawn picture when their reader returns null. The
 * returned bitmap handles belong to the caller, who must delete them.
 */
#include "wizard/WizardImages.h"

#include <shellapi.h>

#include <cstring>
#include <vector>

namespace orvo {

namespace {

// A checked BMP file image: its info block (plain header size) and its bits.
struct TFileImage {
  std::vector<uint8_t> info;
  // Points into the string given to ParseFileImage and is not a copy, so that string must outlive
  // this struct.
  const char* bits = nullptr;
  size_t bitsSize = 0;
};

// Fills `out` only after all checks have passed. The header fields are copied out with memcpy
// because they lie at offsets 10 and 14, where a direct read could be misaligned.
bool ParseFileImage(const std::string& bytes, TFileImage& out) {
  // BITMAPFILEHEADER (14 bytes), then BITMAPINFOHEADER or a later version.
  if (bytes.size() < 14 + sizeof(BITMAPINFOHEADER) || bytes.compare(0, 2, "BM") != 0) return false;
  uint32_t offBits = 0;
  std::memcpy(&offBits, bytes.data() + 10, 4);
  BITMAPINFOHEADER bih{};
  std::memcpy(&bih, bytes.data() + 14, sizeof bih);
  if (bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biSize > bytes.size() - 14) return false;
  // The limits also keep the products below small: at most 4096 pixels of 4 bytes by 4096 rows,
  // which is 64 MiB.
  if (bih.biWidth <= 0 || bih.biWidth > 4096 || bih.biHeight == 0 || bih.biHeight > 4096 || bih.biHeight < -4096)
    return false;
  if (bih.biPlanes != 1 || bih.biCompression != BI_RGB) return false;
  const unsigned bpp = bih.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // Rows are padded to 4 bytes: 55 pixels at 24 bits are 1320 bits, (1320 + 31) / 32 = 42 units,
  // so 168 bytes.
  const uint64_t stride = ((static_cast<uint64_t>(bih.biWidth) * bpp + 31) / 32) * 4;
  // A negative height marks rows stored top-down. Only the size calculation uses the absolute
  // value; the sign stays in the header passed on.
  const uint64_t height = bih.biHeight < 0 ? -static_cast<int64_t>(bih.biHeight) : bih.biHeight;
  // A colour count of 0 stands for the full palette, for example 16 entries at 4 bits.
  const uint64_t colours = bpp <= 8 ? (bih.biClrUsed ? bih.biClrUsed : (1u << bpp)) : 0;
  if (colours > 256) return false;
  const uint64_t infoEnd = 14 + static_cast<uint64_t>(bih.biSize) + colours * 4;
  if (infoEnd > bytes.size() || offBits < infoEnd || offBits > bytes.size() ||
      stride * height > bytes.size() - offBits)
    return false;
  // The info block handed to the system has the plain header size.
  out.info.assign(sizeof(BITMAPINFOHEADER) + colours * 4, 0);
  std::memcpy(out.info.data(), &bih, sizeof bih);
  reinterpret_cast<BITMAPINFOHEADER*>(out.info.data())->biSize = sizeof(BITMAPINFOHEADER);
  // The palette is read from behind the file's own header, whatever its length, so the extra
  // fields of a later header version are dropped.
  std::memcpy(out.info.data() + sizeof bih, bytes.data() + 14 + bih.biSize, colours * 4);
  out.bits = bytes.data() + offBits;
  out.bitsSize = static_cast<size_t>(stride * height);
  return true;
}

}  // namespace

HBITMAP BitmapFromFileImage(const std::string& bytes) {
  TFileImage f;
  if (!ParseFileImage(bytes, f)) return nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP bmp = CreateDIBitmap(dc, reinterpret_cast<const BITMAPINFOHEADER*>(f.info.data()), CBM_INIT, f.bits,
                               reinterpret_cast<BITMAPINFO*>(f.info.data()), DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return bmp;
}

HBITMAP SectionFromFileImage(const std::string& bytes) {
  TFileImage f;
  if (!ParseFileImage(bytes, f)) return nullptr;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(f.info.data()), DIB_RGB_COLORS, &bits,
                                 nullptr, 0);
  if (!bmp || !bits) {
    if (bmp) DeleteObject(bmp);
    return nullptr;
  }
  // The section was created from the same header, so its row order, padding and size match the
  // file's and one copy is enough.
  std::memcpy(bits, f.bits, f.bitsSize);
  return bmp;
}

std::string FileImageOfBitmap(HBITMAP bmp) {
  BITMAP info{};
  if (!bmp || !GetObjectW(bmp, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return {};
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = info.bmWidth;
  bih.biHeight = info.bmHeight;  // bottom-up, as BMP files usually are
  bih.biPlanes = 1;
  bih.biBitCount = 24;
  bih.biCompression = BI_RGB;
  const uint32_t stride = ((static_cast<uint32_t>(info.bmWidth) * 3 + 3) & ~3u);
  const uint32_t size = stride * static_cast<uint32_t>(info.bmHeight);
  // 14 + 40 bytes of headers, then the pixels: a 55 x 55 picture has rows of 168 bytes and takes
  // 54 + 9240 = 9294 bytes.
  std::string out(14 + sizeof bih + size, '\0');
  HDC dc = GetDC(nullptr);
  const int lines = GetDIBits(dc, bmp, 0, static_cast<UINT>(info.bmHeight), &out[14 + sizeof bih],
                              reinterpret_cast<BITMAPINFO*>(&bih), DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  // A partial read counts as failure, so no half-filled image is returned.
  if (lines != info.bmHeight) return {};
  bih.biSizeImage = size;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;  // "BM"
  fh.bfOffBits = 14 + sizeof bih;
  fh.bfSize = static_cast<DWORD>(out.size());
  std::memcpy(&out[0], &fh, 14);
  std::memcpy(&out[14], &bih, sizeof bih);
  return out;
}

HBITMAP BlankBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (bmp && dc) {
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The old bitmap goes back into the DC before the DC is deleted, which leaves the new one free
    // for the caller to use.
    SelectObject(dc, old);
  }
  if (dc) DeleteDC(dc);
  return bmp;
}

HBITMAP BuiltInWizardImage(bool large) {
  // A blue gradient with a light band: plain, but never a blank page.
  const int w = large ? 164 : 55, h = large ? 314 : 55;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // The negative height puts row 0 at the top, so px[y * w + x] addresses the picture as seen.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) return bmp;
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Runs from 0 in the top row to 255 in the bottom row, taking red from 16 to 47, green from
      // 64 to 149 and blue from 160 to 245.
      const int t = (y * 255) / (h - 1);
      int r = 0x10 + t / 8, g = 0x40 + t / 3, b = 0xA0 + t / 3;
      // The band is 11 rows high and falls to the right: in the large picture it covers rows 115
      // to 125 at x = 0 and 223 to 233 at x = 163. In the small one it follows the diagonal.
      const int band = large ? (y - 2 * x / 3 - 120) : (y - x);
      if (band > -6 && band < 6) r = g = b = 0xF0;
      if (b > 255) b = 255;
      px[y * w + x] = 0xFF000000u | static_cast<uint32_t>((r << 16) | (g << 8) | b);  // opaque
    }
  return bmp;
}

HBITMAP WizardImageBitmap(const std::string& bytes, bool large) {
  HBITMAP bmp = BitmapFromFileImage(bytes);
  return bmp ? bmp : BuiltInWizardImage(large);
}

HBITMAP WizardImageSection(const std::string& bytes, bool large) {
  HBITMAP bmp = SectionFromFileImage(bytes);
  return bmp ? bmp : BuiltInWizardImage(large);
}

HBITMAP ShellIconBitmap(const std::string& path, bool byAttributes) {
  SHFILEINFOA info{};
  const UINT flags = SHGFI_ICON | SHGFI_LARGEICON | (byAttributes ? SHGFI_USEFILEATTRIBUTES : 0);
  // With SHGFI_USEFILEATTRIBUTES the shell goes by the attribute passed in and does not look at
  // the disk, so the path need not exist.
  if (!SHGetFileInfoA(path.c_str(), byAttributes ? FILE_ATTRIBUTE_DIRECTORY : 0, &info, sizeof info, flags) ||
      !info.hIcon)
    return nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
  ReleaseDC(nullptr, screen);
  if (dc && bmp) {
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, 32, 32};
    // The background is painted first because it shows through the icon's transparent parts.
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(dc, 0, 0, info.hIcon, 32, 32, 0, nullptr, DI_NORMAL);
    SelectObject(dc, old);
  }
  if (dc) DeleteDC(dc);
  // SHGetFileInfo hands over ownership of the icon, so it is destroyed here whether or not it
  // could be drawn.
  DestroyIcon(info.hIcon);
  return bmp;
}

}  // namespace orvo
