// Gives the page scripts the handler they post to, over the web channel to the console. Messages
// posted before the channel opens wait for it.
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
    endpoint = channel.objects.orvaneMedia;
    for (const body of waiting.splice(0)) endpoint.postMessage(body);
  });
})();
