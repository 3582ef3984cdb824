// ZivEredida: asset and pack pages get the console's own download and use buttons; links to
// assets already held are marked.
(function () {
  const idPattern = /\/assets\/([0-9a-fA-F-]{16,64})(?:[/?#]|$)/;

  const assetLinks = () => {
    const found = [];
    for (const a of document.querySelectorAll('a[href*="/assets/"]')) {
      const m = idPattern.exec(a.getAttribute('href') || '');
      if (m) found.push([a, 'asset:' + m[1].toLowerCase()]);
    }
    return found;
  };

  const progressFor = (page) => (OV.state.downloads || []).filter((d) => d.asset === page.asset ||
    (page.items || []).includes(d.asset));

  const draw = () => {
    OV.markHeld(assetLinks());
    const page = OV.state.page;
    const existing = document.getElementById('ov-media-panel');
    if (!page) { if (existing) existing.remove(); return; }
    const panel = OV.panel();
    const key = 'asset:' + page.asset;
    const held = OV.state.held[key];
    OV.row(panel, page.name + (held ? ' · held' : ''));
    if (page.canDownload === false) OV.note(panel, 'This account can’t download it.');
    for (const f of page.files || []) {
      const suggested = page.suggested && page.suggested.file === f.file;
      OV.row(panel, OV.button('Download ' + f.label + (suggested ? ' ★' : ''),
        () => OV.post({ type: 'download', asset: page.asset, file: f.file }), f.name));
    }
    if (page.isPack && page.missing) {
      if (page.missing.count > 0) {
        OV.row(panel, OV.button('Download ' + page.missing.count + ' missing of ' + page.missing.total,
          () => OV.post({ type: 'downloadMissing', asset: page.asset }),
          page.missing.label ? 'Each as ' + page.missing.label : 'Each in its suggested version'));
      } else if (page.missing.total > 0) {
        OV.note(panel, 'Nothing left to download.');
      }
    }
    const use = OV.state.config && OV.state.config.use;
    if (use && held) OV.row(panel, OV.button(use, () => OV.post({ type: 'use', key })));
    const used = OV.state.used[key];
    if (used) {
      OV.note(panel, used.message);
      for (const action of used.actions || [])
        OV.row(panel, OV.button(action.title, () => OV.post({ type: 'useAction', key, action: action.id }), action.help));
    }
    for (const d of progressFor(page)) {
      const share = typeof d.fraction === 'number' ? ' ' + Math.round(d.fraction * 100) + '%' : '';
      OV.note(panel, d.title + ': ' + d.state + share + (d.problem ? ' — ' + d.problem : ''));
    }
  };

  const ask = () => {
    const keys = assetLinks().map(([, k]) => k);
    const page = OV.state.page;
    if (page) keys.push('asset:' + page.asset, 'pack:' + page.asset);
    OV.query(keys);
  };

  OV.listen((message) => {
    if (message.type === 'page') ask();
    draw();
  });
  OV.onPageChange(() => { ask(); OV.markHeld(assetLinks()); });
  OV.onAddressChange(() => { ask(); draw(); });
  OV.post({ type: 'ready', url: location.href });
  ask();
})();
