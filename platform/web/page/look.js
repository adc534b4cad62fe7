'use strict';
// The looks other than pixels: the Screen's 320x200 pixels drawn by WebGL into the canvas that is
// shown, at its size in device pixels, once per picture.

const LookVertexShader = `
attribute vec2 corner;
varying vec2 place;
void main() {
  place = vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5;  // 0..1, from the top left
  gl_Position = vec4(corner, 0.0, 1.0);
}`;

// sharp: each Screen pixel is the whole number of output pixels that fits plus, at its edge, one
// output pixel that blends it with its neighbour, so every column (and row) carries the same
// light while each pixel stays crisp; at a whole scale that is nearest neighbour.
// crt: as a VGA monitor showed mode 13h, each row two scanlines brightest at their centre and
// falling to a dark gap, bright lines wider than dim ones (the beam's bloom), soft edges along a
// row, with a gain that keeps the picture about as bright as sharp. Under 400 lines it is sharp.
const LookFragmentShader = `
precision highp float;
uniform sampler2D screen;
uniform vec2 outputSize;
uniform bool crt;
varying vec2 place;
const vec2 ScreenSize = vec2(320.0, 200.0);
const float Gain = 1.8;

vec3 sharp(vec2 texel, vec2 scale) {
  vec2 whole = floor(texel);
  vec2 fromCentre = texel - whole - 0.5;
  vec2 crisp = 0.5 - 0.5 / scale;
  vec2 blend = (fromCentre - clamp(fromCentre, -crisp, crisp)) * scale + 0.5;
  return texture2D(screen, (whole + blend) / ScreenSize).rgb;
}

void main() {
  vec2 texel = place * ScreenSize;
  vec2 scale = outputSize / ScreenSize;
  if (!crt || outputSize.y < 400.0) {
    gl_FragColor = vec4(sharp(texel, scale), 1.0);
    return;
  }
  vec3 colour = sharp(vec2(texel.x, floor(texel.y) + 0.5), vec2(max(scale.x / 1.5, 1.0), 1.0));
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

// The look's drawing on `canvas`, or null where the browser has no WebGL.
function openLook(canvas, look) {
  const gl = canvas.getContext('webgl', { alpha: false, antialias: false });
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
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  // The blends at the edges are the hardware's linear filtering between two texels.
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.uniform1i(gl.getUniformLocation(program, 'crt'), look === 'crt' ? 1 : 0);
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
