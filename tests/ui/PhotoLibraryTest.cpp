/*
 * Saves pictures and videos into a library folder inside a temporary directory, then checks names,
 * contents, refusals and memory use, and picks items through the picker. The calls ending in Now
 * return their result directly, while the others answer through a callback once the main loop is
 * turned. Names come from one running number shared by pictures and videos. Authorisation governs
 * both saving and what a picker lists.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "foundation/Files.h"
#include "foundation/GlobalQueue.h"
#include "support/MainLoopGap.h"
#include "support/TestContext.h"
#include "ui/ImagePickerController.h"
#include "ui/PhotoLibrary.h"
#include "ui/UiFixture.h"
#include "ui/Window.h"

namespace qvb::ui {
namespace {

std::string pngBytes(int w, int h) {
  // Four bytes per pixel; the cast comes first so that the product is computed in std::size_t and
  // not in int.
  auto image = Image::fromRGBA(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 200));
  auto png = image->pngData();
  return {png.begin(), png.end()};
}

class PhotoLibraryTest : public test::UiTest {
 protected:
  qvb::test::TempDir dir;
  fnd::GlobalQueue worker{1};
  // Declared after the directory and the worker because it is built from both, and so it is also
  // destroyed before them.
  PhotoLibrary library{dir / "PhotoLibrary", loop, worker};

  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& item : library.items()) out.push_back(item.name);
    return out;
  }
};

TEST_F(PhotoLibraryTest, NamesEachFileItselfAndListsThemInTheOrderSaved) {
  auto png = library.saveImageDataNow(pngBytes(4, 3));
  ASSERT_TRUE(png.ok()) << png.error;
  auto jpeg = Image::fromRGBA(5, 5, std::vector<std::uint8_t>(100, 90))->jpegData(0.6);
  ASSERT_TRUE(library.saveImageDataNow(std::string(jpeg.begin(), jpeg.end())).ok());
  std::ofstream(dir / "clip.MOV") << "movie bytes";
  // The directory has to exist for the path "a/../evil name.sh" to resolve, since the system looks
  // up "a" before stepping back out of it.
  std::filesystem::create_directories(dir / "a");
  std::ofstream(dir / "a/../evil name.sh") << "not a video";
  ASSERT_TRUE(library.saveVideoFileNow(dir / "clip.MOV").ok());
  ASSERT_TRUE(library.saveImageNow(*Image::fromRGBA(2, 2, std::vector<std::uint8_t>(16, 1))).ok());
  ASSERT_TRUE(library.saveVideoFileNow(dir / "a/../evil name.sh").ok());

  // Nothing of the source names survives except a known video ending, in lower case: clip.MOV
  // becomes .mov, while the .sh file is stored as .mp4. Picture endings follow the bytes, and the
  // number runs on across both kinds.
  EXPECT_EQ(names(), (std::vector<std::string>{"IMG_0001.png", "IMG_0002.jpg", "VID_0003.mov", "IMG_0004.png",
                                               "VID_0005.mp4"}));
  // Kept as given: the very bytes, whole.
  EXPECT_EQ(fnd::readFile(png.item->path), pngBytes(4, 3));
  EXPECT_EQ(fnd::readFile(library.items()[2].path), "movie bytes");
  EXPECT_EQ(library.items()[2].kind, PhotoItem::Kind::Video);
  EXPECT_TRUE(traces.contains("photo-library saved IMG_0001.png"));
}

TEST_F(PhotoLibraryTest, RefusesWhatIsNoPictureOrVideoAndWritesNothing) {
  struct Case {
    const char* name;
    // Held as a function so that the save runs inside the loop, under the trace that names its
    // case.
    std::function<PhotoLibrary::SaveResult()> save;
  };
  // Opening the stream is enough to create the file, with a length of 0.
  std::ofstream(dir / "empty.mp4");
  const Case cases[] = {
      {"text bytes", [&] { return library.saveImageDataNow("GIF? no, a 404 page"); }},
      {"empty bytes", [&] { return library.saveImageDataNow(""); }},
      {"missing video", [&] { return library.saveVideoFileNow(dir / "none.mp4"); }},
      {"empty video", [&] { return library.saveVideoFileNow(dir / "empty.mp4"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = c.save();
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.empty());
  }
  EXPECT_TRUE(names().empty());
}

// A small JPEG whose frame header claims `width` x `height` pixels.
std::string jpegClaiming(int width, int height) {
  auto bytes = Image::fromRGBA(8, 8, std::vector<std::uint8_t>(256, 90))->jpegData(0.6);
  std::string jpeg(bytes.begin(), bytes.end());
  // FF C0 marks a baseline JPEG frame header. After the two marker bytes come two of length and
  // one of precision, so the height starts at offset 5 and the width at 7.
  const auto sof = jpeg.find("\xFF\xC0");
  // JPEG stores sizes high byte first: 10000 is 0x2710, written as 0x27 and then 0x10.
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

TEST_F(PhotoLibraryTest, APictureOverTheCapsIsRefusedFromItsSizeOrHeaderWithoutReadingIt) {
  // 1 GiB on paper: a JPEG header, then zeros the disk does not hold.
  const auto huge = dir / "huge.jpg";
  std::ofstream(huge, std::ios::binary) << jpegClaiming(8, 8);
  // Growing the file this way appends zeros without writing them, so the test needs neither the
  // time nor the disk space for 1 GiB.
  std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
  const auto wide = dir / "wide.jpg";
  std::ofstream(wide, std::ios::binary) << jpegClaiming(10000, 10000);
  std::string gif = "GIF89a";
  // The four FF bytes are the screen's width and height, 65535 each, or about 4.29 billion pixels.
  gif += std::string("\xFF\xFF\xFF\xFF", 4) + std::string(30, '\0');

  // VmHWM is the highest resident size the process has reached, so even a buffer that was freed
  // again would show. Decoding 100 megapixels at four bytes each would take about 400 MB, far
  // above the 64 MiB allowed below.
  const long peakBefore = qvb::test::processStatusKiB("VmHWM");
  struct Case {
    const char* name;
    std::function<PhotoLibrary::SaveResult()> save;
  };
  const Case cases[] = {
      {"1 GiB file", [&] { return library.saveImageFileNow(huge); }},
      {"100 MP frame", [&] { return library.saveImageFileNow(wide); }},
      {"100 MP frame as bytes", [&] { return library.saveImageDataNow(jpegClaiming(10000, 10000)); }},
      {"4 GP GIF screen", [&] { return library.saveImageDataNow(gif); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.save().error, "the picture is too large");
  }
  EXPECT_TRUE(names().empty());
  // Neither the file nor the pixels it claims were ever in memory.
  EXPECT_LT(qvb::test::processStatusKiB("VmHWM") - peakBefore, 64 * 1024);
  // A file that cannot be opened gets its own message and is not mistaken for one that is too
  // large.
  EXPECT_TRUE(library.saveImageFileNow(dir / "none.jpg").error == "the picture file cannot be read");
}

TEST_F(PhotoLibraryTest, AHundredMegabyteVideoIsCopiedWhileTheMainLoopTurns) {
  const auto video = dir / "big.mov";
  {
    // The inner block closes the stream, so the whole file is on hand before the save begins.
    std::ofstream out(video, std::ios::binary);
    const std::string chunk(1u << 20, 'v');
    for (int i = 0; i < 100; ++i) out << chunk;
    // Three bytes more than 100 MiB, so the last piece of a copy made in whole mebibytes is a
    // short one.
    out << "end";
  }
  const long residentBefore = qvb::test::processStatusKiB("VmRSS");
  std::optional<PhotoLibrary::SaveResult> saved;
  library.saveVideoFile(video, [&](const PhotoLibrary::SaveResult& result) {
    // The file is whole by the time the answer comes.
    EXPECT_EQ(std::filesystem::file_size(result.item->path), std::filesystem::file_size(video));
    saved = result;
  });
  EXPECT_FALSE(saved);  // never before the call returns
  // Turns the loop until the answer has come and reports the longest stretch in which it did not
  // turn. A copy made on the main loop would show up as one long gap against the limit of 0.05
  // seconds.
  auto gap = qvb::test::longestMainLoopGap(loop, [&] { return saved.has_value(); });
  ASSERT_TRUE(gap.done);
  ASSERT_TRUE(saved->ok()) << saved->error;
  EXPECT_EQ(saved->item->name, "VID_0001.mov");
  EXPECT_LT(gap.longestSeconds, 0.05);
  // A chunk at a time: memory grows by far less than the file.
  EXPECT_LT(qvb::test::processStatusKiB("VmRSS") - residentBefore, 32 * 1024);
  EXPECT_EQ(names(), std::vector<std::string>{"VID_0001.mov"});
}

TEST_F(PhotoLibraryTest, PictureSavesAnswerOnTheMainQueueInTheOrderAsked) {
  std::vector<std::string> answers;
  auto record = [&](const PhotoLibrary::SaveResult& r) {
    answers.push_back(r.ok() ? r.item->name : r.error);
  };
  const auto file = dir / "p.png";
  std::ofstream(file, std::ios::binary) << pngBytes(3, 3);
  // Good and bad saves alternate, so a refusal that overtook the slower work before it would
  // change the order of the answers. The null image is answered through the callback as well.
  library.saveImageFile(file, record);
  library.saveImageData("no picture", record);
  library.saveImage(Image::fromRGBA(2, 2, std::vector<std::uint8_t>(16, 1)), record);
  library.saveImage(nullptr, record);
  ASSERT_TRUE(loop.waitUntil([&] { return answers.size() == 4; }));
  // The refused data used up no number, so the second picture that was saved is IMG_0002.
  EXPECT_EQ(answers, (std::vector<std::string>{"IMG_0001.png", "not a picture", "IMG_0002.png",
                                               "the picture cannot be encoded"}));
  EXPECT_EQ(fnd::readFile(library.items()[0].path), pngBytes(3, 3));
  EXPECT_TRUE(std::filesystem::exists(file));  // the caller's file stays
}

TEST_F(PhotoLibraryTest, SavesOnlyWhenAuthorisedAndWhileTheSeamLetsThem) {
  for (auto status :
       {PhotoAuthorization::NotDetermined, PhotoAuthorization::Restricted, PhotoAuthorization::Denied}) {
    library.setAuthorizationStatus(status);
    EXPECT_FALSE(library.saveImageDataNow(pngBytes(1, 1)).ok());
  }
  library.setAuthorizationStatus(PhotoAuthorization::Authorized);
  // Makes saves fail with this message until it is cleared with nullopt, so a full disk can be
  // tested without filling one.
  library.setFailingSaves("disk full");
  auto failed = library.saveImageDataNow(pngBytes(1, 1));
  EXPECT_EQ(failed.error, "disk full");
  library.setFailingSaves(std::nullopt);
  EXPECT_TRUE(library.saveImageDataNow(pngBytes(1, 1)).ok());
  // Neither the unauthorised saves nor the failed one took a number, so the first success is still
  // 0001.
  EXPECT_EQ(names(), std::vector<std::string>{"IMG_0001.png"});
  EXPECT_TRUE(traces.contains("photo-library refused: disk full"));
}

TEST_F(PhotoLibraryTest, ARequestAnswersLaterAndGrantsWhatWasNeverAsked) {
  library.setAuthorizationStatus(PhotoAuthorization::NotDetermined);
  std::optional<PhotoAuthorization> answer;
  library.requestAuthorization(loop, [&](PhotoAuthorization a) { answer = a; });
  // The answer waits for the loop even though it could be known at once, so callers can rely on
  // the request returning first.
  EXPECT_FALSE(answer);
  loop.runUntilIdle();
  EXPECT_EQ(answer, PhotoAuthorization::Authorized);
  library.setAuthorizationStatus(PhotoAuthorization::Denied);
  library.requestAuthorization(loop, [&](PhotoAuthorization a) { answer = a; });
  loop.runUntilIdle();
  // Asking again does not overturn a refusal; only a status that was never decided turns into a
  // grant.
  EXPECT_EQ(answer, PhotoAuthorization::Denied);
}

TEST_F(PhotoLibraryTest, NumbersGoOnAfterAnotherLaunchAndIgnoreOtherFiles) {
  ASSERT_TRUE(library.saveImageDataNow(pngBytes(1, 1)).ok());
  // A writer's leftover and a stranger's file are no items.
  std::ofstream(library.folder() / "IMG_0007.png.tmp-abc123") << "half";
  std::ofstream(library.folder() / "notes.txt") << "x";
  // A second library on the same folder stands for the next launch and has to find the next number
  // from the files already there.
  PhotoLibrary again(library.folder(), loop, worker);
  ASSERT_TRUE(again.saveImageDataNow(pngBytes(1, 1)).ok());
  // The first library lists the file the second one saved, so the list reflects the folder. The
  // leftover numbered 0007 did not push the next number to 0008.
  EXPECT_EQ(names(), (std::vector<std::string>{"IMG_0001.png", "IMG_0002.png"}));
}

TEST_F(PhotoLibraryTest, TheAppContextKeepsItsLibraryBesideDocuments) {
  // Brings a context of its own, whose sandbox decides where the shared library lies.
  qvb::test::TestContext t;
  PhotoLibrary& shared = PhotoLibrary::shared();
  EXPECT_EQ(shared.folder(), t.ctx().sandbox().root() / "PhotoLibrary");
  EXPECT_EQ(shared.authorizationStatus(), PhotoAuthorization::Authorized);
}

// Keeps what was picked, counts cancels, and dismisses the picker in both cases, which is why the
// test can go on to present another.
struct RecordingPickerDelegate : ImagePickerControllerDelegate {
  std::vector<ImagePickerMediaInfo> picked;
  int cancelled = 0;
  void imagePickerController(ImagePickerController& picker, const ImagePickerMediaInfo& info) override {
    picked.push_back(info);
    picker.dismissViewControllerAnimated(true);
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override {
    ++cancelled;
    picker.dismissViewControllerAnimated(true);
  }
};

TEST_F(PhotoLibraryTest, APickerHandsTheChosenPictureToItsDelegate) {
  ASSERT_TRUE(library.saveImageDataNow(pngBytes(4, 3)).ok());
  std::ofstream(dir / "v.mp4") << "video";
  ASSERT_TRUE(library.saveVideoFileNow(dir / "v.mp4").ok());
  auto window = std::make_shared<Window>();
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  auto delegate = std::make_shared<RecordingPickerDelegate>();

  auto picker = std::make_shared<ImagePickerController>(&library);
  picker->setDelegate(delegate);
  EXPECT_FALSE(picker->pick(0));  // not on screen yet
  root->presentViewController(picker, true);
  // Gives the animated presentation time to finish before anything is picked.
  loop.advance(1);
  EXPECT_TRUE(traces.contains("present UIImagePickerController animated=1 items=2"));
  EXPECT_EQ(ImagePickerController::presentedPicker(), picker);
  // Two items are listed, at 0 and 1, so index 2 is just past the end and is refused without
  // calling the delegate.
  EXPECT_FALSE(picker->pick(2));
  ASSERT_TRUE(picker->pick(0));
  // The delegate has been called by the time pick() returns; only the dismissal still needs the
  // loop to advance.
  ASSERT_EQ(delegate->picked.size(), 1u);
  ASSERT_TRUE(delegate->picked[0].originalImage);
  EXPECT_EQ(delegate->picked[0].originalImage->pixelWidth(), 4);
  EXPECT_EQ(delegate->picked[0].item.name, "IMG_0001.png");
  loop.advance(1);
  EXPECT_FALSE(root->presentedViewController());

  auto second = std::make_shared<ImagePickerController>(&library);
  second->setDelegate(delegate);
  root->presentViewController(second, false);
  loop.advance(1);
  ASSERT_TRUE(second->pick(1));
  EXPECT_FALSE(delegate->picked[1].originalImage);  // a video has no picture
  loop.advance(1);
  auto third = std::make_shared<ImagePickerController>(&library);
  third->setDelegate(delegate);
  root->presentViewController(third, false);
  loop.advance(1);
  // Cancelling reaches the delegate too, and its dismissal leaves no presented picker behind.
  ASSERT_TRUE(third->cancel());
  EXPECT_EQ(delegate->cancelled, 1);
  loop.advance(1);
  EXPECT_FALSE(ImagePickerController::presentedPicker());
}

TEST_F(PhotoLibraryTest, APickerShowsNothingWithoutAuthorisation) {
  ASSERT_TRUE(library.saveImageDataNow(pngBytes(1, 1)).ok());
  library.setAuthorizationStatus(PhotoAuthorization::Denied);
  ImagePickerController picker(&library);
  // The library does hold a picture, so the empty list comes from the denied status.
  EXPECT_TRUE(picker.items().empty());
}

}  // namespace
}  // namespace qvb::ui
