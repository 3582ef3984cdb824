// Opens the page's one web channel to the console: the site fetcher's object, and the handler the
// page scripts post to. Messages posted before the channel opens wait for it.
(function () {
  const waiting = [];
  let endpoint = null;
  const handler = {
    postMessage(body) {
      if (endpoint) endpoint.postMessage(body);
      else if (waiting.length < 100) waiting.push(body);
    },
  };
  window.webkit = { messageHandlers: { orvaneMedia: handler } };
  new QWebChannel(qt.webChannelTransport, (channel) => {
    window.__lumoraFetcher = channel.objects.lumoraFetcher;
    endpoint = channel.objects.orvaneMedia || null;
    if (endpoint) for (const body of waiting.splice(0)) endpoint.postMessage(body);
  });
})();
