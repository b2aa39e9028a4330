# Per-target include paths. The headers a target offers are symbolic links in a directory
# of the build tree, one per target, at their usual paths ("platform/http/http_request.h").
# A target compiles with its own directory and those of the targets it links, never with the
# project root, so an include outside its dependencies does not compile. The sources stay
# where they are and keep their include spelling.

# zendra_offer_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <folder or header>...)
# A folder offers every header directly inside it.
function(zendra_offer_headers target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(item ${ARGN})
    get_filename_component(item ${item} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(IS_DIRECTORY ${item})
      file(GLOB headers CONFIGURE_DEPENDS ${item}/*.h)
    else()
      set(headers ${item})
    endif()
    foreach(header ${headers})
      file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${header})
      get_filename_component(folder ${root}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${header} ${root}/${path} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# zendra_component(<name> FOLDERS <folder>... [EXCLUDE <source>...]
#                  [DEPENDS <target>...] [PRIVATE <target>...])
# One static library from the .cpp files of its folders, offering their headers; a folder of
# headers alone gives an interface library. DEPENDS are the targets its headers need, PRIVATE
# those only its sources need (C libraries among them).
function(zendra_component name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;DEPENDS;PRIVATE" ${ARGN})
  set(sources)
  set(folders)
  foreach(folder ${ARG_FOLDERS})
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND sources ${found})
    list(APPEND folders ${folder})
  endforeach()
  foreach(excluded ${ARG_EXCLUDE})
    get_filename_component(excluded ${excluded} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(REMOVE_ITEM sources ${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    zendra_offer_headers(${name} PUBLIC ${folders})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE})
    zendra_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    zendra_offer_headers(${name} INTERFACE ${folders})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()
