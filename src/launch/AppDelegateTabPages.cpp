// The web pages of the tab bar's entries and the secondary page the tab bar
// and the root container open (promotion, privacy clauses): both sit below
// the web container and cannot name the page classes, so launch, which
// knows them all, hands them this maker.

#include "launch/AppDelegate.h"
#include "shell/GXViewController.h"
#include "ui/Storyboard.h"
#include "web/QRCodeResultController.h"
#include "web/ViewController.h"

namespace qvb {

GXViewController::WebPageMaker AppDelegate::tabPageMaker() {
  return [](const std::string& sceneId, const WebTabPage& settings) -> ui::ViewControllerPtr {
    if (sceneId == QRCodeResultController::kSceneId) {
      auto page = makeSecondaryPage(settings.beginUrl, settings.title);
      page->showNavView = settings.showNavView;
      page->titleColor = settings.titleColor;
      if (settings.navBackgroundImage) page->navView()->layer().contents = settings.navBackgroundImage;
      if (settings.navBgColor) page->navBgColor = settings.navBgColor;
      return page;
    }
    if (!ui::Storyboard::hasScene(ViewController::kStoryboard, ViewController::kSceneId))
      ViewController::registerScene();
    ui::ViewControllerPtr made =
        ui::Storyboard::instantiate(ViewController::kStoryboard, ViewController::kSceneId);
    auto page = std::dynamic_pointer_cast<ViewController>(made);
    if (!page) return made;
    page->setTitleColor(settings.titleColor);
    if (settings.navBackgroundImage) page->navView()->layer().contents = settings.navBackgroundImage;
    if (settings.navBgColor) page->setNavBgColor(*settings.navBgColor);
    if (!settings.beginUrl.empty()) page->setBeginUrl(settings.beginUrl);
    page->loadUrl = settings.loadUrl;
    if (settings.title) page->setTitle(*settings.title);
    return page;
  };
}

}  // namespace qvb
