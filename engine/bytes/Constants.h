#pragma once

// Sizes and identifiers shared by the engine and its front ends.
inline constexpr int SCAN_CHUNK = 16384;      // bytes read from the import file at a time
inline constexpr int MAX_FIELD_TEXT = 16383;  // longest field text kept in a preview row
inline constexpr int MAX_DELIMITER = 4;       // longest delimiter, in bytes
inline constexpr int PREVIEW_ROWS = 12;       // rows of the preview grid
inline constexpr int SCROLL_PAGE = 12;        // page step of the field scroll bar
inline constexpr int IDC_FIELD_TYPE_BASE = 3000;  // picker button id = base + catalogue id

// Results of CDelimitedConverter::Export.
inline constexpr int EXPORT_OK = 1;
inline constexpr int EXPORT_FAILED = 0;
inline constexpr int EXPORT_CANCELLED = -1;
