// The page's platform layer: it makes the controls the program asks for,
// hands it every key-down and click, and gives it the boxes' text. What the
// window is and does (its description, creation order, Tab order and first
// focus, the keyboard rules, the click binding, the event lock, start-up and
// its failures, the conversion) is the program's, compiled to WebAssembly
// and embedded in this page.
'use strict';
(() => {
  // The test build reads start-up faults and allocation limits from the
  // page's query; the shipped page gives the program no environment.
  const kTestBuild = '@TEST_BUILD@' === 'yes';
  const kButtonKind = 1;  // the program's kinds: 0 an edit box, 1 a button
  const kKeys = { Tab: 0, Enter: 1, Escape: 2 };
  const kOtherKey = 3;

  // What the page's tests and benchmark read: when its script started and
  // when it became usable (milliseconds since the page was asked for), how
  // the program ended, and what the browser lacks to run it.
  const status = { scriptStartMs: performance.now(), readyAfterMs: null, exitCode: null, missing: null };
  window.uescapeStatus = status;

  const utf8Encoder = new TextEncoder();
  const utf8Decoder = new TextDecoder('utf-8');
  let program = null;  // the module's exports
  let panel = null;    // the main window's client area
  let panelSize = null;  // its width and height, known without asking the layout
  const controls = new Map();  // unit identifier -> element
  let lastFocused = null;      // the control that had the focus last
  let readBuffer = null;       // a box's text between its length and its copy
  let report = null;           // the fatal error box while it shows

  class ProgramExit extends Error {}

  function memoryBytes(at, length) {
    return new Uint8Array(program.memory.buffer, at, length);
  }

  function stringAt(at, length) {
    return utf8Decoder.decode(memoryBytes(at, length));
  }

  function unitOf(element) {
    for (const [unitId, control] of controls) {
      if (control === element) return unitId;
    }
    return 0;
  }

  // Centred in the viewport, truncating; where the viewport is smaller than
  // the window, at its edge, and the page scrolls to the rest.
  function placeWindow() {
    if (panel === null) return;
    // Measured with the window at the corner: where it stood may stick out
    // of a viewport that has just shrunk, and the scroll bars that would
    // give the page then would narrow the viewport it is centred in.
    panel.style.left = '0px';
    panel.style.top = '0px';
    const width = document.documentElement.clientWidth;
    const height = document.documentElement.clientHeight;
    panel.style.left = `${Math.max(0, Math.trunc((width - panelSize.width) / 2))}px`;
    panel.style.top = `${Math.max(0, Math.trunc((height - panelSize.height) / 2))}px`;
  }

  // On a phone, the narrow layout fills what the visual viewport shows:
  // where the browser says how much room the on-screen keyboard leaves, the
  // boxes and the button stand above it.
  function fitVisualViewport() {
    const visual = window.visualViewport;
    if (panel === null || !visual) return;
    panel.style.setProperty('--visual-height', `${Math.floor(visual.height)}px`);
    panel.style.setProperty('--visual-top', `${Math.floor(visual.offsetTop)}px`);
  }

  // The window is destroyed, and its texts with it.
  function takeDownWindow() {
    if (panel === null) return;
    panel.remove();
    panel = null;
    controls.clear();
  }

  // The program is gone.
  function endProgram(exitCode) {
    if (status.exitCode !== null) return;
    status.exitCode = exitCode;
    try {
      program.uescape_end();
    } catch (error) {
      // Nothing more to release after the program stopped at its error box.
    }
    takeDownWindow();
    const closed = document.createElement('div');
    closed.className = 'closed';
    closed.textContent = 'UEscape 已关闭。重新载入此页即可再次打开。';
    document.body.append(closed);
  }

  // Closing the window ends the program with 0, unless the fatal error box
  // shows, whose closing ends it with -1.
  function closeWindow() {
    takeDownWindow();
    if (report !== null) return;
    endProgram(0);
    // A tab that a script may close is closed; any other stays, empty.
    window.close();
  }

  function makeReportBox(text) {
    const box = document.createElement('div');
    box.className = 'report';
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-modal', 'false');
    const caption = document.createElement('div');
    caption.className = 'caption';
    const title = document.createElement('span');
    title.textContent = '错误';
    title.id = 'uescape-report-caption';
    box.setAttribute('aria-labelledby', title.id);
    const close = document.createElement('button');
    close.type = 'button';
    close.tabIndex = -1;
    close.setAttribute('aria-label', '关闭');
    close.textContent = '✕';
    caption.append(title, close);

    const body = document.createElement('div');
    body.className = 'body';
    body.append(errorIcon());
    const message = document.createElement('pre');
    message.className = 'text';
    message.textContent = text.replace(/\r\n/g, '\n');
    body.append(message);

    const buttons = document.createElement('div');
    buttons.className = 'buttons';
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.textContent = 'OK';
    buttons.append(ok);
    box.append(caption, body, buttons);
    return { box, ok, close };
  }

  function errorIcon() {
    const ns = 'http://www.w3.org/2000/svg';
    const svg = document.createElementNS(ns, 'svg');
    svg.setAttribute('width', '32');
    svg.setAttribute('height', '32');
    svg.setAttribute('viewBox', '0 0 32 32');
    svg.setAttribute('aria-hidden', 'true');
    const circle = document.createElementNS(ns, 'circle');
    circle.setAttribute('cx', '16');
    circle.setAttribute('cy', '16');
    circle.setAttribute('r', '15');
    circle.setAttribute('fill', '#d32f2f');
    const cross = document.createElementNS(ns, 'path');
    cross.setAttribute('d', 'M10 10 L22 22 M22 10 L10 22');
    cross.setAttribute('stroke', '#fff');
    cross.setAttribute('stroke-width', '3');
    cross.setAttribute('stroke-linecap', 'round');
    svg.append(circle, cross);
    return svg;
  }

  // The report has no owner: the main window stays usable behind it, and
  // only the event lock keeps its button from starting anything. Closing
  // the report ends the program with -1.
  function showFatalErrorBox(text) {
    const { box, ok, close } = makeReportBox(text);
    report = box;
    const finish = () => {
      box.remove();
      report = null;
      endProgram(-1);
    };
    ok.addEventListener('click', finish);
    close.addEventListener('click', finish);
    box.addEventListener('keydown', (event) => {
      // Enter and Esc close the report; neither reaches the main window.
      if (event.key === 'Escape' || event.key === 'Enter') {
        event.preventDefault();
        finish();
      }
      event.stopPropagation();
    });
    document.body.append(box);
    box.style.left = `${Math.max(0, Math.trunc((document.documentElement.clientWidth - box.offsetWidth) / 2))}px`;
    box.style.top = `${Math.max(0, Math.trunc((document.documentElement.clientHeight - box.offsetHeight) / 2))}px`;
    ok.focus();
  }

  // Runs a call into the program. A fatal error stops the program where it
  // stands, with its error box showing; the page goes on.
  function callProgram(call) {
    try {
      return call();
    } catch (error) {
      if (report !== null || status.exitCode !== null || error instanceof ProgramExit) return 0;
      throw error;
    }
  }

  const pageImports = {
    make_window(width, height) {
      panel = document.createElement('div');
      panel.className = 'window';
      panel.hidden = true;
      panelSize = { width, height };
      panel.style.width = `${width}px`;
      panel.style.height = `${height}px`;
      // A press on the window's face keeps the focus where it is.
      panel.addEventListener('mousedown', (event) => {
        if (event.target === panel) event.preventDefault();
      });
      document.body.prepend(panel);
    },
    make_control(kind, unitId, left, top, width, height, name, nameLength, caption, captionLength,
                 accessibleName, accessibleNameLength, disabled) {
      const element = document.createElement(kind === kButtonKind ? 'button' : 'textarea');
      element.className = 'control';
      element.dataset.unit = stringAt(name, nameLength);
      element.hidden = true;
      element.disabled = disabled !== 0;
      element.style.left = `${left}px`;
      element.style.top = `${top}px`;
      element.style.width = `${width}px`;
      element.style.height = `${height}px`;
      if (element.tagName === 'BUTTON') {
        element.type = 'button';
        element.textContent = stringAt(caption, captionLength);
        element.addEventListener('click', () => callProgram(() => program.uescape_click(unitId)));
        // An ordinary push button, not the default one: Enter does not click it.
        element.addEventListener('keydown', (event) => {
          if (event.key === 'Enter') event.preventDefault();
        });
      } else {
        element.spellcheck = false;
        element.autocomplete = 'off';
        element.setAttribute('autocorrect', 'off');
        element.setAttribute('autocapitalize', 'off');
        // The boxes have no visible label: a screen reader takes this one.
        element.setAttribute('aria-label', stringAt(accessibleName, accessibleNameLength));
      }
      element.addEventListener('focus', () => { lastFocused = element; });
      panel.append(element);
      controls.set(unitId, element);
    },
    show_control(unitId) {
      controls.get(unitId).hidden = false;
    },
    show_window() {
      panel.hidden = false;
      placeWindow();
      fitVisualViewport();
    },
    close_window: closeWindow,
    control_shown_and_enabled(unitId) {
      const element = controls.get(unitId);
      return element !== undefined && !element.hidden && !element.disabled && panel !== null && !panel.hidden ? 1 : 0;
    },
    focused_control() {
      return unitOf(document.activeElement);
    },
    focus_control(unitId) {
      // A plain focus move: a box keeps its caret and selection.
      controls.get(unitId).focus();
    },
    box_text_length(unitId) {
      readBuffer = utf8Encoder.encode(controls.get(unitId).value);
      return readBuffer.length;
    },
    box_text_copy(unitId, to) {
      memoryBytes(to, readBuffer.length).set(readBuffer);
      readBuffer = null;
    },
    box_set_text(unitId, text, length) {
      controls.get(unitId).value = stringAt(text, length);
    },
    box_append_text(unitId, text, length) {
      const box = controls.get(unitId);
      const end = box.value.length;
      // Replaces an empty range at the end; the caret lands after the new text.
      box.setRangeText(stringAt(text, length), end, end, 'end');
      box.scrollTop = box.scrollHeight;
    },
    show_fatal_error_box(text, length) {
      showFatalErrorBox(stringAt(text, length));
    },
  };

  // The four calls of WASI the program makes (writing the default error
  // report, closing and seeking the standard streams, exiting), and its
  // environment.
  const environment = kTestBuild
    ? [...new URLSearchParams(window.location.search)].map(([name, value]) => utf8Encoder.encode(`${name}=${value}\0`))
    : [];
  const kSuccess = 0;
  const kBadDescriptor = 8;
  const wasiImports = {
    fd_write(fd, vectors, count, written) {
      const view = new DataView(program.memory.buffer);
      let total = 0;
      let text = '';
      for (let i = 0; i < count; ++i) {
        const at = view.getUint32(vectors + 8 * i, true);
        const length = view.getUint32(vectors + 8 * i + 4, true);
        text += stringAt(at, length);
        total += length;
      }
      if (fd === 2) console.error(text); else console.log(text);
      view.setUint32(written, total, true);
      return kSuccess;
    },
    fd_close() { return kSuccess; },
    fd_seek() { return kBadDescriptor; },
    proc_exit(code) {
      endProgram(code | 0);
      throw new ProgramExit(`exit ${code}`);
    },
    environ_sizes_get(count, size) {
      const view = new DataView(program.memory.buffer);
      view.setUint32(count, environment.length, true);
      view.setUint32(size, environment.reduce((sum, entry) => sum + entry.length, 0), true);
      return kSuccess;
    },
    environ_get(pointers, buffer) {
      const view = new DataView(program.memory.buffer);
      let at = buffer;
      environment.forEach((entry, i) => {
        view.setUint32(pointers + 4 * i, at, true);
        memoryBytes(at, entry.length).set(entry);
        at += entry.length;
      });
      return kSuccess;
    },
  };

  // The window's keyboard rules look at every key-down meant for it or one
  // of its controls before the control gets it.
  function onKeyDown(event) {
    if (panel === null || report?.contains(event.target) || event.isComposing) return;
    const target = event.target;
    if (target !== document.body && target !== document.documentElement && !panel.contains(target)) return;
    const key = kKeys[event.key] ?? kOtherKey;
    const taken = callProgram(() => program.uescape_key_down(
      key, event.ctrlKey || event.metaKey ? 1 : 0, event.shiftKey ? 1 : 0, event.altKey ? 1 : 0));
    if (taken) {
      event.preventDefault();
      event.stopPropagation();
    } else if (event.key === 'Tab') {
      // A Tab that the window leaves to its control keeps the focus there:
      // WebKit would move it on Alt+Tab of its own accord.
      event.preventDefault();
    }
  }

  // The window gets the focus back: it passes it to the control that had
  // it last, or, remembering none, to the first in Tab order.
  function onWindowFocus() {
    if (panel === null || report !== null) return;
    const active = document.activeElement;
    if (active !== null && active !== document.body && active !== document.documentElement) return;
    if (lastFocused !== null && lastFocused.isConnected) {
      lastFocused.focus();
    } else {
      callProgram(() => program.uescape_focus_first());
    }
  }

  function decodeBase64(text) {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The program is WebAssembly with SIMD instructions: a browser without
  // either cannot run it, and the page says so in a line of its own
  // instead of showing nothing.
  function sayWhatIsMissing(missing) {
    status.missing = missing;
    const line = document.createElement('div');
    line.className = 'missing';
    line.setAttribute('role', 'alert');
    line.textContent = `此浏览器没有 ${missing}，UEscape 无法运行：Chrome 和 Edge 91、Firefox 89、Safari 16.4 ` +
                       `及更新的版本都有。 This browser has no ${missing}, which UEscape needs: Chrome and ` +
                       'Edge 91, Firefox 89, Safari 16.4 and later have it.';
    document.body.append(line);
  }

  function compileProgram(bytes) {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.Module !== 'function') {
      sayWhatIsMissing('WebAssembly');
      return null;
    }
    try {
      return new WebAssembly.Module(bytes);
    } catch (error) {
      if (!(error instanceof WebAssembly.CompileError)) throw error;
      sayWhatIsMissing('WebAssembly SIMD');
      return null;
    }
  }

  function start() {
    const bytes = decodeBase64(document.getElementById('uescape-module').textContent.trim());
    const module = compileProgram(bytes);
    if (module === null) return;
    const instance = new WebAssembly.Instance(module, { uescape: pageImports, wasi_snapshot_preview1: wasiImports });
    program = instance.exports;
    document.addEventListener('keydown', onKeyDown, true);
    // A press outside the controls keeps the focus where it is.
    document.addEventListener('mousedown', (event) => {
      if (event.target === document.body || event.target === document.documentElement) event.preventDefault();
    });
    window.addEventListener('focus', onWindowFocus);
    window.addEventListener('resize', placeWindow);
    window.visualViewport?.addEventListener('resize', fitVisualViewport);
    window.visualViewport?.addEventListener('scroll', fitVisualViewport);
    callProgram(() => {
      program._initialize();
      program.uescape_start();
    });
    if (kTestBuild) exposeTestHooks();
    status.readyAfterMs = performance.now();
  }

  // Only in the test build: a box's text as the program reads it, and the
  // program itself, for the benchmark.
  function exposeTestHooks() {
    window.uescapeTestProgram = program;
    window.uescapeTest = {
      boxBytes(name) {
        const unitId = [...controls].find(([, element]) => element.dataset.unit === name)[0];
        const at = program.uescape_test_box_text(unitId);
        return Array.from(memoryBytes(at, program.uescape_test_box_text_length()));
      },
    };
  }

  start();
})();
