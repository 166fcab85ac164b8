/*
 * Holds the whole live page, markup, style and script, as one string that the server sends for
 * "/". The script's poll() runs once on load and then every 500 ms: it fetches /state, fills the
 * table, redraws the plot from the samples and requests only the pictures it lacks. The shown
 * object remembers which picture versions and frame ids were already requested, so an unchanged
 * one is not asked for again. When /state cannot be fetched or parsed, poll() changes only the
 * status line and returns, so the last figures stay on screen until a later tick succeeds.
 */
#include "live/live_page.h"

// The header's extern declaration gives this const external linkage; without that include it would
// be local to this file. The raw string ends at the first )PAGE", so the page itself must not
// contain that. The keys the script reads must match those stateJson() writes; an RMSE not yet
// measured arrives as null and shows as a dash. The first picture to load fixes one zoom for all,
// floor(420 / width) held to 1..16: a width of 100 gives 4, so 400 pixels. The version in
// /best/k?v= gives each new picture its own address, and version 0 means none to load yet.
const char* const kLivePage = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>evopic live</title>
<style>
body { font-family: sans-serif; margin: 1.5em; color: #222; background: #fafafa; }
h1 { font-size: 1.3em; margin: 0 0 0.3em 0; }
#status { color: #555; margin-bottom: 1em; }
.pictures { display: flex; flex-wrap: wrap; gap: 1.5em; align-items: flex-start; }
figure { margin: 0; }
figcaption { font-size: 0.9em; color: #555; margin-top: 0.3em; }
img.picture { image-rendering: pixelated; image-rendering: crisp-edges; background: #ddd; }
table { border-collapse: collapse; margin: 1em 0; }
td { padding: 0.15em 1em 0.15em 0; font-variant-numeric: tabular-nums; }
td:first-child { color: #555; }
#plot { background: #fff; border: 1px solid #ccc; }
#lapse { display: flex; flex-wrap: wrap; gap: 4px; margin-top: 0.5em; }
#lapse img { height: 48px; image-rendering: pixelated; border: 1px solid #ccc; }
</style>
</head>
<body>
<h1 id="title">evopic</h1>
<div id="status">connecting…</div>
<div class="pictures" id="pictures">
  <figure id="target-figure"><img class="picture" id="target" alt="target"><figcaption>target</figcaption></figure>
</div>
<table>
  <tr><td>RMSE (0 to 255)</td><td id="rmse">–</td></tr>
  <tr><td>PSNR</td><td id="psnr">–</td></tr>
  <tr><td>ratio to a flat colour</td><td id="ratio">–</td></tr>
  <tr><td>individuals</td><td id="individuals">–</td></tr>
  <tr><td>individuals per second</td><td id="rate">–</td></tr>
  <tr><td>time</td><td id="time">–</td></tr>
  <tr><td>time left</td><td id="left">–</td></tr>
  <tr><td>the best's size (greatness)</td><td id="size">–</td></tr>
  <tr><td>goodness</td><td id="goodness">–</td></tr>
</table>
<div>RMSE over time</div>
<svg id="plot" width="480" height="200" viewBox="0 0 480 200"></svg>
<div style="margin-top:1em">time-lapse</div>
<div id="lapse"></div>
<script>
"use strict";
const shown = { versions: [], frames: new Set(), factor: 0 };
function duration(s) {
  if (s === null || s === undefined) return "–";
  s = Math.floor(s);
  const h = Math.floor(s / 3600), m = Math.floor(s / 60) % 60, r = s % 60;
  return (h ? h + ":" + String(m).padStart(2, "0") : m) + ":" + String(r).padStart(2, "0");
}
function put(id, text, value) {
  const cell = document.getElementById(id);
  cell.textContent = text;
  if (value !== undefined) cell.dataset.value = value === null ? "" : String(value);
}
function fixed(x, digits) { return x === null ? "–" : x.toFixed(digits); }
function scale(img) {
  if (!img.naturalWidth) return;
  if (!shown.factor) shown.factor = Math.max(1, Math.min(16, Math.floor(420 / img.naturalWidth)));
  img.width = img.naturalWidth * shown.factor;
}
function figure(k, caption) {
  const fig = document.createElement("figure");
  const img = document.createElement("img");
  img.className = "picture";
  img.id = "best-" + k;
  img.alt = caption;
  img.onload = () => scale(img);
  const cap = document.createElement("figcaption");
  cap.textContent = caption;
  fig.append(img, cap);
  document.getElementById("pictures").append(fig);
  return img;
}
function plot(samples) {
  const svg = document.getElementById("plot");
  if (samples.length === 0) { svg.innerHTML = ""; return; }
  const w = 480, h = 200, pad = 30;
  const tMax = Math.max(samples[samples.length - 1][0], 1e-9);
  const rMax = Math.max(...samples.map(s => s[1])), rMin = Math.min(...samples.map(s => s[1]));
  const span = Math.max(rMax - rMin, 1e-9);
  const pts = samples.map(s => (pad + (w - 2 * pad) * s[0] / tMax).toFixed(1) + "," +
                               (h - pad - (h - 2 * pad) * (s[1] - rMin) / span).toFixed(1));
  svg.innerHTML = '<polyline fill="none" stroke="#c33" stroke-width="1.5" points="' + pts.join(" ") + '"/>' +
    '<text x="2" y="' + (pad - 8) + '" font-size="11">' + rMax.toFixed(2) + '</text>' +
    '<text x="2" y="' + (h - pad + 14) + '" font-size="11">' + rMin.toFixed(2) + '</text>' +
    '<text x="' + (w - pad - 40) + '" y="' + (h - 6) + '" font-size="11">' + duration(tMax) + '</text>';
}
async function poll() {
  let s;
  try {
    const r = await fetch("/state", { cache: "no-store" });
    s = await r.json();
  } catch (e) {
    document.getElementById("status").textContent = "the run is not answering";
    return;
  }
  document.title = "evopic: " + s.title;
  document.getElementById("title").textContent = s.title;
  document.getElementById("status").textContent = s.running ? "running" : "finished";
  document.getElementById("status").dataset.running = s.running;
  const target = document.getElementById("target");
  if (s.target && !target.src) { target.onload = () => scale(target); target.src = "/target"; }
  if (!s.target) document.getElementById("target-figure").style.display = "none";
  s.pictures.forEach((p, k) => {
    const img = document.getElementById("best-" + k) || figure(k, p.caption);
    if (p.version > 0 && shown.versions[k] !== p.version) {
      shown.versions[k] = p.version;
      img.src = "/best/" + k + "?v=" + p.version;
      img.dataset.version = p.version;
    }
  });
  put("rmse", fixed(s.rmse, 2), s.rmse);
  put("psnr", s.psnr === null ? "–" : s.psnr.toFixed(2) + " dB", s.psnr);
  put("ratio", fixed(s.ratio, 3), s.ratio);
  put("individuals", String(s.individuals), s.individuals);
  put("rate", s.running ? Math.round(s.individualsPerSecond).toString() : "–", s.individualsPerSecond);
  put("time", duration(s.seconds), s.seconds);
  put("left", s.running ? duration(s.secondsLeft) : "–", s.secondsLeft);
  put("size", String(s.greatness), s.greatness);
  put("goodness", s.goodness.toPrecision(6), s.goodness);
  plot(s.samples);
  const lapse = document.getElementById("lapse");
  const ids = new Set(s.frames.map(f => f.id));
  for (const img of Array.from(lapse.children)) if (!ids.has(Number(img.dataset.id))) { shown.frames.delete(Number(img.dataset.id)); img.remove(); }
  for (const f of s.frames) {
    if (shown.frames.has(f.id)) continue;
    shown.frames.add(f.id);
    const img = document.createElement("img");
    img.src = "/frame/" + f.id;
    img.dataset.id = f.id;
    img.title = duration(f.seconds) + (f.rmse === null ? "" : "  RMSE " + f.rmse.toFixed(2));
    lapse.append(img);
  }
}
poll();
setInterval(poll, 500);
</script>
</body>
</html>
)PAGE";
