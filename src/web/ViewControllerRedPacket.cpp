// The web page's promotion button and red-packet function. In copyright mode
// ("WebAppCodeVersion" "3") the button is a fixed credit link that opens
// "copyrightUrl" outside the app; otherwise it opens the red-packet page the
// builder platform named and reports the opening ("99"), whose reply
// refreshes the button.

#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "shell/RedPacketReport.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "web/QRCodeResultController.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

bool copyrightMode() { return fnd::textValue(config("WebAppCodeVersion")) == "3"; }

}  // namespace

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

// The secondary page, pushed on this page's stack; a page without a tab bar
// has none, and the page is presented full screen instead.
void ViewController::openRedPacket() {
  if (auto url = fnd::loadableAddress(hongbaoURL, "red packet"))
    openSecondaryPage(*url, {.title = hongbaoTitle, .showNavView = false, .from = this});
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
