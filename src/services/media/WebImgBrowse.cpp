#include "services/media/WebImgBrowse.h"

#include "foundation/Log.h"

namespace qvb {

const char* WebImgBrowse::userScript() {
  // Word for word: pages call registerImageClickAction() again after adding pictures.
  return "function registerImageClickAction(){var imgs=document.getElementsByClassName('qvbImgClick');"
         "var length=imgs.length;var j=0;var imgUrl=[];for(var i=0;i<length;i++){img=imgs[i]; "
         "if(img.tagName == 'IMG'){imgUrl[j]=img.src;img.index = j;img.onclick=function(){ var message = "
         "{'url':imgUrl,'index':this.index};window.webkit.messageHandlers.browseImg.postMessage(message);};"
         "j++;}}};registerImageClickAction();";
}

void WebImgBrowse::registImgBrowse(web::UserContentController& userContentController) {
  userContentController.addScriptMessageHandler(
      [self = shared_from_this()](const web::ScriptMessage& message) {
        self->didReceiveScriptMessage(message);
      },
      kHandlerName);
  userContentController.addUserScript(
      {userScript(), web::UserScriptInjectionTime::AtDocumentEnd, /*forMainFrameOnly=*/false});
}

std::optional<WebImgBrowse::Tap> WebImgBrowse::readTap(const fnd::Value& body) {
  const fnd::Value* urls = fnd::member(body, "url");
  if (!urls || !urls->is_array() || urls->empty()) return std::nullopt;
  Tap tap;
  for (const auto& src : *urls)
    if (src.is_string()) tap.imgs.push_back(src.get<std::string>());
  // No index: the first picture.
  long long i = fnd::integerValue(fnd::member(body, "index"));
  if (i < 0 || static_cast<std::size_t>(i) >= tap.imgs.size()) return std::nullopt;
  tap.index = static_cast<std::size_t>(i);
  return tap;
}

void WebImgBrowse::didReceiveScriptMessage(const web::ScriptMessage& message) {
  auto tap = readTap(message.body);
  if (!tap) return;
  fnd::log("browseImg: " + std::to_string(tap->imgs.size()) + " images, index " + std::to_string(tap->index) +
           "; the photo browser is not built yet");
}

}  // namespace qvb
