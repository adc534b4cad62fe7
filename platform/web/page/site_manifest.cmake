# Writes SITE/build.json: the SHA-256 of each of the site's files and, from them all, the build's
# name, by which the service worker keeps each build's files apart and checks what it fetched.
# Usage: cmake -DSITE=FOLDER -P site_manifest.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
# The service worker is the browser's to keep, not its own.
list(REMOVE_ITEM files build.json service-worker.js)
list(SORT files)
set(all "")
set(entries "")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND all "${file} ${hash}\n")
  list(APPEND entries "\"${file}\": \"${hash}\"")
endforeach()
string(SHA256 build "${all}")
list(JOIN entries ",\n    " listed)
set(manifest "{\n  \"build\": \"${build}\",\n  \"files\": {\n    ${listed}\n  }\n}\n")
set(old "")
if(EXISTS ${SITE}/build.json)
  file(READ ${SITE}/build.json old)
endif()
if(NOT old STREQUAL manifest)
  file(WRITE ${SITE}/build.json "${manifest}")
endif()
