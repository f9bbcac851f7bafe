// The uni-style entry for pages written against it:
//   uni.postMessage({data: {methodName: 'getDeviceIdentifier', callbackMethod: 'cb'}});
// forwards the command to UNIJSBridge. An object with a "methodName" of its
// own is posted as it is.
(function () {
  var uni = window.uni = window.uni || {};
  if (typeof uni.postMessage === 'function') return;
  uni.postMessage = function (options) {
    var body = options && options.data !== undefined ? options.data : options;
    UNIJSBridge(body);
  };
})();
