#!/usr/bin/env node
// Tarvo's HTML listings in a real browser: Debian's chromium, driven
// headless by puppeteer-core (pointed at /usr/bin/chromium; nothing
// downloads a browser of its own). Over the examples and a few headers of
// /usr/include under several switch sets it checks that
//   - the document loads with no console error and no request outside it,
//     also with scripting disabled;
//   - every link inside the document has its target, a click on a
//     cross-reference link brings its line into view as :target, and a
//     click on a name in the code reaches its entry;
//   - printed to PDF by the browser (page.pdf, and once chromium's own
//     --print-to-pdf) it has the text listing's page count and, page for
//     page, its words;
//   - a selection copies the source text: no line numbers, no graph, a
//     wrapped line whole, the same text with and without the graph;
//   - light and dark schemes both apply;
//   - a hostile file gives no script element and no event attribute, and
//     its text is shown.
//
//   node run-tests.js TARVO [CHROMIUM]
//
// Prints one line per check ("ok" or "not ok") and ends with
// "browser: N passed, N failed, N skipped"; exits 1 when a check failed.
'use strict';

const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const tarvo = path.resolve(process.argv[2] || path.join(__dirname, '../../build/tarvo'));
const chromium = process.argv[3] || '/usr/bin/chromium';
const root = path.resolve(__dirname, '../..');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvo-browser-'));
const counts = {passed: 0, failed: 0, skipped: 0};

function check(name, ok, detail) {
  if (ok) {
    counts.passed++;
    console.log(`ok - ${name}`);
  } else {
    counts.failed++;
    console.log(`not ok - ${name}${detail ? ': ' + detail : ''}`);
  }
}
function skip(name, why) {
  counts.skipped++;
  console.log(`skip - ${name}: ${why}`);
}

// Every control sequence empty and every graph cell a blank: the text
// listing then holds exactly the words the printed HTML shows. Text is
// UTF-8 and C the modern dialect, as under --html by default.
const kPlainConfig = 'ENCODING = "UTF-8"; DIALECT = "MODERN";\n' +
    'INITIALIZE; NORMAL; BDARK; EDARK; BCNTL; ECNTL;\n' +
    'VLINE = 32; TCRNR = 32; BCRNR = 32; HLINE = 32;\n';

function setup() {
  for (const f of ['queue.c', 'queue.h', 'wordfreq.c', 'xfilter.tr'])
    fs.copyFileSync(path.join(root, 'examples', f), path.join(work, f));
  for (const f of ['stdio.h', 'string.h', 'zlib.h', 'regex.h'])
    if (fs.existsSync('/usr/include/' + f)) fs.copyFileSync('/usr/include/' + f, path.join(work, f));
  fs.writeFileSync(path.join(work, 'plain.cnf'), kPlainConfig);
  fs.writeFileSync(path.join(work, 'narrow.cnf'), kPlainConfig + 'WIDTH = 70;\n');
  // Pages long enough for a whole example: its lines wrap, and none of
  // them across a page end.
  fs.writeFileSync(path.join(work, 'tall.cnf'), kPlainConfig + 'WIDTH = 70; LENGTH = 400;\n');
  fs.writeFileSync(path.join(work, 'x"><img src=y onerror=alert(1)>.c'),
                   '/* </pre><script>alert(1)</script> */\n' +
                   '/* .title </title><script>alert(2)</script> */\n' +
                   'int x; /* <b onmouseover="alert(3)">bold?</b> */\n');
}

// Runs Tarvo in the work directory with the configuration; gives its
// standard output.
function tarvoRun(args, config) {
  const env = {PATH: '/usr/bin:/bin', SOURCE_DATE_EPOCH: '567993600', INCLUDE: work, PAPERSIZE: 'a4'};
  if (config) env.TRCONFIG = path.join(work, config);
  return execFileSync(tarvo, ['--quiet', ...args], {cwd: work, env, maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'ignore']});
}

