// The page's screen: the 640 by 480 canvas, drawn rectangle by rectangle from the frame that the
// game's side keeps in its memory, shown as large as the window (or the screen, in fullscreen)
// allows, centred on black:
//  - with room for the game's size in CSS pixels or more, at the largest whole number of device
//    pixels per game pixel, crisp;
//  - with less (a phone, a small window), filling the room: where that is still at least one
//    device pixel per game pixel (a phone's dense screen) crisp as well, and below that through
//    a smaller canvas whose pixels are the area-weighted means of the game's (scaledown.js), so
//    that no line one pixel wide is lost;
//  - on a tablet held sideways, where the on-screen pads would find no room beside that picture,
//    filling the room that they leave instead (see touch.js).
// The page's text goes where it costs the picture least: under it, beside it, or folded into
// the "How to play" panel with only the line of buttons left under or beside the picture.
function ZbScreen(elements, handlers) {
  var kWidth = 640, kHeight = 480;
  // Where the title screen draws its resting money bag: the page's icon is cut from there.
  var kIconX = 100, kIconY = 97, kIconWidth = 50, kIconHeight = 54;
  // The text's places, in the order preferred when the picture is as large in several.
  var kArrangements = ['below', 'side', 'folded', 'folded-side'];
  var canvas = elements.canvas, box = elements.box;
  var context2d = null;
  var image = null;  // an ImageData over the frame in the program's memory
  var frame = null;  // the frame's bytes in the program's memory, for the smaller picture
  var smallCanvas = document.createElement('canvas');
  smallCanvas.id = 'small';
  smallCanvas.hidden = true;
  smallCanvas.setAttribute('aria-label', 'The game\'s screen, made smaller');
  canvas.parentNode.insertBefore(smallCanvas, canvas.nextSibling);
  var small = ZbScaleDown(smallCanvas);
  var smallShown = false;
  var arrangement = null;
  var touchScreen = handlers.touchScreen;

  function arrange(name) {
    var folded = name === 'folded' || name === 'folded-side';
    document.body.classList.toggle('side', name === 'side' || name === 'folded-side');
    document.body.classList.toggle('folded', folded);
    var home = folded ? elements.helpMore : elements.text;
    if (elements.more.parentNode !== home) home.appendChild(elements.more);
  }

  // The CSS pixels per game pixel for a room of width by height CSS pixels.
  function scaleFor(width, height, ratio) {
    var fits = Math.min(width / kWidth, height / kHeight);
    if (fits >= 1) return Math.floor(fits * ratio + 1e-9) / ratio;
    return Math.max(fits, 0.1);
  }

  // The scale in a room of width by height CSS pixels, leaving `padRoom` on each side for the pads
  // where the picture would take it and the room is wider than the picture's shape, so that the
  // pads lose the picture less than their room.
  function scaleWithPads(width, height, ratio, padRoom) {
    var scale = scaleFor(width, height, ratio);
    if (padRoom <= 0 || width * kHeight <= height * kWidth || (width - kWidth * scale) / 2 >= padRoom) return scale;
    var fits = Math.min((width - 2 * padRoom) / kWidth, height / kHeight);
    return fits * ratio >= 1 ? fits : scale;
  }

  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var turn = touchScreen() && window.innerHeight > window.innerWidth;
    elements.hint.hidden = !turn;
    if (turn) elements.hint.textContent = 'Turn the ' + (zbPhone() ? 'phone' : 'tablet') + ' sideways for a larger picture.';
    var padRoom = handlers.padRoom();
    var best = null, bestScale = 0;
    kArrangements.forEach(function (name) {
      arrange(name);
      var scale = scaleWithPads(box.clientWidth, box.clientHeight, ratio, padRoom);
      if (scale > bestScale + 1e-9) {
        best = name;
        bestScale = scale;
      }
    });
    arrange(best);
    arrangement = best;
    var width = kWidth * bestScale, height = kHeight * bestScale;
    var shrink = bestScale * ratio < 1;
    var target = shrink ? smallCanvas : canvas;
    if (shrink && small.resize(Math.max(1, Math.floor(kWidth * bestScale * ratio)),
                               Math.max(1, Math.floor(kHeight * bestScale * ratio))) && frame !== null) {
      small.update(frame(), 0, 0, kWidth, kHeight);
    }
    if (shrink && !smallShown && frame !== null) small.update(frame(), 0, 0, kWidth, kHeight);
    smallShown = shrink;
    canvas.hidden = shrink;
    smallCanvas.hidden = !shrink;
    target.style.width = width + 'px';
    target.style.height = height + 'px';
    handlers.laidOut({ width: width, height: height, boxWidth: box.clientWidth, boxHeight: box.clientHeight });
  }

  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  return {
    open: function () {
      // Desynchronized: the browser shows each rectangle put into the canvas as it comes, instead
      // of sending the canvas through the page's paint and the compositor's commit at every tick
      // (a fifth of the page's cost in play). The pixels shown are the same.
      if (context2d === null) context2d = canvas.getContext('2d', { alpha: false, desynchronized: true });
      return context2d !== null;
    },
    // Draws the rectangle (x, y, width, height) of the RGBA frame at `pixels` in the memory.
    showRect: function (pixels, x, y, width, height) {
      // A view over the memory: no copy of the frame; made again if the memory was replaced.
      if (image === null || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels) {
        image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, kWidth * kHeight * 4),
                              kWidth, kHeight);
      }
      context2d.putImageData(image, 0, 0, x, y, width, height);
      frame = function () { return HEAPU8.subarray(pixels, pixels + kWidth * kHeight * 4); };
      if (smallShown) small.update(frame(), x, y, width, height);
    },
    // Fullscreen takes the whole page, so that its buttons and the end's line stay at hand.
    toggleFullscreen: function () {
      var root = document.documentElement;
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else if (root.requestFullscreen) {
        root.requestFullscreen().catch(function () {});
      }
    },
    // Makes the money bag on the canvas the page's icon (the title screen must be showing).
    takeIcon: function (link) {
      var icon = document.createElement('canvas');
      icon.width = kIconWidth;
      icon.height = kIconHeight;
      var draw = icon.getContext('2d');
      draw.drawImage(canvas, kIconX, kIconY, kIconWidth, kIconHeight, 0, 0, kIconWidth, kIconHeight);
      // The title's background around the bag becomes transparent.
      var pixels = draw.getImageData(0, 0, kIconWidth, kIconHeight);
      var p = pixels.data;
      for (var i = 0; i < p.length; i += 4) {
        if (p[i] === p[0] && p[i + 1] === p[1] && p[i + 2] === p[2]) p[i + 3] = 0;
      }
      draw.putImageData(pixels, 0, 0);
      link.href = icon.toDataURL('image/png');
    },
    // Where the text is now: 'below', 'side', 'folded' or 'folded-side'.
    arrangement: function () { return arrangement; },
    fit: fit
  };
}
