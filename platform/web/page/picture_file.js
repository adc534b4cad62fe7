'use strict';
// The PNG file of a saved picture: the canvas's PNG with the pixels' shape the captures carry
// (pHYs, 6 by 5 per unit: a 320x200 Screen shown 4:3), so that viewers open it 4:3.

const PixelsPerUnit = { x: 6, y: 5 };

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

function pixelShapeChunk() {
  const chunk = new Uint8Array(4 + 4 + 9 + 4);
  const data = new DataView(chunk.buffer);
  data.setUint32(0, 9);
  chunk.set([...'pHYs'].map((c) => c.charCodeAt(0)), 4);
  data.setUint32(8, PixelsPerUnit.x);
  data.setUint32(12, PixelsPerUnit.y);
  chunk[16] = 0;  // the unit unknown: the numbers give the shape only
  data.setUint32(17, crc32(chunk.subarray(4, 17)));
  return chunk;
}

// `png` (a Blob from canvas.toBlob, which writes no pHYs) with the chunk after its header.
async function withPixelShape(png) {
  const bytes = new Uint8Array(await png.arrayBuffer());
  const afterHeader = 8 + 4 + 4 + 13 + 4;  // the signature, then IHDR's length, type, data, CRC
  return new Blob([bytes.subarray(0, afterHeader), pixelShapeChunk(), bytes.subarray(afterHeader)],
    { type: 'image/png' });
}
