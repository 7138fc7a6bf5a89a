# cmake -DSTAGE=<folder> -DOUTPUT=<folder> -P InstalledFiles.cmake: writes for the NSIS script
# the uninstaller's lines for exactly the files (and then the folders) under STAGE, so that it
# removes what was installed and nothing the desk put there.
file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
set(remove "")
set(folders "")
foreach(f ${files})
  string(REPLACE "/" "\\" w "${f}")
  string(APPEND remove "  Delete \"$INSTDIR\\${w}\"\n")
  get_filename_component(d "${f}" DIRECTORY)
  while(d)
    list(APPEND folders "${d}")
    get_filename_component(d "${d}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
# The deepest folders first; a folder still holding something of the desk's is kept.
list(SORT folders ORDER DESCENDING)
foreach(d ${folders})
  string(REPLACE "/" "\\" w "${d}")
  string(APPEND remove "  RMDir \"$INSTDIR\\${w}\"\n")
endforeach()
file(WRITE ${OUTPUT}/uninstall-files.nsh "${remove}")
