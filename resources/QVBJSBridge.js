function QVBJSBridge(message) {
  if (self != top) {
    parent.iframeOJB = self;
  } else {
    self.iframeOJB = null;
  }
  window.webkit.messageHandlers.local_tarvex_obj.postMessage(message);
}
