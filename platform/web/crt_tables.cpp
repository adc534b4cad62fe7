/*
 * Flattens the picture code's column mixes, row mixes and light levels into plain arrays a shader
 * can index. The height alone chooses between scanlines and the sharp look, and both branches
 * write rows of the same CrtRowEntries layout, so a reader needs no second format.
 */
#include "platform/web/crt_tables.h"

#include "platform/backend/view_options.h"
#include "platform/picture/picture_looks.h"

namespace pc {

CrtTables MakeCrtTables(int width, int height) {
  CrtTables tables;
  tables.width = width;
  tables.height = height;
  tables.scanlines = height >= CrtMinHeight;
  for (const ColumnMix& mix : ColumnMixes(tables.scanlines ? Look::Crt : Look::Sharp, width)) {
    tables.columns.push_back(mix.left);
    tables.columns.push_back(mix.right);
  }
  tables.rows.reserve(static_cast<std::size_t>(height) * CrtRowEntries);
  if (tables.scanlines) {
    for (const ScanlineRow& row : ScanlineRows(height)) {
      tables.rows.push_back(row.source);
      tables.rows.push_back(row.next);
      tables.rows.insert(tables.rows.end(), row.light.begin(), row.light.end());
      tables.rows.insert(tables.rows.end(), row.next_light.begin(), row.next_light.end());
    }
  } else {
    for (const uint16_t source : SourceRows(height)) {
      // A sharp row reaches into no other: its source stands in both places, and the 256 zeros
      // below give the second one no light.
      tables.rows.push_back(source);
      tables.rows.push_back(source);
      for (int level = 0; level < 256; ++level)
        tables.rows.push_back(LinearLevel(static_cast<uint8_t>(level)));
      tables.rows.insert(tables.rows.end(), 256, 0);
    }
  }
  // Both calls have to refer to the same table, as their iterators form one range.
  tables.encoded.assign(SaturatedLevels().begin(), SaturatedLevels().end());
  return tables;
}

}  // namespace pc
