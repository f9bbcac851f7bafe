/*
 * Injects a page script that reports taps on marked pictures, and opens the photo browser when a
 * report arrives. registImgBrowse gives a content controller both the handler and the script; each
 * message then passes the frame check in didReceiveScriptMessage, readTap turns its body into
 * photos and an index, and a new browser shows them. Nothing is stored between taps.
 */
#include "services/media/WebImgBrowse.h"

#include "foundation/Log.h"
#include "services/media/ZRQPhotoBrowser.h"
#include "web/SecurityOrigin.h"
#include "web/WebView.h"

namespace qvb {

// `j` counts only the IMG elements, so the index kept on a picture fits the posted list: with a
// DIV and two images of the class, the images get 0 and 1. Another call builds a new list and
// binds the pictures to it.
const char* WebImgBrowse::userScript() {
  // Word for word, inside a scope of its own so that its `img` is not the
  // page's; pages call registerImageClickAction() again after adding
  // pictures, so that one name stays global.
  return "(function(){var img;"
         "function registerImageClickAction(){var imgs=document.getElementsByClassName('qvbImgClick');"
         "var length=imgs.length;var j=0;var imgUrl=[];for(var i=0;i<length;i++){img=imgs[i]; "
         "if(img.tagName == 'IMG'){imgUrl[j]=img.src;img.index = j;img.onclick=function(){ var message = "
         "{'url':imgUrl,'index':this.index};window.webkit.messageHandlers.browseImg.postMessage(message);};"
         "j++;}}};registerImageClickAction();"
         "window.registerImageClickAction=registerImageClickAction;})();";
}

void WebImgBrowse::registImgBrowse(web::UserContentController& userContentController) {
  // shared_from_this() needs this object to be owned by a shared_ptr already.
  userContentController.addScriptMessageHandler(
      [self = shared_from_this()](const web::ScriptMessage& message) {
        self->didReceiveScriptMessage(message);
      },
      kHandlerName);
  // The script runs in subframes too, which is why didReceiveScriptMessage has to check where a
  // message comes from.
  userContentController.addUserScript(
      {userScript(), web::UserScriptInjectionTime::AtDocumentEnd, /*forMainFrameOnly=*/false});
}

std::optional<WebImgBrowse::Tap> WebImgBrowse::readTap(const fnd::Value& body) {
  const fnd::Value* urls = fnd::member(body, "url");
  if (!urls || !urls->is_array() || urls->empty()) return std::nullopt;
  Tap tap;
  tap.photos = ZRQPhoto::photosWithAddresses(*urls);
  // Outside the list: the browser shows the first picture.
  tap.index = static_cast<long>(fnd::integerValue(fnd::member(body, "index")));
  return tap;
}

void WebImgBrowse::didReceiveScriptMessage(const web::ScriptMessage& message) {
  const web::FrameInfo& frame = message.frameInfo;
  if (!message.webView ||
      !(frame.isMainFrame || frame.securityOrigin == web::SecurityOrigin::ofUrl(message.webView->url()))) {
    fnd::log("browseImg: ignored a message from a frame of " + frame.securityOrigin.toString() +
             ", not the main frame's origin");
    return;
  }
  auto tap = readTap(message.body);
  if (!tap) return;
  auto browser = ZRQPhotoBrowser::make();
  browser->setPhotos(std::move(tap->photos));
  browser->setInitSelectIndex(tap->index);
  browser->show();
}

}  // namespace qvb
