function UNIJSBridge(message) {
  if (self != top) {
    parent.iframeOJB = self;
  } else {
    self.iframeOJB = null;
  }
  window.webkit.messageHandlers.local_uni_obj.postMessage(message);
}
