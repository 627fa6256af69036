// The page: on every change of an input, after a pause of kDebounceMs, the request goes to the
// server (POST /api/design) and what it answers is drawn: the pictures, the quantities, the
// antenna figures, the warnings, or for a point with no design the reason and the intervals where
// each prescribed value gives one. A sweep, when asked for, is a second request, drawn as a chart.
// Nothing is fetched but the server's own API.
"use strict";

const kDebounceMs = 150;
const kMostSweepPoints = 5001;

// The six parameters a design is prescribed by: the command line's name, the design record's key,
// what it is, whether it is an angle, and the first value the page holds.
const kParameters = [
  { name: "Dm", key: "DM", label: "Main reflector diameter", angle: false, value: "1200", given: true },
  { name: "F", key: "F", label: "Focal length", angle: false, value: "900", given: true },
  { name: "To", key: "THO", label: "Offset angle of main reflector", angle: true, value: "45", given: false },
  { name: "Ds", key: "DS", label: "Subreflector diameter", angle: false, value: "150", given: false },
  { name: "Te", key: "THE", label: "Half feed subtended angle", angle: true, value: "12", given: true },
  { name: "Lm", key: "DISTM", label: "MR surface to feed point", angle: false, value: "500", given: true },
];

// Every quantity of a design, in the command line's order: key, words, angle or length (or none).
const kQuantities = [
  ["DM", "Main reflector diameter", "length"],
  ["F", "Focal length", "length"],
  ["THO", "Offset angle of main reflector", "angle"],
  ["DS", "Subreflector diameter", "length"],
  ["A", "Subreflector conic a", "length"],
  ["C", "Half interfocal distance", "length"],
  ["THS", "Half subtended angle, SR coordinates", "angle"],
  ["THE", "Half feed subtended angle", "angle"],
  ["ECC", "Eccentricity", ""],
  ["DISTM", "MR surface to feed point", "length"],
  ["THV", "SR edge angle from MR vertex", "angle"],
  ["CLR", "Beam clearance", "length"],
  ["XCEN", "Centre of MR offset", "length"],
];

// The antenna figures: key of "performance", words, unit ("length": the design's).
const kFigures = [
  ["alpha_deg", "SR axis tilt alpha", "deg"],
  ["beta_deg", "Feed tilt beta", "deg"],
  ["mizuguchi_beta_deg", "Mizuguchi feed tilt beta0", "deg"],
  ["mizuguchi_met", "Mizuguchi condition met", ""],
  ["feed_in_beam", "Feed point F2 inside the beam", ""],
  ["horn_blocked_fraction", "Aperture blocked by the horn", "fraction"],
  ["wavelength", "Wavelength", "length"],
  ["Dm_wavelengths", "Dm in wavelengths", ""],
  ["Ds_wavelengths", "Ds in wavelengths", ""],
  ["Lm_wavelengths", "Lm in wavelengths", ""],
  ["feed_q", "Feed exponent q", ""],
  ["spillover_efficiency", "Spillover efficiency", ""],
  ["illumination_efficiency", "Illumination efficiency", ""],
  ["blockage_efficiency", "Blockage efficiency", ""],
  ["aperture_efficiency", "Aperture efficiency", ""],
  ["gain_dBi", "Gain", "dBi"],
  ["edge_illumination_min_dB", "Edge illumination, least", "dB"],
  ["edge_illumination_max_dB", "Edge illumination, most", "dB"],
  ["cross_polar_peak_dB", "Cross-polar peak", "dB"],
  ["cross_polar_integrated_dB", "Cross-polar, integrated", "dB"],
];

const $ = (id) => document.getElementById(id);

const state = {
  solution: 1,       // the design of the point that is shown
  reply: null,       // the last answer to the design request
  request: null,     // the request it answered
  sweepReply: null,  // the last answer to the sweep request
  sweepRequest: null,
  sequence: 0,       // the newest design request sent; older answers are dropped
  sweepSequence: 0,
  images: {},        // the blob: URLs of the pictures shown, released when replaced
};

// ---- Numbers and words ------------------------------------------------------------------------

