// The picture made smaller than the game's 640 by 480 (a phone, a small window): each pixel of
// the smaller picture is the mean of the game's pixels under it, each weighted by how much of
// it lies there. So a line one pixel wide (a trail, the white top of a wall) always leaves its
// share in every pixel it crosses and never falls between two of them, as it would if pixels
// were only picked or dropped.
function ZbScaleDown(canvas) {
  var kWidth = 640, kHeight = 480;
  var context2d = null;
  var image = null;
  // For each output column (and row): the first source column it covers, how many, and their
  // weights (summing to 1), laid out flat.
  var columns = null, rows = null;

  // The source pixels under each of `size` output pixels along a line of `source` pixels.
  function spans(source, size) {
    var first = new Int32Array(size), count = new Int32Array(size);
    var weights = [];
    var offsets = new Int32Array(size);
    var step = source / size;
    for (var o = 0; o < size; o++) {
      var from = o * step, to = Math.min((o + 1) * step, source);
      first[o] = Math.floor(from);
      offsets[o] = weights.length;
      for (var s = first[o]; s < to; s++) weights.push((Math.min(to, s + 1) - Math.max(from, s)) / step);
      count[o] = weights.length - offsets[o];
    }
    return { first: first, count: count, offsets: offsets, weights: new Float32Array(weights), step: step };
  }

  return {
    // The smaller picture is `width` by `height` pixels (both less than the game's).
    resize: function (width, height) {
      if (image !== null && image.width === width && image.height === height) return false;
      canvas.width = width;
      canvas.height = height;
      context2d = canvas.getContext('2d', { alpha: false });
      image = context2d.createImageData(width, height);
      columns = spans(kWidth, width);
      rows = spans(kHeight, height);
      return true;
    },
    // Makes the part of the smaller picture that the game's rectangle (x, y, width, height) of
    // the RGBA frame `pixels` (640 by 480, 4 bytes each) falls on.
    update: function (pixels, x, y, width, height) {
      if (image === null) return;
      var out = image.data;
      // Every output pixel whose area reaches into the rectangle, even by a sliver.
      var ox1 = Math.floor(x / columns.step), ox2 = Math.min(Math.ceil((x + width) / columns.step) - 1, image.width - 1);
      var oy1 = Math.floor(y / rows.step), oy2 = Math.min(Math.ceil((y + height) / rows.step) - 1, image.height - 1);
      var cw = columns.weights, rw = rows.weights;
      for (var oy = oy1; oy <= oy2; oy++) {
        var sy0 = rows.first[oy], ny = rows.count[oy], ry = rows.offsets[oy];
        for (var ox = ox1; ox <= ox2; ox++) {
          var sx0 = columns.first[ox], nx = columns.count[ox], rx = columns.offsets[ox];
          var r = 0, g = 0, b = 0;
          for (var j = 0; j < ny; j++) {
            var wy = rw[ry + j];
            var at = ((sy0 + j) * kWidth + sx0) * 4;
            for (var i = 0; i < nx; i++, at += 4) {
              var w = wy * cw[rx + i];
              r += pixels[at] * w;
              g += pixels[at + 1] * w;
              b += pixels[at + 2] * w;
            }
          }
          var o = (oy * image.width + ox) * 4;
          out[o] = r;
          out[o + 1] = g;
          out[o + 2] = b;
          out[o + 3] = 255;
        }
      }
      if (ox2 >= ox1 && oy2 >= oy1) context2d.putImageData(image, 0, 0, ox1, oy1, ox2 - ox1 + 1, oy2 - oy1 + 1);
    }
  };
}
