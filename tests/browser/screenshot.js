#!/usr/bin/env node
// A picture of an HTML listing as a browser shows it: Debian's chromium,
// headless, through puppeteer-core (no browser download).
//
//   node screenshot.js DOCUMENT PNG [FRAGMENT] [WIDTH] [HEIGHT] [light|dark]
//
// The document opens at the fragment (its target line marked, a few rows
// below the top) in a window of WIDTH x HEIGHT (default 1200 x 760).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

async function main() {
  const [file, png, fragment = '', width = '1200', height = '760', scheme = 'light'] = process.argv.slice(2);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvo-shot-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile, '--hide-scrollbars'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args});
  try {
    const page = await browser.newPage();
    await page.setViewport({width: Number(width), height: Number(height)});
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
    await page.goto('file://' + path.resolve(file) + (fragment ? '#' + fragment : ''), {waitUntil: 'load'});
    await page.screenshot({path: png});
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
