// Motion Worship: posts already held are marked, and a held post can be used from its page.
(function () {
  const postOf = (href) => {
    try {
      const url = new URL(href, location.href);
      const p = url.searchParams.get('p') || url.searchParams.get('post_id');
      if (p && /^\d+$/.test(p)) return p;
      const first = url.pathname.split('/').filter(Boolean)[0];
      if (first && /^\d+$/.test(first)) return first;
    } catch (_) {}
    return null;
  };

  const thisPost = () => {
    const m = /(?:^|\s)postid-(\d+)(?:\s|$)/.exec(document.body ? document.body.className : '');
    return m ? m[1] : postOf(location.href);
  };

  const postLinks = () => {
    const found = [];
    for (const a of document.querySelectorAll('a[href]')) {
      const id = postOf(a.getAttribute('href'));
      if (id) found.push([a, 'post:' + id]);
    }
    return found;
  };

  const draw = () => {
    OV.markHeld(postLinks());
    const id = thisPost();
    const use = OV.state.config && OV.state.config.use;
    const key = id ? 'post:' + id : null;
    const existing = document.getElementById('ov-media-panel');
    if (!key || !OV.state.held[key]) { if (existing) existing.remove(); return; }
    const panel = OV.panel();
    OV.row(panel, (OV.state.held[key].title || 'This post') + ' · held');
    if (use) OV.row(panel, OV.button(use, () => OV.post({ type: 'use', key })));
    const used = OV.state.used[key];
    if (used) {
      OV.note(panel, used.message);
      for (const action of used.actions || [])
        OV.row(panel, OV.button(action.title, () => OV.post({ type: 'useAction', key, action: action.id }), action.help));
    }
    for (const d of OV.state.downloads || []) if (d.post === id) OV.note(panel, d.title + ': ' + d.state);
  };

  const ask = () => {
    const keys = postLinks().map(([, k]) => k);
    const id = thisPost();
    if (id) keys.push('post:' + id);
    OV.query(keys);
  };

  OV.listen(() => draw());
  OV.onPageChange(() => { ask(); OV.markHeld(postLinks()); });
  OV.onAddressChange(() => { ask(); draw(); });
  OV.post({ type: 'ready', url: location.href });
  ask();
})();