// Seven significant digits, as the command line's table writes by default; the full number is in
// the cell's title.
function shown(value) {
  if (value === null || value === undefined) return "—";
  if (typeof value === "boolean") return value ? "yes" : "no";
  if (typeof value !== "number") return String(value);
  if (value === 0) return "0";
  const text = Math.abs(value) >= 1e-4 && Math.abs(value) < 1e9 ? String(Number(value.toPrecision(7))) : value.toPrecision(7);
  return text.replace(/(\.\d*?)0+e/, "$1e").replace(/\.e/, "e");
}

function lengthUnit() {
  return $("unit").value;
}

function unitOf(kind) {
  if (kind === "angle") return "deg";
  if (kind === "length") return lengthUnit();
  return kind;
}

// The command line's words without its name before them.
function withoutProgram(line) {
  return line.replace(/^ombrelta-design: /, "");
}

// ---- The inputs -------------------------------------------------------------------------------

function buildParameters() {
  const box = $("parameters");
  for (const p of kParameters) {
    const row = document.createElement("div");
    row.className = "row parameter";
    const given = document.createElement("input");
    given.type = "checkbox";
    given.id = "g-" + p.name;
    given.checked = p.given;
    given.title = "given";
    const label = document.createElement("label");
    label.htmlFor = "p-" + p.name;
    const name = document.createElement("b");
    name.textContent = p.name;
    label.append(name, " " + p.label);
    const input = document.createElement("input");
    input.id = "p-" + p.name;
    input.inputMode = "decimal";
    input.value = p.value;
    const unit = document.createElement("span");
    unit.className = "unit" + (p.angle ? "" : " length-unit");
    unit.textContent = p.angle ? "deg" : "";
    row.append(given, label, input, unit);
    box.append(row);
  }
  const quantity = $("sweep-quantity");
  for (const [key, words] of kQuantities) quantity.append(new Option(key + " — " + words, "q:" + key));
  for (const [key, words] of kFigures) {
    if (key === "mizuguchi_met" || key === "feed_in_beam") continue;
    quantity.append(new Option(words, "p:" + key));
  }
  quantity.value = "q:THO";
}

function givenNames() {
  return kParameters.filter((p) => $("g-" + p.name).checked).map((p) => p.name);
}

function refreshInputs() {
  for (const p of kParameters) {
    const row = $("p-" + p.name).closest(".row");
    row.classList.toggle("off", !$("g-" + p.name).checked);
  }
  const n = givenNames().length;
  const count = $("given-count");
  count.textContent = n + " given";
  count.classList.toggle("wrong", n !== 4);
  for (const span of document.querySelectorAll(".length-unit")) span.textContent = lengthUnit();
  const q = $("feed-kind").value === "q";
  $("feed-label").textContent = q ? "Exponent q" : "Edge taper at Te";
  $("feed-unit").textContent = q ? "" : "dB";
  // The swept parameter is one of those given.
  const sweep = $("sweep-name");
  const was = sweep.value;
  sweep.textContent = "";
  for (const name of givenNames()) sweep.append(new Option(name, name));
  if (givenNames().includes(was)) sweep.value = was;
}

// The request of the inputs, as the API takes it: every value as typed.
function designRequest() {
  const values = {};
  for (const name of givenNames()) values[name] = $("p-" + name).value.trim();
  const q = $("feed-kind").value === "q";
  const feed = $("feed-value").value.trim();
  return {
    family: $("family").value,
    compensated: $("compensated").checked,
    values,
    margin: $("margin").value.trim(),
    unit: lengthUnit(),
    frequency: $("frequency").value.trim(),
    wavelength: "",
    horn: $("horn").value.trim(),
    feed_taper: q ? "" : feed,
    feed_q: q ? feed : "",
    check: $("check").checked,
    pattern: $("pattern").checked,
    solution: state.solution,
  };
}

// The sweep's request: the design's, the swept parameter's value replaced by its range.
function sweepRequest() {
  const request = designRequest();
  const name = $("sweep-name").value;
  delete request.values[name];
  request.sweeps = [name + "=" + $("sweep-start").value.trim() + ":" + $("sweep-stop").value.trim() + ":" + $("sweep-step").value.trim()];
  request.solution = 1;
  request.pattern = false;
  return request;
}

