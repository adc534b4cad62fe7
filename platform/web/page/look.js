'use strict';
// The looks other than pixels: the Screen's canvas drawn into the canvas that is shown, at its size
// in device pixels, once per picture, by a WebGL 2 shader from the tables the program makes for
// the look and the size with the window's own code (look_tables.h), so that each is the window's
// picture; where the browser has no WebGL 2, sharp by the 2D canvas's own scaling.

const LookVertexShader = `#version 300 es
in vec2 corner;
void main() {
  gl_Position = vec4(corner, 0.0, 1.0);
}`;

// As the window draws the looks, in the same integer steps. crt (with scanlines): each pixel is its
// Screen column's light (the beam's, from the row's one or two Screen rows, with the glow around
// it) made an 8-bit level, blended at a soft edge with the next column's where the two differ in
// colour. sharp (and crt under 200 rows, where it is sharp): each row its Screen row, each
// column its Screen column but for the one boundary pixel between two, which mixes them in linear
// light; nothing glows.
const LookFragmentShader = `#version 300 es
precision highp float;
precision highp int;
precision highp usampler2D;
uniform usampler2D screen;   // 320x200 RGBA levels
uniform usampler2D glow;     // 320x200 red, green, blue light
uniform usampler2D columns;  // for each column: its left Screen column, the right one's share
uniform usampler2D rows;     // for each row: its Screen row, the next, their light by level
uniform usampler2D encoded;  // 8-bit levels of linear light, 64 a row
uniform bool scanlines;
uniform int height;
out vec4 colour;

uint rowEntry(int entry, int row) {
  return texelFetch(rows, ivec2(entry, row), 0).r;
}

uvec3 lightOf(int column, int row) {
  int source = int(rowEntry(0, row));
  int next = int(rowEntry(1, row));
  uvec3 level = texelFetch(screen, ivec2(column, source), 0).rgb;
  uvec3 light = uvec3(rowEntry(2 + int(level.r), row), rowEntry(2 + int(level.g), row),
                      rowEntry(2 + int(level.b), row));
  if (next != source) {
    uvec3 below = texelFetch(screen, ivec2(column, next), 0).rgb;
    light += uvec3(rowEntry(258 + int(below.r), row), rowEntry(258 + int(below.g), row),
                   rowEntry(258 + int(below.b), row));
  }
  if (scanlines) light += texelFetch(glow, ivec2(column, source), 0).rgb;
  return light;
}

uint encode(uint light) {
  light = min(light, 8191u);
  return texelFetch(encoded, ivec2(int(light & 63u), int(light >> 6u)), 0).r;
}

// A colour past the phosphor's limit brought down whole, keeping its hue (WithinPhosphor).
uvec3 encode3(uvec3 light) {
  uint most = max(max(light.r, light.g), light.b);
  if (most > 4095u) light = light * ((4095u << 16u) / most) >> 16u;
  return uvec3(encode(light.r), encode(light.g), encode(light.b));
}

void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  int row = height - 1 - at.y;
  uvec2 mix = texelFetch(columns, ivec2(at.x, 0), 0).rg;
  int left = int(mix.x);
  uvec3 shown;
  if (scanlines) {
    // Blended where the two Screen columns differ in colour in either of the row's Screen rows.
    int source = int(rowEntry(0, row));
    int next = int(rowEntry(1, row));
    bool edge = mix.y != 0u &&
      (texelFetch(screen, ivec2(left, source), 0) != texelFetch(screen, ivec2(left + 1, source), 0) ||
       texelFetch(screen, ivec2(left, next), 0) != texelFetch(screen, ivec2(left + 1, next), 0));
    shown = encode3(lightOf(left, row));
    if (edge) shown = (shown * (256u - mix.y) + encode3(lightOf(left + 1, row)) * mix.y) >> 8u;
  } else {
    uvec3 light = lightOf(left, row);
    if (mix.y != 0u) light = (light * (256u - mix.y) + lightOf(left + 1, row) * mix.y + 128u) >> 8u;
    shown = encode3(light);
  }
  colour = vec4(vec3(shown) / 255.0, 1.0);
}`;

function compiledShader(gl, kind, source) {
  const shader = gl.createShader(kind);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
  return shader;
}

