# The include check against small trees of its own: each case writes one file into a module map
# of three modules (game/c links platform/b, which links platform/a; platform/a/access.h is for
# platform/b only) and says whether the check must pass or the words its refusal must hold.
#   cmake -DCHECK=<repo>/cmake/check_includes.cmake -DWORK=<scratch folder> -P include_check_test.cmake
cmake_minimum_required(VERSION 3.25)

set(rules "ch_a=src/platform/a=\nch_b=src/platform/b=ch_a\nch_c=src/game/c=ch_b\n@platform/a/access.h=ch_b\n")
set(begin_mark "<!-- arrows: written by cmake/check_includes.cmake from CMakeLists.txt -->\n```\n")
set(end_mark "```\n<!-- end of arrows -->")
# The block as the check writes it, names padded to the longest.
set(arrows "a      -> (nothing of ours)\nb      -> a\ngame/c -> b\nplatform/a/access.h: b only\n")
set(good_doc "# Modules\n\n${begin_mark}${arrows}${end_mark}\n")

# name | file | its text | "pass" or words of the refusal | the document (good or stale)
set(cases
  "a direct link|src/game/c/c.cpp|#include \"platform/b/b.h\"|pass|good"
  "a link of a link|src/game/c/c.cpp|#include \"platform/a/a.h\"|ch_c may not include platform/a/a.h|good"
  "a module it does not link|src/platform/a/a.cpp|#include \"game/c/c.h\"|ch_a may not include game/c/c.h|good"
  "a restricted header by its module|src/platform/b/b.cpp|#include \"platform/a/access.h\"|pass|good"
  "a restricted header by another|src/game/c/c.cpp|#include \"platform/a/access.h\"|only ch_b may include|good"
  "a restricted header by its module's tests|tests/platform/b/b_test.cpp|#include \"platform/a/access.h\"|pass|good"
  "a restricted header by other tests|tests/game/c/c_test.cpp|#include \"platform/a/access.h\"|only ch_b may include|good"
  "a private header from outside|src/platform/b/b.cpp|#include \"platform/a/detail/impl.h\"|private to ch_a|good"
  "a library header in game code|src/game/c/c.cpp|#include <SDL2/SDL.h>|library headers belong|good"
  "arrows the links do not have|src/game/c/c.cpp|#include \"platform/b/b.h\"|the arrows differ|stale")

set(failures "")
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 text)
  list(GET fields 3 want)
  list(GET fields 4 doc_kind)
  math(EXPR n "${n} + 1")
  set(root "${WORK}/case${n}")
  file(REMOVE_RECURSE "${root}")
  foreach(header platform/a/a.h platform/a/access.h platform/a/detail/impl.h platform/b/b.h
                 game/c/c.h)
    file(WRITE "${root}/src/${header}" "#pragma once\n")
  endforeach()
  file(WRITE "${root}/${file}" "${text}\n")
  file(WRITE "${root}/rules.txt" "${rules}")
  if(doc_kind STREQUAL "good")
    file(WRITE "${root}/architecture.md" "${good_doc}")
  else()
    string(REPLACE "game/c -> b" "game/c -> a, b" stale "${good_doc}")
    file(WRITE "${root}/architecture.md" "${stale}")
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${root} -DRULES_FILE=${root}/rules.txt
            -DARCHITECTURE_DOC=${root}/architecture.md -P "${CHECK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  if(want STREQUAL "pass")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}: refused, but should pass: ${said}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND failures "${name}: passed, but should be refused (${want})")
  else()
    string(FIND "${said}" "${want}" at)
    if(at EQUAL -1)
      list(APPEND failures "${name}: refused without \"${want}\": ${said}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")

if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "include check cases:\n  ${text}")
endif()
message(STATUS "include check: ${n} cases as expected")