function textPages(listing) {
  const pages = listing.toString('utf8').split('\f');
  if (pages.length && pages[pages.length - 1].trim() === '') pages.pop();
  return pages;
}
const words = (s) => s.split(/\s+/).filter((w) => w.length > 0);

function pdfPages(file) {
  const info = execFileSync('pdfinfo', [file]).toString();
  return Number(/Pages:\s+(\d+)/.exec(info)[1]);
}
function pdfPageText(file, n) {
  return execFileSync('pdftotext', ['-layout', '-f', String(n), '-l', String(n), file, '-']).toString('utf8');
}

// The words of the printed document against the text listing's, page for
// page; gives a description of the first difference, or "".
function comparePrinted(pdf, pages) {
  const count = pdfPages(pdf);
  if (count !== pages.length) return `${count} printed pages for ${pages.length} listing pages`;
  for (let p = 0; p < pages.length; p++) {
    const got = words(pdfPageText(pdf, p + 1));
    const want = words(pages[p]);
    if (got.join(' ') !== want.join(' ')) {
      let k = 0;
      while (k < got.length && got[k] === want[k]) k++;
      return `page ${p + 1}, word ${k}: printed "${got[k]}", listed "${want[k]}"`;
    }
  }
  return '';
}

async function openDocument(browser, file, {javascript = true, scheme} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width: 1400, height: 900});
  const problems = [];
  const url = 'file://' + file;
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('dialog', async (d) => { problems.push('dialog: ' + d.message()); await d.dismiss(); });
  page.on('request', (r) => { if (r.url() !== url && !r.url().startsWith(url + '#')) problems.push('request: ' + r.url()); });
  page.on('requestfailed', (r) => problems.push('failed request: ' + r.url()));
  await page.setJavaScriptEnabled(javascript);
  if (scheme) await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
  await page.goto(url, {waitUntil: 'load'});
  return {page, problems};
}

// Every link of the document leads inside it, to an element that is there.
async function brokenLinks(page) {
  return page.evaluate(() => {
    const broken = [];
    for (const a of document.querySelectorAll('a')) {
      const href = a.getAttribute('href') || '';
      if (!href.startsWith('#') || !document.getElementById(href.slice(1))) broken.push(href);
    }
    return broken;
  });
}

// Clicks the first link the selector finds; gives what became :target, and
// whether it stands in the window.
async function clickThrough(page, selector) {
  const href = await page.$eval(selector, (a) => a.getAttribute('href'));
  await page.click(selector);
  await page.waitForFunction((h) => location.hash === h, {timeout: 5000}, href);
  // The browser scrolls to the target as it takes the fragment.
  await page.waitForFunction(() => {
    const t = document.querySelector(':target');
    if (!t) return false;
    const r = t.getBoundingClientRect();
    return r.bottom > 0 && r.top < window.innerHeight;
  }, {timeout: 5000}).catch(() => {});
  return page.evaluate((h) => {
    const t = document.querySelector(':target');
    if (!t) return {href: h, target: null};
    const r = t.getBoundingClientRect();
    return {href: h, target: t.id, cls: t.className, visible: r.bottom > 0 && r.top < window.innerHeight,
            top: r.top, bottom: r.bottom, scroll: window.scrollY, height: document.documentElement.scrollHeight,
            marked: getComputedStyle(t).backgroundColor};
  }, href);
}

// The text a selection of the source lines of each page gives, page by
// page. (Pages are blocks, and a selection across one's end copies a line
// end there: a line that wraps onto the next page copies as two lines, as
// it prints.)
async function copiedPages(page) {
  return page.evaluate(() => {
    const copies = [];
    for (const p of document.querySelectorAll('.page')) {
      const lines = p.querySelectorAll('.s');
      if (!lines.length) continue;
      const range = document.createRange();
      range.setStartBefore(lines[0]);
      range.setEndAfter(lines[lines.length - 1]);
      const s = window.getSelection();
      s.removeAllRanges();
      s.addRange(range);
      copies.push(s.toString());
    }
    return copies;
  });
}

