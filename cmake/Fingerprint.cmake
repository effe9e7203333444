# cmake -DFILE=<file> -DOUT=<fingerprint> -P Fingerprint.cmake: writes the file's SHA-256 to OUT only when it
# differs from what OUT holds, so the build steps that depend on OUT rerun only when the file's bytes change.
file(SHA256 ${FILE} HASH)
set(OLD "")
if(EXISTS ${OUT})
  file(READ ${OUT} OLD)
endif()
if(NOT OLD STREQUAL HASH)
  file(WRITE ${OUT} ${HASH})
endif()
