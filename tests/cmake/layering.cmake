# The layering, checked by the compiler: a source of a target that includes a header outside
# the target's dependencies does not compile. Each case compiles one include with the
# target's own include paths; a refusal must be for the header named, a permission guards
# against refusals for any other reason.
set(layering_cases
  # target            header                              outcome
  zendra_codepage     platform/automation/variant.h       refused
  zendra_http         text/text_primitives.h              refused
  zendra_regex        platform/http/http_request.h        refused
  zendra_text         platform/regex/reg_exp.h            allowed
  zendra_text         web/web_request.h                   refused
  zendra_text         QString                             refused
  zendra_json         text/text_helpers.h                 allowed
  zendra_json         web/web_request.h                   refused
  zendra_web          json/json_object.h                  refused
  zendra_catalogue    json/json_object.h                  allowed
  zendra_catalogue    platform/window/controls.h          refused
  zendra_catalogue    QWidget                             refused
  zendra_cli          json/json_object.h                  refused
  zendra_ui           platform/window/controls.h          allowed
  zendra_ui           app/cli/command_line.h              refused)

set(layering_dir ${CMAKE_CURRENT_BINARY_DIR}/layering)
file(MAKE_DIRECTORY ${layering_dir})
list(LENGTH layering_cases count)
math(EXPR last "${count} - 1")
foreach(index RANGE 0 ${last} 3)
  math(EXPR header_index "${index} + 1")
  math(EXPR outcome_index "${index} + 2")
  list(GET layering_cases ${index} target)
  list(GET layering_cases ${header_index} header)
  list(GET layering_cases ${outcome_index} outcome)
  string(MAKE_C_IDENTIFIER "${target}_${header}" name)
  set(source ${layering_dir}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include <${header}>\n")
  set(test_name "layering.${target}.${header}.${outcome}")
  add_test(NAME ${test_name}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fPIC -fsyntax-only
                   "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>" ${source}
           COMMAND_EXPAND_LISTS)
  # The compiler speaks the user's language; its refusal is read in English.
  set_tests_properties(${test_name} PROPERTIES LABELS layering ENVIRONMENT LC_ALL=C)
  if(outcome STREQUAL "refused")
    set_tests_properties(${test_name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
  endif()
endforeach()
