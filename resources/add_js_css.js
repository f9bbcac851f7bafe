// Page helpers the app calls after a page has loaded: addNewStyle(css) adds
// the server's style sheet to the document.
(function () {
  if (typeof window.addNewStyle === 'function') return;
  window.addNewStyle = function (css) {
    var style = document.createElement('style');
    style.type = 'text/css';
    style.appendChild(document.createTextNode(String(css)));
    (document.head || document.documentElement).appendChild(style);
    return style;
  };
})();