// ---- Talking to the server --------------------------------------------------------------------

// POSTs `request` to `path`: the parsed JSON answer, or an Error whose message is the server's
// words (or why the server could not be reached).
async function post(path, request, signal) {
  let response;
  try {
    response = await fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(request),
      signal,
    });
  } catch (e) {
    if (e.name === "AbortError") throw e;
    throw new Error("The server cannot be reached (" + e.message + "). Is ombrelta-design --serve still running?");
  }
  return response;
}

async function errorWords(response) {
  const text = await response.text();
  try {
    const body = JSON.parse(text);
    if (body && typeof body.error === "string") return body.error;
  } catch (e) {
    // not JSON: the text itself
  }
  return "The server answered " + response.status + " " + response.statusText + (text ? ": " + text : "");
}

let designTimer = 0;
let designAbort = null;
let sweepTimer = 0;
let sweepAbort = null;

function changed({ keepSolution = false } = {}) {
  if (!keepSolution) state.solution = 1;
  refreshInputs();
  clearTimeout(designTimer);
  designTimer = setTimeout(sendDesign, kDebounceMs);
  if ($("sweep-on").checked) {
    clearTimeout(sweepTimer);
    sweepTimer = setTimeout(sendSweep, kDebounceMs);
  }
  $("sweep-panel").hidden = !$("sweep-on").checked;
}

async function sendDesign() {
  const request = designRequest();
  const sequence = ++state.sequence;
  if (designAbort) designAbort.abort();
  designAbort = new AbortController();
  const started = performance.now();
  setBusy(true);
  try {
    const response = await post("/api/design", request, designAbort.signal);
    if (!response.ok) {
      const words = await errorWords(response);
      if (sequence === state.sequence) showError(words, response.status);
      return;
    }
    const reply = await response.json();
    if (sequence !== state.sequence) return;
    state.reply = reply;
    state.request = request;
    showError(null);
    setStale(false);
    showDesign();
    $("timing").textContent = "answered in " + Math.round(performance.now() - started) + " ms";
  } catch (e) {
    if (e.name !== "AbortError" && sequence === state.sequence) showError(e.message, 0);
  } finally {
    if (sequence === state.sequence) setBusy(false);
  }
}

async function sendSweep() {
  const message = $("sweep-message");
  const start = Number($("sweep-start").value);
  const stop = Number($("sweep-stop").value);
  const step = Number($("sweep-step").value);
  if ([start, stop, step].every(Number.isFinite) && step !== 0 && Math.abs((stop - start) / step) + 1 > kMostSweepPoints) {
    message.textContent = "The page draws at most " + kMostSweepPoints + " points: take a larger step.";
    return;
  }
  const request = sweepRequest();
  const sequence = ++state.sweepSequence;
  if (sweepAbort) sweepAbort.abort();
  sweepAbort = new AbortController();
  try {
    const response = await post("/api/design", request, sweepAbort.signal);
    if (sequence !== state.sweepSequence) return;
    if (!response.ok) {
      state.sweepReply = null;
      message.textContent = "The sweep: " + (await errorWords(response));
      message.classList.add("bad");
      drawChart();
      return;
    }
    state.sweepReply = await response.json();
    state.sweepRequest = request;
    message.textContent = "";
    message.classList.remove("bad");
    drawChart();
  } catch (e) {
    if (e.name !== "AbortError" && sequence === state.sweepSequence) {
      message.textContent = e.message;
      message.classList.add("bad");
    }
  }
}

function setBusy(on) {
  $("busy").textContent = on ? "computing…" : "";
}

// ---- Showing an answer ------------------------------------------------------------------------

