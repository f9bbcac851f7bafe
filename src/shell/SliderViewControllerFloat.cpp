// The root container's floating menu and the promotion request sent at every
// launch to the builder platform's counter endpoint.

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "services/device/UUID.h"
#include "shell/DataRequest.h"
#include "shell/DictionaryCategories.h"
#include "shell/RedPacketReport.h"
#include "shell/SliderViewController.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "views/SuspersionBtn.h"
#include "views/SuspersionShowView.h"

namespace qvb {

void SliderViewController::getBtnData() {
  const fnd::Value* list = config("floatMenuList");
  // Anything but a list becomes an empty array, so btnClick can loop over it without checking.
  dataMuArray = list && list->is_array() ? *list : fnd::Value::array();
}

// Builds the button on first use and returns the same one afterwards. The menu entries are read
// only during that build, so a later change of the configuration does not reach dataMuArray from
// here.
const std::shared_ptr<SuspersionBtn>& SliderViewController::suBtn() {
  if (suBtn_) return suBtn_;
  getBtnData();
  suBtn_ = SuspersionBtn::buttonWithType(ui::ButtonType::Custom);
  suBtn_->setFrame({100, 100, 50, 50});
  suBtn_->imageView().setFrame(suBtn_->bounds());
  suBtn_->imageView().setImage(
      ui::Image::named(AppContext::current().bundle(), "float_bt", ui::Screen::main().scale()));
  suBtn_->setTarget(weak_from_this());
  suBtn_->setSuperView(view());
  suBtn_->addPanGestureRecognizer();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  suBtn_->addTarget(
      ui::ControlEvent::TouchUpInside,
      [weak, this](ui::Control&) {
        // The button may outlive the container, so the weak pointer is tested before the raw this
        // is used.
        if (weak.lock()) btnClick();
      },
      "btnClick:");
  return suBtn_;
}

void SliderViewController::addFloatButton() {
  // With "isFloatMenu" at 0 the button is not even built, because suBtn() is what creates it.
  if (configInt("isFloatMenu") == 0) return;
  view()->addSubview(suBtn());
}

// Makes a new panel for each tap, with one button per entry. A button does no work itself: it
// posts "SuspersionBtnClick" with its entry's fields as user info, and whoever observes that name
// acts on it.
void SliderViewController::btnClick() {
  fnd::log("点击了");
  auto panel = SuspersionShowView::initWithNewWindow();
  const auto& bundle = AppContext::current().bundle();
  double scale = ui::Screen::main().scale();
  for (const auto& item : dataMuArray) {
    // Only the item's own fields travel; a missing one is left out.
    fnd::Value userInfo = fnd::Value::object();
    for (const char* key : {"floatMenuItemFunction", "floatMenuItemJs"})
      if (const fnd::Value* v = fnd::member(item, key); !fnd::isMissing(v)) userInfo[key] = *v;
    std::string imageName = fnd::textOrEmpty(fnd::member(item, "floatMenuItemImage"));
    ui::ImagePtr image = imageName.empty() ? nullptr : ui::Image::named(bundle, imageName, scale);
    // Each closure holds its own copy of userInfo, since the loop variable is gone by the time a
    // button is tapped.
    panel->addCustomButtonTitle(fnd::textOrEmpty(fnd::member(item, "floatMenuItemTitle")), image, [userInfo] {
      AppContext::current().notificationCenter().post("SuspersionBtnClick", nullptr, userInfo);
    });
  }
  panel->setShouldDismissOnTapOutside(true);
  panel->showViewController(ptr(), std::nullopt, nullptr, 2);
  // Keeps the panel referenced after this method returns.
  floatPanel_ = panel;
}

// Posts the request and announces a usable reply as "setCopyrightBtn". The callbacks capture
// nothing of the container, so the reply is handled even if the container is gone; a failure is
// only logged.
void SliderViewController::getHongBao() {
  fnd::Value fields{{"inid", configText("inid")},
                    {"deviceid", UUID::getUUID()},
                    {"type", "98"},
                    {"mark", configText("hb_mark")}};
  std::string url = AppContext::current().settings().builderHost + RedPacketReport::kPath;
  DataRequest().PostForUrl(
      url, fields,
      [](const DataRequest::Handle&, const fnd::Value& reply) {
        auto object = copyrightBtnObject(reply);
        if (!object) {
          fnd::log("promotion request: the reply brings no promotion");
          return;
        }
        // Here the values travel as the notification's object, not as user info as in btnClick.
        AppContext::current().notificationCenter().post("setCopyrightBtn", std::move(*object));
      },
      [](const DataRequest::Handle&, const fnd::HttpError&) {
        fnd::log("promotion request: request failed");
      });
}

std::optional<fnd::Value> SliderViewController::copyrightBtnObject(const fnd::Value& reply) {
  // The code is compared by its text form: 200 counts as "200".
  const fnd::Value* code = reply.is_object() ? fnd::member(reply, "code") : nullptr;
  // A reply that is not a dictionary or has no code yields nullopt, which also differs from "200"
  // and so ends here.
  if (fnd::textValue(code) != "200") return std::nullopt;
  return fnd::Value{{"urlStr", stringForKey_qvb(reply, "title")},
                    {"url", stringForKey_qvb(reply, "url")},
                    {"redpacketID", stringForKey_qvb(reply, "redpacket_id")}};
}

}  // namespace qvb
