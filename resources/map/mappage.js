// The location picker's map: Leaflet on the tile address the program gives, talking to the
// program through the web channel object "mapBridge". The program sends numbers and texts
// as values; nothing it sends is ever read as markup or script.
"use strict";

var quillonMap = { map: null, bridge: null, markers: [], ownMove: false };

// A move the program asks for (a new centre, a redraw) is no point the user chose: Leaflet
// puts the view on whole pixels and reports that centre, which is not the one asked for.
// setView without animation and invalidateSize fire their move events before they return,
// so the events inside such a call are the page's own.
function quillonOwnMove(move) {
  var outer = quillonMap.ownMove;
  quillonMap.ownMove = true;
  try {
    move();
  } finally {
    quillonMap.ownMove = outer;
  }
}

function quillonStick(lat, lng, title) {
  var icon = L.divIcon({
    className: "stick",
    html: '<div class="stick-head"></div><div class="stick-pole"></div>',
    iconSize: [14, 38],
    iconAnchor: [7, 38]
  });
  // The title is an attribute value; Leaflet sets it through the DOM.
  return L.marker([lat, lng], { icon: icon, title: String(title), keyboard: false, interactive: false });
}

function quillonStart(bridge) {
  var map = L.map("map", { zoomControl: false });
  quillonMap.map = map;
  quillonMap.bridge = bridge;
  map.setView([bridge.startLatitude, bridge.startLongitude], bridge.startZoom);
  L.control.zoom({ position: "topleft" }).addTo(map);
  L.control.scale({ position: "bottomleft", imperial: false }).addTo(map);
  map.attributionControl.setPrefix(false);
  var tiles = L.tileLayer(bridge.tileUrl, { maxZoom: 19, attribution: "\u00a9 OpenStreetMap" }).addTo(map);
  // Each round of squares (Leaflet's "loading" to "load", failed ones included) tells the
  // program whether any square could be shown: a round without one is a map that could not
  // be loaded.
  var round = { shown: 0, failed: 0 };
  tiles.on("loading", function () { round.shown = 0; round.failed = 0; });
  tiles.on("tileload", function () { round.shown += 1; });
  tiles.on("tileerror", function () { round.failed += 1; });
  tiles.on("load", function () { bridge.tilesLoaded(round.shown > 0 || round.failed === 0); });

  map.on("click", function (e) {
    var p = e.latlng.wrap();
    bridge.mapClicked(p.lat, p.lng);
  });
  map.on("moveend", function () {
    if (quillonMap.ownMove) {
      return;
    }
    var c = map.getCenter().wrap();
    bridge.mapMoved(c.lat, c.lng);
  });

  bridge.centerRequested.connect(function (lat, lng) {
    quillonOwnMove(function () { map.setView([lat, lng], map.getZoom(), { animate: false }); });
  });
  bridge.redrawRequested.connect(function () {
    quillonOwnMove(function () { map.invalidateSize(false); });
  });
  bridge.markerRequested.connect(function (lat, lng, title) {
    quillonMap.markers.push(quillonStick(lat, lng, title).addTo(map));
  });
  bridge.markersCleared.connect(function () {
    quillonMap.markers.forEach(function (m) { map.removeLayer(m); });
    quillonMap.markers = [];
  });
  bridge.pageReady();
}

new QWebChannel(qt.webChannelTransport, function (channel) {
  quillonStart(channel.objects.mapBridge);
});