function showError(words, status) {
  const box = $("error");
  if (words === null) {
    box.hidden = true;
    box.textContent = "";
    return;
  }
  box.hidden = false;
  box.textContent = "";
  const head = document.createElement("strong");
  head.textContent = status === 400 ? "The request cannot be made: " : status >= 500 ? "The server failed: " : "";
  const lines = words.split("\n");
  const first = document.createElement("span");
  first.textContent = lines[0];
  box.append(head, first);
  if (lines.length > 1) {
    const rest = document.createElement("pre");
    rest.textContent = lines.slice(1).join("\n");
    box.append(rest);
  }
  $("status").textContent = "no answer";
  $("status").className = "status bad";
  setStale(true);
}

// The figures and pictures shown are of an earlier request than the inputs.
function setStale(on) {
  for (const selector of [".pictures", ".tables", "#nodesign", "#solutions", "#warnings"]) {
    document.querySelector(selector).classList.toggle("stale", on);
  }
}

function setPicture(id, svg) {
  const img = $(id);
  if (state.images[id]) URL.revokeObjectURL(state.images[id]);
  state.images[id] = null;
  if (typeof svg === "string" && svg.length > 0) {
    state.images[id] = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
    img.src = state.images[id];
    img.hidden = false;
    $(id + "-none").hidden = true;
  } else {
    img.removeAttribute("src");
    img.hidden = true;
    $(id + "-none").hidden = false;
  }
}

function cell(row, text, className) {
  const td = document.createElement("td");
  td.textContent = text;
  if (className) td.className = className;
  row.append(td);
  return td;
}

function currentDesign() {
  const designs = state.reply ? state.reply.designs : [];
  return designs.find((d) => (d.solution || 1) === state.solution) || designs[0] || null;
}

function showDesign() {
  const reply = state.reply;
  const design = currentDesign();
  const status = $("status");
  const solutions = design ? design.solutions : 0;
  if (!design) {
    status.textContent = "no answer";
    status.className = "status bad";
  } else if (design.status === "no design") {
    status.textContent = "No design — " + design.family;
    status.className = "status bad";
  } else {
    status.textContent = design.family + (solutions > 1 ? " — solution " + state.solution + " of " + solutions : "") + " — status: " + design.status;
    status.className = "status " + (design.status === "ok" ? "good" : "warn");
  }
  showSolutions(solutions);

  // No design: the reason and the intervals.
  const none = design && design.status === "no design";
  $("nodesign").hidden = !none;
  if (none) {
    $("why").textContent = design.why || "";
    const body = $("feasible").tBodies[0];
    body.textContent = "";
    for (const [key, intervals] of Object.entries(design.feasible || {})) {
      const p = kParameters.find((q) => q.key === key);
      const row = body.insertRow();
      cell(row, p ? p.name : key, "name");
      cell(row, p ? p.label : "");
      cell(row, intervalWords(intervals, p && p.angle ? "deg" : lengthUnit()), "value");
    }
  }

  // The quantities.
  const qbody = $("quantities").tBodies[0];
  qbody.textContent = "";
  if (design && !none) {
    const given = new Set(design.prescribed || []);
    for (const [key, words, kind] of kQuantities) {
      const value = design.quantities[key];
      const row = qbody.insertRow();
      if (given.has(key)) row.className = "given";
      cell(row, words);
      cell(row, key, "name");
      cell(row, shown(value), "value").title = String(value);
      cell(row, unitOf(kind), "unit");
      cell(row, given.has(key) ? "prescribed" : "solved", "hint");
    }
  }

  // The antenna figures.
  const pbody = $("performance").tBodies[0];
  pbody.textContent = "";
  const figures = design && design.performance;
  $("performance-none").hidden = Boolean(figures);
  if (figures) {
    for (const [key, words, unit] of kFigures) {
      if (!(key in figures)) continue;
      const row = pbody.insertRow();
      cell(row, words);
      const value = figures[key];
      cell(row, unit === "fraction" && typeof value === "number" ? shown(value * 100) : shown(value), "value").title = String(value);
      cell(row, unit === "fraction" ? "%" : unitOf(unit), "unit");
    }
  }

  // The ray-trace check, when asked for: each measure against its limit.
  const check = design && design.check;
  $("check-panel").hidden = !check;
  if (check) {
    $("check-title").textContent = "Ray-trace check — " + (check.pass ? "every check passes" : "a check fails");
    $("check-title").className = check.pass ? "good" : "bad";
    const cbody = $("checks").tBodies[0];
    cbody.textContent = "";
    for (const c of check.checks || []) {
      const row = cbody.insertRow();
      cell(row, c.pass ? "pass" : "FAIL", c.pass ? "good" : "bad");
      cell(row, c.what);
      cell(row, shown(c.value) + " " + c.test + " " + shown(c.limit), "value");
      cell(row, c.measure, "unit");
    }
  }

  // Warnings and notes.
  const list = $("warnings");
  list.textContent = "";
  const lines = [...(design && design.warnings ? design.warnings : [])];
  for (const note of reply.notes || []) {
    const words = withoutProgram(note).replace(/^warning: /, "");
    if (!lines.some((w) => words.includes(w))) lines.push(words);
  }
  for (const line of lines) {
    const item = document.createElement("li");
    item.textContent = line;
    list.append(item);
  }
  if (lines.length === 0) {
    const item = document.createElement("li");
    item.className = "hint";
    item.textContent = "none";
    list.append(item);
  }

  setPicture("section", reply.svg);
  setPicture("view3d", reply.view3d);
  $("pattern-panel").hidden = !state.request.pattern;
  setPicture("pattern-plot", state.request.pattern ? reply.pattern_svg : null);
}

