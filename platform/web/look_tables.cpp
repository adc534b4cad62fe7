/*
 * Builds the column, row and level arrays for one look at one picture size. Scanlines need both
 * the crt look and enough rows; otherwise the sharp mixes are used, while `look` still holds what
 * was asked for, so a caller can compare it with its next request. Either branch fills
 * LookRowEntries values a row.
 */
#include "platform/web/private/look_tables.h"

#include "platform/picture/picture_looks.h"

namespace host::web {

LookTables MakeLookTables(backend::Look look, int width, int height) {
  LookTables tables;
  tables.width = width;
  tables.height = height;
  tables.look = look;
  tables.scanlines = look == backend::Look::Crt && height >= picture::CrtMinHeight;
  for (const picture::ColumnMix& mix :
       picture::ColumnMixes(tables.scanlines ? backend::Look::Crt : backend::Look::Sharp, width)) {
    tables.columns.push_back(mix.left);
    tables.columns.push_back(mix.right);
  }
  // 2 + 2 * 256 is 514 entries a row, so 400 rows reserve 205600.
  tables.rows.reserve(static_cast<std::size_t>(height) * LookRowEntries);
  if (tables.scanlines) {
    for (const picture::ScanlineRow& row : picture::ScanlineRows(height)) {
      tables.rows.push_back(row.source);
      tables.rows.push_back(row.next);
      tables.rows.insert(tables.rows.end(), row.light.begin(), row.light.end());
      tables.rows.insert(tables.rows.end(), row.next_light.begin(), row.next_light.end());
    }
  } else {
    for (const uint16_t source : picture::SourceRows(height)) {
      // The second source repeats the first and its 256 light entries are 0, so the row's light
      // comes from one source only.
      tables.rows.push_back(source);
      tables.rows.push_back(source);
      for (int level = 0; level < 256; ++level)
        tables.rows.push_back(picture::LinearLevel(static_cast<uint8_t>(level)));
      tables.rows.insert(tables.rows.end(), 256, 0);
    }
  }
  tables.encoded.assign(picture::SaturatedLevels().begin(), picture::SaturatedLevels().end());
  return tables;
}

}  // namespace host::web
