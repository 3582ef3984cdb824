// Shared by the console's page scripts: the link to the console, what it said last, and buttons
// that act only on a person's own click.
const OV = (function () {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvaneMedia;
  const post = (message) => {
    try { handler.postMessage(JSON.stringify(message)); } catch (_) {}
  };
  const state = { config: null, page: null, downloads: [], used: {}, held: {} };
  const listeners = [];
  const tell = (message) => {
    for (const listener of listeners) {
      try { listener(message); } catch (e) { post({ type: 'error', message: String((e && e.message) || e) }); }
    }
  };
  window.__orvaneMedia = {
    receive(message) {
      if (!message || typeof message.type !== 'string') return;
      if (message.type === 'config') state.config = message.config || null;
      else if (message.type === 'holdings') {
        for (const key of message.answered || []) state.held[key] = (message.holdings || {})[key] || null;
      } else if (message.type === 'page') state.page = message.page || null;
      else if (message.type === 'progress') state.downloads = message.downloads || [];
      else if (message.type === 'used' && message.used) state.used[message.used.key] = message.used;
      tell(message);
    },
  };

  // A page's own script can click our buttons too: only a person's click counts.
  const onTrusted = (element, action) => {
    element.addEventListener('click', (event) => {
      event.preventDefault();
      event.stopPropagation();
      if (!event.isTrusted) return;
      action();
    }, true);
  };

  const button = (label, action, title) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'ov-media-button';
    b.textContent = label;
    if (title) b.title = title;
    onTrusted(b, action);
    return b;
  };

  const styleOnce = () => {
    if (document.getElementById('ov-media-style')) return;
    const style = document.createElement('style');
    style.id = 'ov-media-style';
    style.textContent = [
      '#ov-media-panel{position:fixed;right:16px;bottom:16px;z-index:2147483646;max-width:340px;',
      'background:#1e1f22;color:#e8e8ea;font:13px/1.4 system-ui,sans-serif;border:1px solid #3a3b40;',
      'border-radius:10px;padding:10px 12px;box-shadow:0 6px 24px rgba(0,0,0,.45)}',
      '#ov-media-panel h4{margin:0 0 6px;font-size:12px;font-weight:600;color:#9da0a8;text-transform:uppercase}',
      '#ov-media-panel .ov-row{display:flex;gap:6px;align-items:center;margin:4px 0;flex-wrap:wrap}',
      '#ov-media-panel .ov-note{color:#9da0a8;font-size:12px}',
      '.ov-media-button{background:#2f6fdf;color:#fff;border:0;border-radius:6px;padding:4px 10px;',
      'font:inherit;cursor:pointer}.ov-media-button[disabled]{background:#3a3b40;color:#8a8d94;cursor:default}',
      '.ov-media-held{display:inline-block;margin:2px;padding:1px 6px;border-radius:8px;background:#2d7d46;',
      'color:#fff;font:11px/1.5 system-ui,sans-serif}',
    ].join('');
    (document.head || document.documentElement).appendChild(style);
  };

  const panel = () => {
    styleOnce();
    let p = document.getElementById('ov-media-panel');
    if (!p) {
      p = document.createElement('div');
      p.id = 'ov-media-panel';
      document.body.appendChild(p);
    }
    p.textContent = '';
    const heading = document.createElement('h4');
    heading.textContent = (state.config && state.config.app) || 'Lights console';
    p.appendChild(heading);
    return p;
  };

  const row = (parent, ...children) => {
    const r = document.createElement('div');
    r.className = 'ov-row';
    for (const c of children) r.appendChild(typeof c === 'string' ? Object.assign(document.createElement('span'), { textContent: c }) : c);
    parent.appendChild(r);
    return r;
  };

  const note = (parent, text) => {
    const n = document.createElement('div');
    n.className = 'ov-note';
    n.textContent = text;
    parent.appendChild(n);
  };

  // Marks each element whose key holds something, once.
  const markHeld = (elements) => {
    for (const [element, key] of elements) {
      const summary = state.held[key];
      const old = element.querySelector(':scope > .ov-media-held');
      if (!summary) { if (old) old.remove(); continue; }
      if (old) continue;
      const badge = document.createElement('span');
      badge.className = 'ov-media-held';
      badge.textContent = summary.count > 0 ? 'Held' : 'Partly held';
      element.appendChild(badge);
    }
  };

  let asked = new Set();
  const query = (keys) => {
    const fresh = keys.filter((k) => !asked.has(k));
    if (!fresh.length) return;
    for (const k of fresh) asked.add(k);
    post({ type: 'query', keys: fresh.slice(0, 500) });
  };

  // Single-page sites change their address without a new document.
  const onAddressChange = (callback) => {
    let last = location.href;
    const check = () => {
      if (location.href === last) return;
      last = location.href;
      asked = new Set();
      callback();
    };
    window.addEventListener('popstate', check);
    setInterval(check, 500);
  };

  const onPageChange = (callback) => {
    let timer = null;
    new MutationObserver(() => {
      if (timer) return;
      timer = setTimeout(() => { timer = null; callback(); }, 300);
    }).observe(document.documentElement, { childList: true, subtree: true });
  };

  return { post, state, listen: (fn) => listeners.push(fn), onTrusted, button, panel, row, note, markHeld, query,
           onAddressChange, onPageChange };
})();