function showSolutions(n) {
  const box = $("solutions");
  box.textContent = "";
  box.hidden = n <= 1;
  if (n <= 1) return;
  const label = document.createElement("span");
  label.textContent = n + " designs:";
  box.append(label);
  for (let k = 1; k <= n; ++k) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = "Solution " + k;
    button.dataset.solution = String(k);
    button.className = k === state.solution ? "on" : "";
    button.setAttribute("aria-pressed", k === state.solution ? "true" : "false");
    button.addEventListener("click", () => {
      if (state.solution === k) return;
      state.solution = k;
      showDesign();  // the numbers at once; the pictures of that solution follow
      clearTimeout(designTimer);
      sendDesign();
    });
    box.append(button);
  }
}

// "from 1 to 2 or above 5": an interval's end null is the domain's bound.
function intervalWords(intervals, unit) {
  if (!intervals || intervals.length === 0) return "no value gives a design";
  const u = unit ? " " + unit : "";
  return intervals
    .map(([low, high]) => {
      if (low === null && high === null) return "any value";
      if (low === null) return "below " + shown(high) + u;
      if (high === null) return "above " + shown(low) + u;
      return "from " + shown(low) + " to " + shown(high) + u;
    })
    .join(" or ");
}

// ---- The sweep's chart ------------------------------------------------------------------------

const kSvg = "http://www.w3.org/2000/svg";

function svgElement(name, attributes, text) {
  const element = document.createElementNS(kSvg, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
  if (text !== undefined) element.textContent = text;
  return element;
}

// About `count` round tick values covering [low, high].
function ticks(low, high, count) {
  if (!(high > low)) return [low];
  const raw = (high - low) / count;
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw) || raw;
  const out = [];
  for (let v = Math.ceil(low / step) * step; v <= high + step * 1e-9; v += step) out.push(Math.abs(v) < step * 1e-9 ? 0 : v);
  return out;
}

// The unit of a chosen quantity ("q:KEY" or "p:KEY").
function yUnitOf(choice) {
  const key = choice.slice(2);
  if (choice.startsWith("q:")) return unitOf(kQuantities.find((q) => q[0] === key)[2]);
  const figure = kFigures.find((f) => f[0] === key);
  return figure[2] === "fraction" ? "" : unitOf(figure[2]);
}

