// Hands page videos to the app's own player: when a video starts playing,
// it is paused and its address is posted to the handler "VideoIsPlaying".
(function () {
  if (window.__qvbVideoMessenger) return;
  window.__qvbVideoMessenger = true;
  document.addEventListener('play', function (event) {
    var video = event.target;
    if (!video || video.tagName !== 'VIDEO') return;
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (!handlers || !handlers.VideoIsPlaying) return;
    var url = video.currentSrc || video.src || '';
    if (!url) {
      var source = video.querySelector('source[src]');
      if (source) url = source.src;
    }
    video.pause();
    handlers.VideoIsPlaying.postMessage({url: url});
  }, true);
})();
