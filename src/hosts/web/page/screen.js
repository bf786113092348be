// The page's screen: the 640 by 480 canvas, drawn rectangle by rectangle from the frame that the
// game's side keeps in its memory, shown at the largest whole-number scale of device pixels that
// fits the window (or the screen, in fullscreen), crisp, centred on black.
function ZbScreen(canvas, box, below) {
  var kWidth = 640, kHeight = 480;
  // Where the title screen draws its resting money bag: the page's icon is cut from there.
  var kIconX = 100, kIconY = 97, kIconWidth = 50, kIconHeight = 54;
  var context2d = null;
  var image = null;  // an ImageData over the frame in the program's memory

  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var fullscreen = document.fullscreenElement === box;
    var width = fullscreen ? box.clientWidth : document.documentElement.clientWidth;
    var height = fullscreen ? box.clientHeight : window.innerHeight - below.offsetHeight;
    var fits = Math.min(width * ratio / kWidth, height * ratio / kHeight);
    // A whole number of device pixels per game pixel; only a window too small for one shrinks it.
    var scale = fits >= 1 ? Math.floor(fits) : Math.max(fits, 0.25);
    canvas.style.width = (kWidth * scale / ratio) + 'px';
    canvas.style.height = (kHeight * scale / ratio) + 'px';
  }

  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  return {
    open: function () {
      if (context2d === null) context2d = canvas.getContext('2d', { alpha: false });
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
    },
    toggleFullscreen: function () {
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else if (box.requestFullscreen) {
        box.requestFullscreen().catch(function () {});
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
    fit: fit
  };
}
