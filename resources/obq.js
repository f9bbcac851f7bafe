// Promise helpers over QVBJSBridge for pages that prefer them:
//   qvb.call('getDeviceIdentifier').then(function (id) { ... });
//   qvb.send('copyText', {content: 'hello'});          // no reply expected
// A call that waits for a reply names a one-off global callback; commands
// that reply repeatedly (downloads, network notices) should pass their own
// "callbackMethod" through qvb.send instead.
(function () {
  if (window.qvb && window.qvb.call) return;
  var next = 0;
  function message(methodName, params) {
    var body = {};
    if (params) for (var key in params) if (Object.prototype.hasOwnProperty.call(params, key)) body[key] = params[key];
    body.methodName = methodName;
    return body;
  }
  window.qvb = {
    send: function (methodName, params) {
      QVBJSBridge(message(methodName, params));
    },
    call: function (methodName, params) {
      return new Promise(function (resolve) {
        var name = '__qvbReply' + (++next) + '_' + Date.now();
        window[name] = function (value) {
          try { delete window[name]; } catch (e) { window[name] = undefined; }
          resolve(value);
        };
        var body = message(methodName, params);
        body.callbackMethod = name;
        // "unipay" and "unilogin" read their callback from "callback".
        body.callback = name;
        QVBJSBridge(body);
      });
    }
  };
})();