async function main() {
  setup();
  const puppeteer = require('puppeteer-core');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--user-data-dir=' + path.join(work, 'profile')];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args});
  try {
    const cases = [
      {name: 'examples, -H -G -C', args: ['-H', '-G', '-C', 'queue.c', 'wordfreq.c'], config: 'plain.cnf'},
      {name: 'headers, -H -G', args: ['-H', '-G', 'stdio.h', 'string.h'], config: 'plain.cnf'},
      {name: 'headers, -CG', args: ['-CG', '-H', 'zlib.h', 'regex.h'], config: 'plain.cnf'},
      {name: 'narrow pages, -C -G', args: ['-C', '-G', 'regex.h', 'queue.c'], config: 'narrow.cnf'},
    ];
    for (const c of cases) {
      const file = path.join(work, c.name.replace(/[^a-z]+/gi, '_') + '.html');
      c.file = file;
      fs.writeFileSync(file, tarvoRun(['--html', ...c.args], c.config));
      const listing = textPages(tarvoRun(c.args, c.config));

      const {page, problems} = await openDocument(browser, file);
      check(`${c.name}: loads with no error and no request outside the file`, problems.length === 0, problems[0]);
      const broken = await brokenLinks(page);
      check(`${c.name}: every link has its target`, broken.length === 0, broken.slice(0, 3).join(' '));

      if (c.args.some((a) => a.startsWith('-C'))) {
        const ref = await clickThrough(page, 'a[href^="#l"]');
        check(`${c.name}: a reference's link brings its line into view as :target`,
              ref.target === ref.href.slice(1) && ref.cls === 's' && ref.visible, JSON.stringify(ref));
        const use = await clickThrough(page, '.s a[href^="#f"], .s a[href^="#v"]');
        check(`${c.name}: a name in the code reaches its entry`,
              use.target === use.href.slice(1) && use.cls === 'e' && use.visible, JSON.stringify(use));
      }

      const pdf = file.replace(/\.html$/, '.pdf');
      await page.pdf({path: pdf, preferCSSPageSize: true, printBackground: true});
      const diff = comparePrinted(pdf, listing);
      check(`${c.name}: printed, the listing's ${listing.length} pages and their words`, diff === '', diff);
      await page.close();
    }

    // Chromium's own printing to PDF, as a user runs it.
    {
      const file = cases[0].file;
      const pdf = path.join(work, 'cli.pdf');
      const run = spawnSync(chromium, [...args.filter((a) => !a.startsWith('--user-data-dir')),
                                       '--user-data-dir=' + path.join(work, 'profile-cli'), '--no-pdf-header-footer',
                                       '--print-to-pdf=' + pdf, 'file://' + file], {timeout: 120000});
      const listing = textPages(tarvoRun(['-H', '-G', '-C', 'queue.c', 'wordfreq.c'], 'plain.cnf'));
      const ok = run.status === 0 && fs.existsSync(pdf);
      check('chromium --print-to-pdf: the listing\'s pages and their words', ok && comparePrinted(pdf, listing) === '',
            ok ? comparePrinted(pdf, listing) : String(run.stderr).slice(-300));
    }

    // Copying: the source text, the same with and without the graph.
    {
      const plainFile = path.join(work, 'copy.html');
      const graphFile = path.join(work, 'copy-graph.html');
      fs.writeFileSync(plainFile, tarvoRun(['--html', 'queue.c'], 'tall.cnf'));
      fs.writeFileSync(graphFile, tarvoRun(['--html', '-G', '-H', 'queue.c'], 'tall.cnf'));
      const plain = await openDocument(browser, plainFile);
      const graph = await openDocument(browser, graphFile);
      const a = (await copiedPages(plain.page)).join('\n');
      const graphPages = await copiedPages(graph.page);
      const b = graphPages.join('\n');
      const source = fs.readFileSync(path.join(work, 'queue.c'), 'utf8').split('\n');
      // The first printed lines are queue.c's own, some of them wrapped on
      // the narrow page: the copy holds each line of the source text as it
      // stands (trailing blanks aside), not a number or a graph cell.
      const copied = a.split('\n');
      check('a selection copies no line numbers', !/^\s*\d+\/\d+/m.test(a), a.split('\n')[0]);
      check('a selection copies a wrapped line whole, and every source line as it stands',
            source.slice(0, 14).every((l, i) => copied[i] === l.replace(/\s+$/, '')),
            JSON.stringify(copied.slice(0, 3)));
      const bl = b.split('\n');
      check('the graph changes nothing a selection copies, indentation included', a === b,
            JSON.stringify(copied.map((l, i) => [l, bl[i]]).find(([x, y]) => x !== y)));
      // The clipboard gets the same (the selection stands on the last page).
      const ctx = browser.defaultBrowserContext();
      await ctx.overridePermissions('file://', ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      const clipboard = await graph.page.evaluate(async () => {
        document.execCommand('copy');
        try { return await navigator.clipboard.readText(); } catch (e) { return null; }
      });
      if (clipboard === null)
        skip('the clipboard gets the selection', 'the clipboard cannot be read here');
      else
        check('the clipboard gets the selection',
              clipboard.replace(/\n$/, '') === graphPages[graphPages.length - 1].replace(/\n$/, ''),
              JSON.stringify(clipboard.slice(0, 80)));
      await plain.page.close();
      await graph.page.close();
    }

    // Without scripting, with either scheme.
    {
      const file = cases[0].file;
      const off = await openDocument(browser, file, {javascript: false});
      check('with scripting disabled it loads with no error', off.problems.length === 0, off.problems[0]);
      await off.page.goto('file://' + file + '#l1.40');
      await off.page.setJavaScriptEnabled(true);
      const target = await off.page.evaluate(() => document.querySelector(':target') && document.querySelector(':target').id);
      check('with scripting disabled a fragment opens its line as :target', target === 'l1.40', String(target));
      await off.page.close();
      const colours = {};
      for (const scheme of ['light', 'dark']) {
        const d = await openDocument(browser, file, {scheme});
        colours[scheme] = await d.page.evaluate(() => {
          const c = getComputedStyle(document.querySelector('.page')).backgroundColor.match(/\d+/g).map(Number);
          return (c[0] + c[1] + c[2]) / 3;
        });
        await d.page.close();
      }
      check('light and dark schemes', colours.light > 200 && colours.dark < 60, JSON.stringify(colours));
    }

    // The hostile file.
    {
      const file = path.join(work, 'hostile.html');
      fs.writeFileSync(file, tarvoRun(['--html', '-C', '--', 'x"><img src=y onerror=alert(1)>.c']));
      const {page, problems} = await openDocument(browser, file);
      check('the hostile file: no error, no dialog, no request', problems.length === 0, problems[0]);
      const found = await page.evaluate(() => {
        let handlers = 0;
        for (const e of document.querySelectorAll('*'))
          for (const a of e.attributes) if (a.name.startsWith('on')) handlers++;
        return {scripts: document.querySelectorAll('script, img, iframe, object, embed').length, handlers,
                text: document.body.innerText};
      });
      check('the hostile file: no script element and no on* attribute', found.scripts === 0 && found.handlers === 0,
            JSON.stringify({scripts: found.scripts, handlers: found.handlers}));
      check('the hostile file: its text is shown',
            ['</pre><script>alert(1)</script>', '</title><script>alert(2)</script>', 'X"><IMG SRC=Y ONERROR=ALERT(1)>.C',
             '<b onmouseover="alert(3)">bold?</b>'].every((t) => found.text.includes(t)));
      await page.close();
    }
  } finally {
    await browser.close();
  }
}

main()
  .catch((e) => {
    counts.failed++;
    console.log('not ok - the browser tests ran to their end: ' + (e && e.stack ? e.stack : e));
  })
  .finally(() => {
    fs.rmSync(work, {recursive: true, force: true});
    console.log(`browser: ${counts.passed} passed, ${counts.failed} failed, ${counts.skipped} skipped`);
    process.exitCode = counts.failed ? 1 : 0;
  });
