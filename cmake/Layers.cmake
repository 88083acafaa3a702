# The layers of src/, lowest first; each may use only the ones before it.
# The build keeps the rule: a layer's include root (korvane_<layer>_root)
# holds its own folder and those of the layers before it, so that an include
# from a later layer is not found. scripts/lint names the rule too.
set(korvane_layers core forms browser app)
foreach(layer IN LISTS korvane_layers)
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  foreach(seen IN LISTS korvane_layers)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${seen} ${root}/${seen} SYMBOLIC)
    if(seen STREQUAL layer)
      break()
    endif()
  endforeach()
  set(korvane_${layer}_root ${root})
endforeach()
