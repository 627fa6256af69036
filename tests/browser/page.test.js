// The page in a real browser: Debian's Chromium, headless, driven by puppeteer-core, against
// ombrelta-design --serve on a free port of 127.0.0.1. What the page shows is checked against what
// ombrelta-design itself prints for the same values (--json), so that the page, the server and
// the command line are seen to give one design.
//   OMBRELTA_DESIGN=… CHROMIUM=… node --test tests/browser/
// (tests/browser/run-page-tests sets these and installs puppeteer-core.)
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawn, execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const puppeteer = require("puppeteer-core");

const design = process.env.OMBRELTA_DESIGN;
const chromium = process.env.CHROMIUM || "chromium";

let server;
let origin;
let browser;
let page;
let scratch;

// ombrelta-design --json on these arguments: its designs.
function designs(args) {
  let out;
  try {
    out = execFileSync(design, ["--json", ...args], { encoding: "utf8" });
  } catch (e) {
    out = e.stdout;  // status 4, no design: the rows are written all the same
  }
  return out.trim().split("\n").map((line) => JSON.parse(line));
}

// The page's shown number: seven significant digits, as the page writes it.
function seven(value) {
  return Number(value.toPrecision(7));
}

function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(design, ["--serve", "--port", "0"], { stdio: ["ignore", "ignore", "pipe"] });
    let said = "";
    child.stderr.on("data", (chunk) => {
      said += chunk;
      const m = said.match(/serving the page on (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m && said.includes("only this machine")) resolve({ child, origin: m[1] });
    });
    child.on("exit", (code) => reject(new Error("the server ended with status " + code + ": " + said)));
    setTimeout(() => reject(new Error("the server did not say where it listens: " + said)), 10000);
  });
}

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), "ombrelta-page-"));
  ({ child: server, origin } = await startServer());
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--window-size=1400,1400",
  ];
  // Chromium will not start as root inside its sandbox; a user's run keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args,
    userDataDir: fs.mkdtempSync(path.join(scratch, "profile-")),
  });
  page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1400 });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(origin + "/", { waitUntil: "load" });
});

after(async () => {
  if (browser) await browser.close();
  if (server) {
    const ended = new Promise((resolve) => server.on("exit", (code, signal) => resolve({ code, signal })));
    server.kill("SIGTERM");
    assert.deepEqual(await ended, { code: 0, signal: null }, "the server stops on SIGTERM with status 0");
  }
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

// ---- Helpers on the page ------------------------------------------------------------------------

async function setValue(id, value) {
  await page.click("#" + id, { clickCount: 3 });
  await page.keyboard.press("Backspace");
  await page.type("#" + id, value);
}

async function setGiven(names) {
  for (const name of ["Dm", "F", "To", "Ds", "Te", "Lm"]) {
    const checked = await page.$eval("#g-" + name, (box) => box.checked);
    if (checked !== names.includes(name)) await page.click("#g-" + name);
  }
}

// The value shown for quantity `key`, as a number.
function shownQuantity(key) {
  return page.evaluate((k) => {
    for (const row of document.querySelectorAll("#quantities tr")) {
      if (row.cells[1] && row.cells[1].textContent === k) return Number(row.cells[2].textContent);
    }
    return null;
  }, key);
}

// Waits until the last request's answer is shown: nothing pending and the status set.
async function settled() {
  await new Promise((r) => setTimeout(r, 200));  // past the debounce
  await page.waitForFunction(() => document.getElementById("busy").textContent === "", { timeout: 10000 });
}

// ---- The tests ------------------------------------------------------------------------------------

test("a design typed in shows its numbers and its drawings", async () => {
  await page.select("#family", "cassegrain");
  await setGiven(["Dm", "F", "Te", "Lm"]);
  await page.select("#unit", "mm");
  await setValue("p-F", "900");
  await setValue("p-Te", "12");
  await setValue("p-Lm", "500");
  await setValue("p-Dm", "1300");
  await settled();
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("status: ok"));
  const want = designs(["--unit", "mm", "--frequency", "12", "--feed-taper", "-10", "--horn", "40",
    "Dm=1300", "F=900", "Te=12", "Lm=500"])[0];
  assert.equal(await shownQuantity("DM"), 1300);
  for (const key of ["THO", "DS", "ECC", "XCEN"]) {
    assert.equal(await shownQuantity(key), seven(want.quantities[key]), key);
  }
  // The antenna figures: the gain, in dBi, to seven digits.
  const gain = await page.evaluate(() => {
    for (const row of document.querySelectorAll("#performance tr")) {
      if (row.cells[0].textContent === "Gain") return Number(row.cells[1].textContent);
    }
    return null;
  });
  assert.equal(gain, seven(want.performance.gain_dBi));
  // Both drawings are there and drawn by the browser (an SVG it could not read has no width).
  for (const id of ["section", "view3d"]) {
    const drawn = await page.$eval("#" + id, (img) => ({ hidden: img.hidden, width: img.naturalWidth, src: img.src }));
    assert.equal(drawn.hidden, false, id);
    assert.ok(drawn.src.startsWith("blob:"), id);
    assert.ok(drawn.width > 100, id + " is drawn");
  }
  const warnings = await page.$eval("#warnings", (list) => list.textContent);
  assert.ok(warnings.includes("the feed point F2 lies inside the main reflector's beam"), warnings);
  assert.deepEqual(page.errors, []);
});

test("the ray-trace check, asked for, shows each measure and its verdict", async () => {
  await page.click("#check");
  await settled();
  await page.waitForFunction(() => !document.getElementById("check-panel").hidden);
  const rows = await page.$$eval("#checks tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  const want = designs(["--check", "--unit", "mm", "--frequency", "12", "--feed-taper", "-10", "--horn", "40",
    "Dm=1300", "F=900", "Te=12", "Lm=500"])[0].check;
  assert.equal(rows.length, want.checks.length);
  assert.deepEqual(rows.map((r) => r[0]), want.checks.map((c) => (c.pass ? "pass" : "FAIL")));
  assert.equal(rows[1][1], want.checks[1].what);
  const title = await page.$eval("#check-title", (h) => h.textContent);
  assert.equal(title, "Ray-trace check — " + (want.pass ? "every check passes" : "a check fails"));
  await page.click("#check");
  await settled();
  await page.waitForFunction(() => document.getElementById("check-panel").hidden);
});

