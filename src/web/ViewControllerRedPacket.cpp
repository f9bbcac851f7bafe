// The web page's promotion button and red-packet function. In copyright mode
// ("WebAppCodeVersion" "3") the button is a fixed credit link that opens
// "copyrightUrl" outside the app; otherwise it opens the red-packet page the
// builder platform named and reports the opening ("99"), whose reply
// refreshes the button.

#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "shell/Config.h"
#include "shell/RedPacketReport.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Storyboard.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

bool copyrightMode() { return fnd::textValue(config("WebAppCodeVersion")) == "3"; }

// Until the secondary page has its own controller, a web page that loads the
// address under the title stands in: pushed when the page has a navigation
// stack, else presented full screen.
void openInStandInPage(ViewController& from, const std::string& url, const std::string& title) {
  if (!ui::Storyboard::hasScene(ViewController::kStoryboard, ViewController::kSceneId))
    ViewController::registerScene();
  auto page = std::dynamic_pointer_cast<ViewController>(
      ui::Storyboard::instantiate(ViewController::kStoryboard, ViewController::kSceneId));
  if (!page) return;
  page->setBeginUrl(url);
  page->loadUrl = true;
  page->setTitle(title);
  if (auto* nav = from.navigationController()) {
    nav->pushViewController(page, true);
    return;
  }
  page->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  from.presentViewController(page, true);
}

ViewController::SecondaryPageOpener& secondaryPageOpener() {
  static ViewController::SecondaryPageOpener opener;
  return opener;
}

}  // namespace

void ViewController::setSecondaryPageOpener(SecondaryPageOpener opener) {
  secondaryPageOpener() = std::move(opener);
}

void ViewController::setCopyrightBtn(const fnd::Notification& note) {
  if (copyrightMode()) {
    if (copyrightBtn_) copyrightBtn_->setTitle(configText("copyrightTitle"));
    return;
  }
  hongbaoTitle = fnd::textOrEmpty(fnd::member(note.object, "urlStr"));
  hongbaoURL = fnd::textOrEmpty(fnd::member(note.object, "url"));
  redpacketID = fnd::textOrEmpty(fnd::member(note.object, "redpacketID"));
  if (copyrightBtn_) copyrightBtn_->setTitle(hongbaoTitle);
}

void ViewController::jumpToWUVO() {
  if (copyrightMode()) {
    ui::Application::shared().openURL(configText("copyrightUrl"));
    return;
  }
  if (hongbaoURL.empty()) {
    auto alert = ui::AlertController::make("提示", "红包地址为空");
    alert->addAction({"确定", ui::AlertAction::Style::Default, {}});
    presentViewController(alert, true);
    return;
  }
  openRedPacket();
}

void ViewController::openRedPacket() {
  if (fnd::loadableAddress(hongbaoURL, "red packet")) {
    if (auto& opener = secondaryPageOpener())
      opener(*this, hongbaoURL, hongbaoTitle);
    else
      openInStandInPage(*this, hongbaoURL, hongbaoTitle);
  }
  getHongBao();
}

void ViewController::getHongBao() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  RedPacketReport::send(redpacketID, [weak, this](const RedPacketReply& reply) {
    if (!weak.lock()) return;
    if (copyrightMode()) {
      if (copyrightBtn_) copyrightBtn_->setTitle(configText("copyrightTitle"));
      return;
    }
    hongbaoURL = reply.url;
    hongbaoTitle = reply.title;
    redpacketID = reply.redpacketID;
    if (copyrightBtn_) copyrightBtn_->setTitle(hongbaoTitle);
  });
}

}  // namespace qvb
