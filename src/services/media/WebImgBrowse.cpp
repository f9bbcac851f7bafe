#include "services/media/WebImgBrowse.h"

#include "foundation/Log.h"

namespace qvb {

const char* WebImgBrowse::userScript() {
  return "function registerImageClickAction(){"
         "var imgs=document.getElementsByClassName('qvbImgClick');"
         "for(var i=0;i<imgs.length;i++){(function(index){imgs[index].addEventListener('click',function(){"
         "var all=document.getElementsByClassName('qvbImgClick');var srcs=[];"
         "for(var j=0;j<all.length;j++){srcs.push(all[j].src);}"
         "window.webkit.messageHandlers.browseImg.postMessage({imgs:srcs,index:index});});})(i);}"
         "}"
         "registerImageClickAction();";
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
  const fnd::Value* imgs = fnd::member(body, "imgs");
  const fnd::Value* index = fnd::member(body, "index");
  if (!imgs || !imgs->is_array() || !index || !index->is_number()) return std::nullopt;
  Tap tap;
  for (const auto& src : *imgs)
    if (src.is_string()) tap.imgs.push_back(src.get<std::string>());
  long long i = fnd::integerValue(index);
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
