'use strict';
// The looks other than pixels: the Screen's canvas drawn into the canvas that is shown, at its size
// in device pixels, once per picture. sharp by the 2D canvas's own scaling, which every browser
// does fast with or without a GPU; crt by a WebGL shader.

const CrtVertexShader = `
attribute vec2 corner;
varying vec2 place;
void main() {
  place = vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5;  // 0..1, from the top left
  gl_Position = vec4(corner, 0.0, 1.0);
}`;

// crt: as a VGA monitor showed mode 13h, each row two scanlines brightest at their centre and
// falling to a dark gap, bright lines wider than dim ones (the beam's bloom), soft edges along a
// row, with a gain that keeps the picture about as bright as sharp. Under 400 lines it is sharp,
// as sharpCrt() draws it: each Screen pixel the whole number of output pixels that fits plus,
// at its edge, one output pixel that blends it with its neighbour.
const CrtFragmentShader = `
precision highp float;
uniform sampler2D screen;
uniform vec2 outputSize;
varying vec2 place;
const vec2 ScreenSize = vec2(320.0, 200.0);
const float Gain = 1.8;

vec3 sharpCrt(vec2 texel, vec2 scale) {
  vec2 whole = floor(texel);
  vec2 fromCentre = texel - whole - 0.5;
  vec2 crisp = 0.5 - 0.5 / scale;
  vec2 blend = (fromCentre - clamp(fromCentre, -crisp, crisp)) * scale + 0.5;
  return texture2D(screen, (whole + blend) / ScreenSize).rgb;
}

void main() {
  vec2 texel = place * ScreenSize;
  vec2 scale = outputSize / ScreenSize;
  if (outputSize.y < 400.0) {
    gl_FragColor = vec4(sharpCrt(texel, scale), 1.0);
    return;
  }
  vec3 colour = sharpCrt(vec2(texel.x, floor(texel.y) + 0.5), vec2(max(scale.x / 1.5, 1.0), 1.0));
  float fromLine = fract(texel.y * 2.0 + 0.25) - 0.5;
  float width = mix(0.22, 0.40, max(colour.r, max(colour.g, colour.b)));
  float beam = exp(-0.5 * fromLine * fromLine / (width * width));
  gl_FragColor = vec4(min(colour * beam * Gain, 1.0), 1.0);
}`;

function compiledShader(gl, kind, source) {
  const shader = gl.createShader(kind);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
  return shader;
}

// sharp: the Screen scaled up by whole numbers with no smoothing, then to the picture's size with
// the canvas's linear smoothing, so that each Screen pixel is the whole number of output pixels
// that fits plus, at its edge, one output pixel that blends it with its neighbour: every column
// (and row) carries the same light while each pixel stays crisp; at a whole scale it is pixels.
function openSharp(canvas, screen) {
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

// crt by WebGL, or null where the browser has none.
function openCrt(canvas) {
  const gl = canvas.getContext('webgl', { alpha: false, antialias: false });
  if (!gl) return null;
  const program = gl.createProgram();
  gl.attachShader(program, compiledShader(gl, gl.VERTEX_SHADER, CrtVertexShader));
  gl.attachShader(program, compiledShader(gl, gl.FRAGMENT_SHADER, CrtFragmentShader));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  const corner = gl.getAttribLocation(program, 'corner');
  gl.enableVertexAttribArray(corner);
  gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  // The blends at the edges are the hardware's linear filtering between two texels.
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  const outputSize = gl.getUniformLocation(program, 'outputSize');
  let drawn = false;
  const paint = () => {
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.uniform2f(outputSize, canvas.width, canvas.height);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  };
  return {
    // `rgba`: the Screen as 320x200 RGBA bytes.
    draw(rgba) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 320, 200, 0, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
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

// The drawing of `look` (sharp or crt) from the `screen` canvas into `canvas`; crt falls back to
// sharp, with a line to `say`, where the browser has no WebGL. Its draw() takes the Screen as
// 320x200 RGBA bytes, which are on the `screen` canvas too.
function openLook(canvas, screen, look, say) {
  if (look === 'crt') {
    const crt = openCrt(canvas);
    if (crt) return crt;
    say('look=crt needs WebGL, which this browser does not give; drawing sharp');
  }
  return openSharp(canvas, screen);
}
