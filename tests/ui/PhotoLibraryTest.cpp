#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "foundation/Files.h"
#include "support/TestContext.h"
#include "ui/ImagePickerController.h"
#include "ui/PhotoLibrary.h"
#include "ui/UiFixture.h"
#include "ui/Window.h"

namespace qvb::ui {
namespace {

std::string pngBytes(int w, int h) {
  auto image = Image::fromRGBA(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 200));
  auto png = image->pngData();
  return {png.begin(), png.end()};
}

class PhotoLibraryTest : public test::UiTest {
 protected:
  qvb::test::TempDir dir;
  PhotoLibrary library{dir / "PhotoLibrary"};

  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& item : library.items()) out.push_back(item.name);
    return out;
  }
};

TEST_F(PhotoLibraryTest, NamesEachFileItselfAndListsThemInTheOrderSaved) {
  auto png = library.saveImageData(pngBytes(4, 3));
  ASSERT_TRUE(png.ok()) << png.error;
  auto jpeg = Image::fromRGBA(5, 5, std::vector<std::uint8_t>(100, 90))->jpegData(0.6);
  ASSERT_TRUE(library.saveImageData(std::string(jpeg.begin(), jpeg.end())).ok());
  std::ofstream(dir / "clip.MOV") << "movie bytes";
  std::filesystem::create_directories(dir / "a");
  std::ofstream(dir / "a/../evil name.sh") << "not a video";
  ASSERT_TRUE(library.saveVideoFile(dir / "clip.MOV").ok());
  ASSERT_TRUE(library.saveImage(*Image::fromRGBA(2, 2, std::vector<std::uint8_t>(16, 1))).ok());
  ASSERT_TRUE(library.saveVideoFile(dir / "a/../evil name.sh").ok());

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
    std::function<PhotoLibrary::SaveResult()> save;
  };
  std::ofstream(dir / "empty.mp4");
  const Case cases[] = {
      {"text bytes", [&] { return library.saveImageData("GIF? no, a 404 page"); }},
      {"empty bytes", [&] { return library.saveImageData(""); }},
      {"missing video", [&] { return library.saveVideoFile(dir / "none.mp4"); }},
      {"empty video", [&] { return library.saveVideoFile(dir / "empty.mp4"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = c.save();
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.empty());
  }
  EXPECT_TRUE(names().empty());
}

TEST_F(PhotoLibraryTest, SavesOnlyWhenAuthorisedAndWhileTheSeamLetsThem) {
  for (auto status :
       {PhotoAuthorization::NotDetermined, PhotoAuthorization::Restricted, PhotoAuthorization::Denied}) {
    library.setAuthorizationStatus(status);
    EXPECT_FALSE(library.saveImageData(pngBytes(1, 1)).ok());
  }
  library.setAuthorizationStatus(PhotoAuthorization::Authorized);
  library.setFailingSaves("disk full");
  auto failed = library.saveImageData(pngBytes(1, 1));
  EXPECT_EQ(failed.error, "disk full");
  library.setFailingSaves(std::nullopt);
  EXPECT_TRUE(library.saveImageData(pngBytes(1, 1)).ok());
  EXPECT_EQ(names(), std::vector<std::string>{"IMG_0001.png"});
  EXPECT_TRUE(traces.contains("photo-library refused: disk full"));
}

TEST_F(PhotoLibraryTest, ARequestAnswersLaterAndGrantsWhatWasNeverAsked) {
  library.setAuthorizationStatus(PhotoAuthorization::NotDetermined);
  std::optional<PhotoAuthorization> answer;
  library.requestAuthorization(loop, [&](PhotoAuthorization a) { answer = a; });
  EXPECT_FALSE(answer);
  loop.runUntilIdle();
  EXPECT_EQ(answer, PhotoAuthorization::Authorized);
  library.setAuthorizationStatus(PhotoAuthorization::Denied);
  library.requestAuthorization(loop, [&](PhotoAuthorization a) { answer = a; });
  loop.runUntilIdle();
  EXPECT_EQ(answer, PhotoAuthorization::Denied);
}

TEST_F(PhotoLibraryTest, NumbersGoOnAfterAnotherLaunchAndIgnoreOtherFiles) {
  ASSERT_TRUE(library.saveImageData(pngBytes(1, 1)).ok());
  // A writer's leftover and a stranger's file are no items.
  std::ofstream(library.folder() / "IMG_0007.png.tmp-abc123") << "half";
  std::ofstream(library.folder() / "notes.txt") << "x";
  PhotoLibrary again(library.folder());
  ASSERT_TRUE(again.saveImageData(pngBytes(1, 1)).ok());
  EXPECT_EQ(names(), (std::vector<std::string>{"IMG_0001.png", "IMG_0002.png"}));
}

TEST_F(PhotoLibraryTest, TheAppContextKeepsItsLibraryBesideDocuments) {
  qvb::test::TestContext t;
  PhotoLibrary& shared = PhotoLibrary::shared();
  EXPECT_EQ(shared.folder(), t.ctx().sandbox().root() / "PhotoLibrary");
  EXPECT_EQ(shared.authorizationStatus(), PhotoAuthorization::Authorized);
}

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
  ASSERT_TRUE(library.saveImageData(pngBytes(4, 3)).ok());
  std::ofstream(dir / "v.mp4") << "video";
  ASSERT_TRUE(library.saveVideoFile(dir / "v.mp4").ok());
  auto window = std::make_shared<Window>();
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  auto delegate = std::make_shared<RecordingPickerDelegate>();

  auto picker = std::make_shared<ImagePickerController>(&library);
  picker->setDelegate(delegate);
  EXPECT_FALSE(picker->pick(0));  // not on screen yet
  root->presentViewController(picker, true);
  loop.advance(1);
  EXPECT_TRUE(traces.contains("present UIImagePickerController animated=1 items=2"));
  EXPECT_EQ(ImagePickerController::presentedPicker(), picker);
  EXPECT_FALSE(picker->pick(2));
  ASSERT_TRUE(picker->pick(0));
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
  ASSERT_TRUE(third->cancel());
  EXPECT_EQ(delegate->cancelled, 1);
  loop.advance(1);
  EXPECT_FALSE(ImagePickerController::presentedPicker());
}

TEST_F(PhotoLibraryTest, APickerShowsNothingWithoutAuthorisation) {
  ASSERT_TRUE(library.saveImageData(pngBytes(1, 1)).ok());
  library.setAuthorizationStatus(PhotoAuthorization::Denied);
  ImagePickerController picker(&library);
  EXPECT_TRUE(picker.items().empty());
}

}  // namespace
}  // namespace qvb::ui