test("the radiation pattern, asked for, is drawn", async () => {
  await page.click("#pattern");
  await settled();
  await page.waitForFunction(() => !document.getElementById("pattern-plot").hidden, { timeout: 20000 });
  const width = await page.$eval("#pattern-plot", (img) => img.naturalWidth);
  assert.ok(width > 100, "drawn, " + width + " wide");
  await page.click("#pattern");
  await settled();
  await page.waitForFunction(() => document.getElementById("pattern-panel").hidden);
});

test("a point with no design shows why and where each value gives one", async () => {
  await setGiven(["Dm", "F", "Ds", "Te"]);
  await setValue("p-Dm", "1");
  await setValue("p-F", "3");
  await setValue("p-Ds", "0.9");
  await setValue("p-Te", "10");
  await settled();
  await page.waitForFunction(() => !document.getElementById("nodesign").hidden);
  const why = await page.$eval("#why", (p) => p.textContent);
  assert.ok(why.includes("a Cassegrain subreflector needs Te < THS"), why);
  const rows = await page.$$eval("#feasible tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  const dm = rows.find((r) => r[0] === "Dm");
  // Dm, F, Ds and Te held but Dm: a design above Dm 3.19875 (THS grows with Dm until it passes Te).
  const m = dm[2].match(/^above ([0-9.]+) mm$/);
  assert.ok(m, dm[2]);
  assert.ok(Math.abs(Number(m[1]) - 3.19875) < 1e-5, m[1]);
  assert.equal(rows.find((r) => r[0] === "F")[2], "no value gives a design");
  assert.equal(await page.$eval("#section", (img) => img.hidden), true);
});

test("the second of two designs can be picked, its numbers and drawing shown", async () => {
  await page.select("#family", "gregorian");
  await setGiven(["Dm", "F", "Te", "Lm"]);
  await setValue("p-Dm", "1000");
  await setValue("p-F", "500");
  await setValue("p-Te", "4");
  await setValue("p-Lm", "400");
  await settled();
  await page.waitForSelector('#solutions button[data-solution="2"]', { visible: true });
  const want = designs(["--family", "gregorian", "--unit", "mm", "Dm=1000", "F=500", "Te=4", "Lm=400"]);
  assert.equal(want.length, 2);
  assert.equal(await shownQuantity("THO"), seven(want[0].quantities.THO));
  const first = await page.$eval("#section", (img) => img.src);
  await page.click('#solutions button[data-solution="2"]');
  await settled();
  await page.waitForFunction((src) => document.getElementById("section").src !== src, {}, first);
  assert.equal(await shownQuantity("THO"), seven(want[1].quantities.THO));
  assert.equal(await shownQuantity("DS"), seven(want[1].quantities.DS));
  const status = await page.$eval("#status", (s) => s.textContent);
  assert.ok(status.includes("solution 2 of 2"), status);
  const pressed = await page.$eval('#solutions button[data-solution="2"]', (b) => b.getAttribute("aria-pressed"));
  assert.equal(pressed, "true");
});

test("the JSON download holds the designs shown", async () => {
  const downloads = fs.mkdtempSync(path.join(scratch, "downloads-"));
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.click("#dl-json");
  let files = [];
  for (let i = 0; i < 100 && files.length === 0; ++i) {
    await new Promise((r) => setTimeout(r, 100));
    files = fs.readdirSync(downloads).filter((f) => f.endsWith(".json"));
  }
  assert.equal(files.length, 1, "one JSON file downloaded");
  assert.match(files[0], /^ombrelta-Dm1000-F500-Te4-Lm400-2\.json$/);
  const saved = JSON.parse(fs.readFileSync(path.join(downloads, files[0]), "utf8"));
  const want = designs(["--family", "gregorian", "--unit", "mm", "--frequency", "12", "--feed-taper", "-10",
    "--horn", "40", "Dm=1000", "F=500", "Te=4", "Lm=400"]);
  assert.deepEqual(saved, want);
});

test("an error of the server is shown in its words", async () => {
  await setValue("p-Dm", "1.2.3");
  await settled();
  await page.waitForFunction(() => !document.getElementById("error").hidden);
  const words = await page.$eval("#error", (box) => box.textContent);
  assert.ok(words.includes('"1.2.3" in "Dm=1.2.3" is not a number'), words);
  await setValue("p-Dm", "1000");
  await settled();
  await page.waitForFunction(() => document.getElementById("error").hidden);
});

test("a sweep is drawn as a chart, one line a branch", async () => {
  await page.select("#family", "cassegrain");
  await setGiven(["Dm", "F", "Te", "Lm"]);
  await setValue("p-Dm", "1200");
  await setValue("p-F", "900");
  await setValue("p-Te", "12");
  await setValue("p-Lm", "500");
  await page.click("#sweep-on");
  await page.select("#sweep-name", "Lm");
  await setValue("sweep-start", "300");
  await setValue("sweep-stop", "700");
  await setValue("sweep-step", "50");
  await page.select("#sweep-quantity", "q:DS");
  await settled();
  await page.waitForSelector("#chart svg path.series");
  const series = await page.$$eval("#chart svg path.series", (paths) => paths.map((p) => p.getAttribute("d")));
  assert.equal(series.length, 1);
  assert.equal(series[0].split(/[ML]/).filter((s) => s.trim()).length, 9, "nine points, 300 to 700 by 50");
  const title = await page.$eval("#chart-title", (h) => h.textContent);
  assert.ok(title.includes("against Lm"), title);
});

// Counts the distinct colours of a PNG (8-bit RGB or RGBA, as Chromium writes its screenshots).
function pngColours(png) {
  assert.equal(png.subarray(1, 4).toString("latin1"), "PNG");
  let at = 8;
  let width = 0;
  let height = 0;
  let type = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const kind = png.subarray(at + 4, at + 8).toString("latin1");
    const body = png.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, "8 bits a channel");
      type = body[9];
    } else if (kind === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const previous = Buffer.alloc(stride);
  const row = Buffer.alloc(stride);
  const colours = new Set();
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 0xff;
    }
    for (let x = 0; x < width; x += 2) colours.add(row.readUIntBE(x * channels, 3));
    row.copy(previous);
  }
  return { width, height, colours: colours.size };
}

test("a screenshot of the page is not blank", async () => {
  await setValue("p-Lm", "500");
  await settled();
  const file = path.join(scratch, "page.png");
  await page.screenshot({ path: file, fullPage: true });
  const { width, height, colours } = pngColours(fs.readFileSync(file));
  assert.ok(width >= 1000 && height >= 1000, width + "x" + height);
  // A blank or one-colour page has a handful; text, drawings and the chart give hundreds.
  assert.ok(colours > 200, colours + " colours");
  if (process.env.OMBRELTA_PAGE_SCREENSHOT) fs.copyFileSync(file, process.env.OMBRELTA_PAGE_SCREENSHOT);
});
