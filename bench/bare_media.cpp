// The same work as qvb-bench-media with the libraries alone, on one thread:
//
//   bare_media press URL RUNS       fetch (libcurl), decode (gdk-pixbuf),
//                                   search for a code (zxing-cpp, same hints)
//   bare_media photos DIR COUNT RUNS [keep]
//                                   decode DIR/1.png ... DIR/COUNT.png; with
//                                   "keep" every picture stays decoded until
//                                   the run ends, as a memory cache keeps them
//
// Prints the median seconds of RUNS runs after a warm-up.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <curl/curl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Times two kinds of picture work done in sequence on the calling thread, with no main loop
// involved. In press mode a pass downloads one picture into memory, decodes it and searches it for
// a code; in photos mode it reads and decodes numbered files from a folder. Both go through the
// same decoding helper, and main times whole passes, so freeing the pictures counts too. The first
// failed pass ends the program without a median.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// libcurl may deliver the body in several pieces; returning any other count than it passed in
// would abort the transfer.
size_t append(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// Returns a reference the caller must release, or nullptr when the bytes are no complete picture.
GdkPixbuf* decode(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr))
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  // The loader owns the pixbuf, so without this extra reference it would go away with the loader
  // below.
  if (pixbuf)
    g_object_ref(pixbuf);
  else
    gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  return pixbuf;
}

// Fetches, decodes and reads the code; false when any step failed.
bool pressOnce(CURL* curl, const std::string& url) {
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  // Set anew on each call, because the handle outlives this local string. Reusing the handle lets
  // later runs keep the connection.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  if (curl_easy_perform(curl) != CURLE_OK) return false;
  GdkPixbuf* pixbuf = decode(body);
  if (!pixbuf) return false;
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  // Makes a copy with four bytes per pixel, the layout RGBX expects. The view only points into
  // that copy, so it is released after the search.
  GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  ZXing::ImageView view(gdk_pixbuf_get_pixels(rgba), w, h, ZXing::ImageFormat::RGBX,
                        gdk_pixbuf_get_rowstride(rgba));
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::Any);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  bool found = ZXing::ReadBarcode(view, hints).isValid();
  g_object_unref(rgba);
  g_object_unref(pixbuf);
  return found;
}

bool photosOnce(const std::string& dir, int count, bool keep) {
  std::vector<GdkPixbuf*> kept;
  int decoded = 0;
  for (int i = 1; i <= count; ++i) {
    std::ifstream in(dir + "/" + std::to_string(i) + ".png", std::ios::binary);
    // A missing file reads as empty bytes, which fail to decode and end the loop with decoded
    // below count.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GdkPixbuf* pixbuf = decode(bytes);
    if (!pixbuf) break;
    kept.push_back(pixbuf);
    // Without keep, at most one decoded picture is held at a time.
    if (!keep) {
      g_object_unref(pixbuf);
      kept.pop_back();
    }
    ++decoded;
  }
  for (GdkPixbuf* p : kept) g_object_unref(p);
  return decoded == count;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool isPress = args.size() == 3 && args[0] == "press" && std::atoi(args[2].c_str()) > 0;
  const bool keep = args.size() == 5 && args[4] == "keep";
  const bool isPhotos = (args.size() == 4 || keep) && args[0] == "photos" && std::atoi(args[2].c_str()) > 0 &&
                        std::atoi(args[3].c_str()) > 0;
  if (!isPress && !isPhotos) {
    std::fputs("usage: bare_media press URL RUNS | photos DIR COUNT RUNS [keep]\n", stderr);
    return 2;
  }
  const int runs = std::atoi(args[isPress ? 2 : 3].c_str());
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  std::vector<double> times;
  // Pass 0 is the warm-up: RUNS of 5 makes six passes and records five times.
  for (int i = 0; i <= runs; ++i) {
    double start = now();
    bool ok = isPress ? pressOnce(curl, args[1]) : photosOnce(args[1], std::atoi(args[2].c_str()), keep);
    if (!ok) {
      std::fprintf(stderr, "bare_media: %s failed\n", args[1].c_str());
      return 1;
    }
    if (i > 0) times.push_back(now() - start);
  }
  curl_easy_cleanup(curl);
  std::sort(times.begin(), times.end());
  // With an even number of runs this takes the upper middle time: of 4, the third smallest.
  std::printf("median %.4f\n", times[times.size() / 2]);
  return 0;
}