function quantityOf(design, choice) {
  const [kind, key] = [choice.slice(0, 1), choice.slice(2)];
  const source = kind === "q" ? design.quantities : design.performance;
  const value = source ? source[key] : undefined;
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function drawChart() {
  const box = $("chart");
  box.textContent = "";
  const reply = state.sweepReply;
  if (!reply || !state.sweepRequest) return;
  const swept = kParameters.find((p) => p.name === state.sweepRequest.sweeps[0].split("=")[0]);
  const choice = $("sweep-quantity").value;
  const words = $("sweep-quantity").selectedOptions[0].textContent;
  // One series per branch, in point order; a point without the branch breaks its line.
  const branches = new Map();
  const xs = [];
  const ys = [];
  for (const d of reply.designs) {
    if (d.status === "no design" || !d.quantities) continue;
    const x = d.quantities[swept.key];
    const y = quantityOf(d, choice);
    if (typeof x !== "number" || y === null) continue;
    const b = d.branch || 1;
    if (!branches.has(b)) branches.set(b, []);
    branches.get(b).push({ point: d.point, x, y });
    xs.push(x);
    ys.push(y);
  }
  $("chart-title").textContent = words + " against " + swept.name + " (" + state.sweepRequest.sweeps[0] + ")";
  if (xs.length === 0) {
    $("sweep-message").textContent = "No point of the sweep has a design with this quantity.";
    return;
  }
  const width = 1000;
  const height = 380;
  const m = { left: 78, right: 110, top: 24, bottom: 46 };
  let [x0, x1] = [Math.min(...xs), Math.max(...xs)];
  let [y0, y1] = [Math.min(...ys), Math.max(...ys)];
  if (x1 === x0) [x0, x1] = [x0 - 1, x1 + 1];
  if (y1 === y0) [y0, y1] = [y0 - Math.abs(y0 || 1) * 0.05, y1 + Math.abs(y1 || 1) * 0.05];
  const pad = (y1 - y0) * 0.05;
  [y0, y1] = [y0 - pad, y1 + pad];
  const X = (x) => m.left + ((x - x0) / (x1 - x0)) * (width - m.left - m.right);
  const Y = (y) => height - m.bottom - ((y - y0) / (y1 - y0)) * (height - m.top - m.bottom);
  const svg = svgElement("svg", { viewBox: `0 0 ${width} ${height}`, width, height, role: "img", "aria-label": words });
  svg.append(svgElement("rect", { x: m.left, y: m.top, width: width - m.left - m.right, height: height - m.top - m.bottom, class: "plot-area" }));
  for (const t of ticks(x0, x1, 8)) {
    svg.append(svgElement("line", { x1: X(t), x2: X(t), y1: m.top, y2: height - m.bottom, class: "grid" }));
    svg.append(svgElement("text", { x: X(t), y: height - m.bottom + 16, "text-anchor": "middle", class: "tick" }, shown(t)));
  }
  for (const t of ticks(y0, y1, 6)) {
    svg.append(svgElement("line", { x1: m.left, x2: width - m.right, y1: Y(t), y2: Y(t), class: "grid" }));
    svg.append(svgElement("text", { x: m.left - 6, y: Y(t) + 4, "text-anchor": "end", class: "tick" }, shown(t)));
  }
  const yUnit = yUnitOf(choice);
  svg.append(svgElement("text", { x: m.left, y: m.top - 4, "text-anchor": "start", class: "axis" }, choice.slice(2) + (yUnit ? " (" + yUnit + ")" : "")));
  const xUnit = swept.angle ? "deg" : lengthUnit();
  svg.append(svgElement("text", { x: (m.left + width - m.right) / 2, y: height - 8, "text-anchor": "middle", class: "axis" }, swept.name + (xUnit ? " (" + xUnit + ")" : "")));
  const colours = ["#1f5fa8", "#c0392b", "#2e8b57", "#8e44ad", "#d35400", "#16a085"];
  let k = 0;
  for (const [branch, points] of [...branches.entries()].sort((a, b) => a[0] - b[0])) {
    const colour = colours[k++ % colours.length];
    points.sort((a, b) => a.point - b.point);
    let path = "";
    let last = null;
    for (const p of points) {
      path += (last !== null && p.point === last + 1 ? " L" : " M") + X(p.x).toFixed(1) + " " + Y(p.y).toFixed(1);
      last = p.point;
    }
    svg.append(svgElement("path", { d: path.trim(), class: "series", stroke: colour, "data-branch": branch }));
    if (points.length === 1 || points.every((p, i) => i === 0 || p.point !== points[i - 1].point + 1)) {
      for (const p of points) svg.append(svgElement("circle", { cx: X(p.x), cy: Y(p.y), r: 2.5, fill: colour }));
    }
    svg.append(svgElement("text", { x: width - m.right + 8, y: m.top + 14 * k, fill: colour, class: "legend" }, "branch " + branch));
  }
  box.append(svg);
  const none = reply.designs.filter((d) => d.status === "no design").length;
  $("sweep-message").textContent = reply.designs.length + " rows" + (none ? ", " + none + " points with no design" : "");
}

// ---- Downloads --------------------------------------------------------------------------------

function save(name, blob) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function downloadName(extension) {
  const r = state.request;
  const parts = r ? Object.entries(r.values).map(([k, v]) => k + v) : [];
  const solution = state.solution > 1 ? "-" + state.solution : "";
  return "ombrelta-" + (parts.join("-").replace(/[^A-Za-z0-9.+-]/g, "_") || "design") + solution + extension;
}

function downloadMessage(text) {
  $("dl-message").textContent = text;
}

function downloadText(kind) {
  const reply = state.reply;
  if (!reply) return downloadMessage("Nothing is shown yet.");
  if (kind === "json") return save(downloadName(".json"), new Blob([JSON.stringify(reply.designs, null, 2) + "\n"], { type: "application/json" }));
  if (kind === "csv") return save(downloadName(".csv"), new Blob([reply.csv], { type: "text/csv" }));
  const svg = { svg: reply.svg, view3d: reply.view3d, pattern: reply.pattern_svg }[kind];
  if (!svg) return downloadMessage(kind === "pattern" ? "Tick Radiation pattern first: none is shown." : "This point has no picture to download.");
  save(downloadName({ svg: ".svg", view3d: "-3d.svg", pattern: "-pattern.svg" }[kind]), new Blob([svg], { type: "image/svg+xml" }));
}

async function downloadMesh(format, extension) {
  if (!state.request) return downloadMessage("Nothing is shown yet.");
  downloadMessage("meshing…");
  try {
    const response = await post("/api/mesh", { ...state.request, solution: state.solution, format });
    if (!response.ok) return downloadMessage("No " + format + " file: " + (await errorWords(response)));
    save(downloadName(extension), await response.blob());
    downloadMessage("");
  } catch (e) {
    downloadMessage(e.message);
  }
}

// ---- Start ------------------------------------------------------------------------------------

function start() {
  buildParameters();
  const form = $("inputs");
  form.addEventListener("input", (e) => {
    if (e.target.id === "sweep-quantity") return;
    changed();
  });
  form.addEventListener("change", (e) => {
    if (e.target.id === "sweep-quantity") drawChart();
  });
  // A new parameter to sweep starts from 20% below its value to 20% above, in 40 steps.
  $("sweep-name").addEventListener("change", () => {
    const value = Number($("p-" + $("sweep-name").value).value);
    if (!Number.isFinite(value) || value === 0) return;
    const [start, stop] = [value * 0.8, value * 1.2].map((v) => Number(v.toPrecision(4)));
    $("sweep-start").value = String(start);
    $("sweep-stop").value = String(stop);
    $("sweep-step").value = String(Number(((stop - start) / 40).toPrecision(3)));
    changed({ keepSolution: true });
  });
  form.addEventListener("submit", (e) => e.preventDefault());
  $("dl-json").addEventListener("click", () => downloadText("json"));
  $("dl-csv").addEventListener("click", () => downloadText("csv"));
  $("dl-svg").addEventListener("click", () => downloadText("svg"));
  $("dl-view3d").addEventListener("click", () => downloadText("view3d"));
  $("dl-pattern").addEventListener("click", () => downloadText("pattern"));
  $("dl-stl-main").addEventListener("click", () => downloadMesh("stl-main", "-main_reflector.stl"));
  $("dl-stl-sub").addEventListener("click", () => downloadMesh("stl-sub", "-subreflector.stl"));
  $("dl-obj").addEventListener("click", () => downloadMesh("obj", ".obj"));
  changed();
}

document.addEventListener("DOMContentLoaded", start);
