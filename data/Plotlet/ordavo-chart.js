// Draws the chart applets of an Ordavo chart page as SVG, in place of each
// applet element, from the applet's own parameters: the chart type comes from
// the applet's code name, titles, size, point image and values from its
// <param> elements. Runs offline in any browser; fetches nothing.
// Every record gets one mark (class "ordavo-mark"): a point, a column or a
// pie slice; a record whose value is empty gets none.
(function () {
  "use strict";
  var SVG = "http://www.w3.org/2000/svg";
  var COLOURS = ["#336699", "#cc6633", "#669933", "#993399", "#cc9933", "#339999", "#996633", "#666699"];

  function el(name, attrs, parent) {
    var node = document.createElementNS(SVG, name);
    for (var key in attrs) node.setAttribute(key, attrs[key]);
    if (parent) parent.appendChild(node);
    return node;
  }

  function text(parent, x, y, content, attrs) {
    var node = el("text", Object.assign({x: x, y: y, "font-family": "Arial, Helvetica, sans-serif", "font-size": 12}, attrs || {}), parent);
    node.textContent = content;
    return node;
  }

  function params(applet) {
    var found = {};
    var nodes = applet.getElementsByTagName("param");
    for (var i = 0; i < nodes.length; i++) found[nodes[i].getAttribute("name")] = nodes[i].getAttribute("value");
    return found;
  }

  function list(value) {
    return value === null || value === undefined || value === "" ? [] : value.split(",");
  }

  function kindOf(code) {
    var name = (code || "").replace(/^.*\./, "");
    if (/^pie/.test(name)) return "pie";
    if (/column/i.test(name)) return "column";
    if (/area/i.test(name)) return "area";
    return "line";
  }

  // An empty value (a field left empty) is null: it is no point of the chart,
  // not a zero.
  function numbers(values) {
    return values.map(function (v) { var n = parseFloat(v); return isNaN(n) ? null : n; });
  }

  function present(values) {
    return values.filter(function (v) { return v !== null; });
  }

  function range(values) {
    var low = Math.min.apply(null, present(values).concat([0]));
    var high = Math.max.apply(null, present(values).concat([0]));
    if (high === low) high = low + 1;
    return {low: low, high: high};
  }

  // A path as an address: every part encoded, so a folder named with any
  // letter or with "#", "?" or "%" still leads to its file.
  function encodePath(path) {
    return path.split("/").map(encodeURIComponent).join("/");
  }

  function imageUrl(applet, image) {
    if (!image) return "";
    var base = applet.getAttribute("codebase") || "";
    var relative = image.replace(/\\/g, "/");
    if (!base) return encodePath(relative);
    return "file://" + encodePath(base.replace(/\\/g, "/").replace(/\/?$/, "/") + relative);
  }

  // A slice is as large as its value's size; its label is the value itself.
  function drawPie(svg, p, width, height) {
    var signed = present(numbers(list(p.dataset0yValues)));
    var values = signed.map(Math.abs);
    var sum = values.reduce(function (a, b) { return a + b; }, 0) || 1;
    var cx = width / 2, cy = height / 2 + 10, r = Math.max(10, Math.min(width, height) / 2 - 40);
    var angle = -Math.PI / 2;
    values.forEach(function (v, i) {
      var sweep = (v / sum) * 2 * Math.PI;
      var x1 = cx + r * Math.cos(angle), y1 = cy + r * Math.sin(angle);
      var x2 = cx + r * Math.cos(angle + sweep), y2 = cy + r * Math.sin(angle + sweep);
      var large = sweep > Math.PI ? 1 : 0;
      var d = values.length === 1 || sweep >= 2 * Math.PI - 1e-9
        ? "M" + (cx - r) + "," + cy + "a" + r + "," + r + " 0 1,0 " + 2 * r + ",0a" + r + "," + r + " 0 1,0 " + -2 * r + ",0"
        : "M" + cx + "," + cy + "L" + x1 + "," + y1 + "A" + r + "," + r + " 0 " + large + ",1 " + x2 + "," + y2 + "Z";
      var slice = el("path", {d: d, fill: COLOURS[i % COLOURS.length], stroke: "#ffffff", "class": "ordavo-mark"}, svg);
      el("title", {}, slice).textContent = String(signed[i]);
      angle += sweep;
    });
  }

  function drawAxes(svg, p, kind, width, height, image, applet) {
    var left = 60, right = 20, top = 40, bottom = 50;
    var plotW = Math.max(10, width - left - right), plotH = Math.max(10, height - top - bottom);
    var ys = numbers(list(p.dataset0yValues));
    // Numbers along X whenever the page gives X values, even as an empty
    // list: a single record whose X was left empty is written as "".
    var numericX = p.dataset0xValues !== undefined && p.dataset0xValues !== null;
    var xsText = list(numericX ? p.dataset0xValues : p.dataset0dateValues || p.xAxisLabels);
    if (!xsText.length && ys.length === 1) xsText = [""];
    var xs = numericX ? numbers(xsText) : ys.map(function (_, i) { return i; });
    var yr = range(ys);
    var xr = numericX ? range(xs) : {low: -0.5, high: Math.max(ys.length - 0.5, 0.5)};
    if (!numericX && kind !== "column") xr = {low: 0, high: Math.max(ys.length - 1, 1)};
    function px(x) { return left + ((x - xr.low) / (xr.high - xr.low)) * plotW; }
    function py(y) { return top + plotH - ((y - yr.low) / (yr.high - yr.low)) * plotH; }

    el("line", {x1: left, y1: top, x2: left, y2: top + plotH, stroke: "#000000"}, svg);
    el("line", {x1: left, y1: py(0), x2: left + plotW, y2: py(0), stroke: "#000000"}, svg);
    text(svg, left - 6, py(yr.high) + 4, String(yr.high), {"text-anchor": "end"});
    text(svg, left - 6, py(yr.low) + 4, String(yr.low), {"text-anchor": "end"});
    text(svg, left + plotW / 2, height - 8, p.xAxisTitle || "", {"text-anchor": "middle"});
    text(svg, 14, top + plotH / 2, p.yAxisTitle || "", {"text-anchor": "middle", transform: "rotate(-90 14 " + (top + plotH / 2) + ")"});
    var series = p.dataset0Name || "";
    var colour = COLOURS[0];
    var marks = el("g", {"class": "ordavo-series", "data-name": series}, svg);

    if (kind === "column") {
      var slot = plotW / Math.max(ys.length, 1);
      ys.forEach(function (y, i) {
        var x = left + slot * i + slot * 0.15;
        if (xsText[i] !== undefined) text(svg, x + slot * 0.35, top + plotH + 16, xsText[i], {"text-anchor": "middle", "font-size": 10});
        if (y === null) return;
        var top0 = Math.min(py(y), py(0));
        var bar = el("rect", {x: x, y: top0, width: Math.max(1, slot * 0.7), height: Math.max(1, Math.abs(py(y) - py(0))), fill: colour, "class": "ordavo-mark"}, marks);
        el("title", {}, bar).textContent = (xsText[i] || "") + ": " + y;
      });
      return;
    }
    if (!numericX)
      xsText.forEach(function (label, i) { text(svg, px(i), top + plotH + 16, label, {"text-anchor": "middle", "font-size": 10}); });
    var shown = [];
    ys.forEach(function (y, i) { if (y !== null && xs[i] !== null) shown.push(i); });
    var points = shown.map(function (i) { return [px(xs[i]), py(ys[i])]; });
    if (kind === "area" && points.length) {
      var area = "M" + points[0][0] + "," + py(0) + points.map(function (pt) { return "L" + pt[0] + "," + pt[1]; }).join("") + "L" + points[points.length - 1][0] + "," + py(0) + "Z";
      el("path", {d: area, fill: colour, "fill-opacity": 0.35, stroke: "none"}, marks);
    }
    if (points.length > 1)
      el("polyline", {points: points.map(function (pt) { return pt.join(","); }).join(" "), fill: "none", stroke: colour, "stroke-width": 2}, marks);
    var url = imageUrl(applet, image);
    points.forEach(function (pt, k) {
      var i = shown[k];
      var mark = url
        ? el("image", {x: pt[0] - 6, y: pt[1] - 6, width: 12, height: 12, href: url, "class": "ordavo-mark"}, marks)
        : el("circle", {cx: pt[0], cy: pt[1], r: 4, fill: colour, "class": "ordavo-mark"}, marks);
      el("title", {}, mark).textContent = (xsText[i] || "") + ", " + ys[i];
    });
    if (numericX) {
      text(svg, px(xr.low), top + plotH + 16, String(xr.low), {"text-anchor": "middle"});
      text(svg, px(xr.high), top + plotH + 16, String(xr.high), {"text-anchor": "middle"});
    }
  }

  // Moves every label that would run over the chart's left or right edge
  // (the last date under a line, a long amount beside the Y axis) back
  // inside it. Needs the chart in the page, where its texts have a size.
  function keepInside(svg, width) {
    var texts = svg.getElementsByTagName("text");
    for (var i = 0; i < texts.length; i++) {
      var t = texts[i];
      if (t.hasAttribute("transform")) continue;
      var box = t.getBBox();
      var shift = 0;
      if (box.x + box.width > width - 2) shift = width - 2 - (box.x + box.width);
      if (box.x + shift < 2) shift = 2 - box.x;
      if (shift) t.setAttribute("x", parseFloat(t.getAttribute("x")) + shift);
    }
  }

  function draw(applet) {
    var p = params(applet);
    var width = parseInt(applet.getAttribute("width"), 10) || 700;
    var height = parseInt(applet.getAttribute("height"), 10) || 350;
    var kind = kindOf(applet.getAttribute("code"));
    var svg = el("svg", {width: width, height: height, viewBox: "0 0 " + width + " " + height, "class": "ordavo-chart", "data-kind": kind});
    applet.parentNode.insertBefore(svg, applet);
    el("rect", {x: 0, y: 0, width: width, height: height, fill: "#ffffff", stroke: "#cccccc"}, svg);
    text(svg, width / 2, 20, p.titleString || "", {"text-anchor": "middle", "font-size": 14, fill: "#000099"});
    if (kind === "pie") drawPie(svg, p, width, height);
    else drawAxes(svg, p, kind, width, height, p.dataset0Image, applet);
    if (p.legendOn === "true" && p.dataset0Name) text(svg, width - 10, 20, p.dataset0Name, {"text-anchor": "end"});
    keepInside(svg, width);
    applet.style.display = "none";
  }

  function drawAll() {
    var applets = Array.prototype.slice.call(document.getElementsByTagName("applet"));
    applets.forEach(draw);
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", drawAll);
  else drawAll();
})();