// sharp without WebGL 2: the Screen scaled up by whole numbers with no smoothing, then to the
// picture's size with the canvas's linear smoothing, which blends a pixel or two at each edge
// between Screen pixels; at a whole scale it is pixels.
function openCanvasSharp(canvas, screen) {
  const context = canvas.getContext('2d', { alpha: false });
  const whole = document.createElement('canvas');
  const wholeContext = whole.getContext('2d', { alpha: false });
  let drawn = false;
  const paint = () => {
    const across = Math.max(1, Math.floor(canvas.width / screen.width));
    const down = Math.max(1, Math.floor(canvas.height / screen.height));
    if (whole.width !== across * screen.width || whole.height !== down * screen.height) {
      whole.width = across * screen.width;
      whole.height = down * screen.height;
    }
    wholeContext.imageSmoothingEnabled = false;
    wholeContext.drawImage(screen, 0, 0, whole.width, whole.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'low';  // linear: a blend of two neighbours, no wider
    context.drawImage(whole, 0, 0, canvas.width, canvas.height);
  };
  return {
    draw() {
      drawn = true;
      paint();
    },
    resize(width, height) {
      canvas.width = width;
      canvas.height = height;
      if (drawn) paint();
    },
  };
}

// An integer texture of `width` x `height` texels, each `channels` of `data` (Uint8Array or
// Uint16Array), read by texelFetch.
function integerTexture(gl, unit, width, height, channels, data) {
  const eight = data instanceof Uint8Array;
  const formats = eight
    ? [null, [gl.R8UI, gl.RED_INTEGER], null, null, [gl.RGBA8UI, gl.RGBA_INTEGER]]
    : [null, [gl.R16UI, gl.RED_INTEGER], [gl.RG16UI, gl.RG_INTEGER], null,
      [gl.RGBA16UI, gl.RGBA_INTEGER]];
  const [internal, format] = formats[channels];
  gl.activeTexture(gl.TEXTURE0 + unit);
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
  gl.texImage2D(gl.TEXTURE_2D, 0, internal, width, height, 0, format,
    eight ? gl.UNSIGNED_BYTE : gl.UNSIGNED_SHORT, data);
}

// sharp or crt (`look`) by WebGL 2, or null where the browser has none. It draws once the program
// has sent the tables for the look and size asked of it with `wantSize`; the canvas is their size.
function openTableLook(canvas, look, wantSize) {
  const gl = canvas.getContext('webgl2', { alpha: false, antialias: false });
  if (!gl) return null;
  const program = gl.createProgram();
  gl.attachShader(program, compiledShader(gl, gl.VERTEX_SHADER, LookVertexShader));
  gl.attachShader(program, compiledShader(gl, gl.FRAGMENT_SHADER, LookFragmentShader));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  const corner = gl.getAttribLocation(program, 'corner');
  gl.enableVertexAttribArray(corner);
  gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
  const units = { screen: 0, glow: 1, columns: 2, rows: 3, encoded: 4 };
  for (const [name, unit] of Object.entries(units)) {
    gl.uniform1i(gl.getUniformLocation(program, name), unit);
  }
  const scanlines = gl.getUniformLocation(program, 'scanlines');
  const height = gl.getUniformLocation(program, 'height');
  let tables = null;
  let drawn = false;
  const paint = () => {
    if (!tables || !drawn) return;
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  };
  return {
    // `rgba`: the Screen as 320x200 RGBA bytes; `glow`: its glow, 4 values a pixel, or null.
    draw(rgba, glow) {
      integerTexture(gl, units.screen, 320, 200, 4, rgba);
      if (glow) integerTexture(gl, units.glow, 320, 200, 4, glow);
      drawn = true;
      paint();
    },
    resize(width, height) {
      wantSize({ width, height, look });
    },
    takeTables(made) {
      tables = made;
      canvas.width = made.width;
      canvas.height = made.height;
      integerTexture(gl, units.columns, made.width, 1, 2, made.columns);
      integerTexture(gl, units.rows, 514, made.height, 1, made.rows);
      integerTexture(gl, units.encoded, 64, made.encoded.length / 64, 1, made.encoded);
      gl.uniform1i(scanlines, made.scanlines ? 1 : 0);
      gl.uniform1i(height, made.height);
      paint();
    },
  };
}

// The drawing of `look` (sharp or crt) from the `screen` canvas into `canvas`, by WebGL 2; where
// the browser has none, sharp by the 2D canvas, with a line to `say` for crt. Its draw() takes the
// Screen as 320x200 RGBA bytes, which are on the `screen` canvas too, and crt's its glow; it asks
// the program for its tables at each size with `wantSize` and takes them with takeTables().
function openLook(canvas, screen, look, say, wantSize) {
  const drawing = openTableLook(canvas, look, wantSize);
  if (drawing) return drawing;
  if (look === 'crt') say('look=crt needs WebGL 2, which this browser does not give; drawing sharp');
  return openCanvasSharp(canvas, screen);
}
