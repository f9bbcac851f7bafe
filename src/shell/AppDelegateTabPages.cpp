// The web pages of the tab bar's entries and its promotion page: the tab bar
// sits below the web container and cannot name the page class, so launch,
// which knows both, hands it this maker.

#include "shell/AppDelegate.h"
#include "shell/GXViewController.h"
#include "ui/Storyboard.h"
#include "web/QRCodeResultController.h"
#include "web/ViewController.h"

namespace qvb {

GXViewController::WebPageMaker AppDelegate::tabPageMaker() {
  return [](const std::string& sceneId, const WebTabPage& settings) -> ui::ViewControllerPtr {
    if (sceneId == QRCodeResultController::kSceneId) {
      auto page = makeSecondaryPage(settings.beginUrl, settings.title);
      page->titleColor = settings.titleColor;
      if (settings.navBackgroundImage) page->navView()->layer().contents = settings.navBackgroundImage;
      if (settings.navBgColor) page->navBgColor = settings.navBgColor;
      return page;
    }
    if (!ui::Storyboard::hasScene(ViewController::kStoryboard, ViewController::kSceneId))
      ViewController::registerScene();
    // Until the secondary page has its own scene, a web page that loads the
    // address under the title stands in for it.
    std::string scene =
        ui::Storyboard::hasScene(ViewController::kStoryboard, sceneId) ? sceneId : ViewController::kSceneId;
    ui::ViewControllerPtr made = ui::Storyboard::instantiate(ViewController::kStoryboard, scene);
    auto page = std::dynamic_pointer_cast<ViewController>(made);
    if (!page) return made;
    bool standIn = scene != sceneId;
    page->setTitleColor(settings.titleColor);
    if (settings.navBackgroundImage) page->navView()->layer().contents = settings.navBackgroundImage;
    if (settings.navBgColor) page->setNavBgColor(*settings.navBgColor);
    if (!settings.beginUrl.empty()) page->setBeginUrl(settings.beginUrl);
    page->loadUrl = settings.loadUrl || standIn;
    if (settings.title) page->setTitle(*settings.title);
    return page;
  };
}

}  // namespace qvb
