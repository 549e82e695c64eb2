# The formats a sheet is read in, declared once: the reader's table
# (codecs/input_formats.h), the open dialog's first patterns and the desktop
# entry's MIME types all come from it. Each entry is Qt's format name, its
# file extensions, its MIME type, and "plugin" where Qt reads it only with
# its image-formats plugin (then the desktop entry does not claim it).
set(SPRITE_INPUT_FORMATS
  "png|png|image/png|"
  "jpeg|jpg jpeg|image/jpeg|"
  "bmp|bmp|image/bmp|"
  "gif|gif|image/gif|"
  "webp|webp|image/webp|plugin")

# The desktop entry's MimeType list, "image/png;image/jpeg;…;".
set(SPRITE_DESKTOP_MIME_TYPES "")
foreach(entry ${SPRITE_INPUT_FORMATS})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 2 mime)
  list(LENGTH fields count)
  set(plugin "")
  if(count GREATER 3)
    list(GET fields 3 plugin)
  endif()
  if(NOT plugin STREQUAL "plugin")
    string(APPEND SPRITE_DESKTOP_MIME_TYPES "${mime};")
  endif()
endforeach()
