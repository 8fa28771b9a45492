# Runs one WASI module through the runner and checks the outcome.
#
#   cmake -DRUNNER=wm-wasm-run -DWASM=prog.wasm [-DNATIVE=prog-native]
#         [-DARGS=a|b] [-DRUNNER_FLAGS=--fuel|1000] [-DSTDIN=file]
#         [-DEXPECT_EXIT=N|nonzero] [-DEXPECT_STDOUT_REGEX=re]
#         [-DEXPECT_STDERR_REGEX=re] [-DTIMEOUT=seconds] -P run_program.cmake
#
# Lists use '|' so that they survive being passed as one -D argument. With
# NATIVE the module must print the same standard output, exit with the same
# status and write at least what the native build writes on standard error.
cmake_minimum_required(VERSION 3.25)

foreach(var RUNNER WASM)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_program.cmake: ${var} is required")
  endif()
endforeach()
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" flags "${RUNNER_FLAGS}")
if(NOT DEFINED STDIN)
  set(STDIN /dev/null)
endif()
if(NOT DEFINED TIMEOUT)
  set(TIMEOUT 60)
endif()

execute_process(
  COMMAND ${RUNNER} ${flags} ${WASM} ${args}
  INPUT_FILE ${STDIN}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
  TIMEOUT ${TIMEOUT})
set(failures "")

if(DEFINED NATIVE)
  execute_process(
    COMMAND ${NATIVE} ${args}
    INPUT_FILE ${STDIN}
    OUTPUT_VARIABLE native_out ERROR_VARIABLE native_err RESULT_VARIABLE native_rc
    TIMEOUT ${TIMEOUT})
  if(NOT rc STREQUAL native_rc)
    string(APPEND failures "exit status ${rc}, native ${native_rc}\n")
  endif()
  if(NOT out STREQUAL native_out)
    string(APPEND failures "standard output differs; native wrote:\n${native_out}\n")
  endif()
  string(FIND "${err}" "${native_err}" at)
  if(at EQUAL -1)
    string(APPEND failures "standard error lacks the native text:\n${native_err}\n")
  endif()
endif()

if(DEFINED EXPECT_EXIT)
  if(EXPECT_EXIT STREQUAL "nonzero")
    if(NOT rc MATCHES "^[1-9][0-9]*$")
      string(APPEND failures "expected a non-zero exit status, got '${rc}'\n")
    endif()
  elseif(NOT rc STREQUAL EXPECT_EXIT)
    string(APPEND failures "expected exit status ${EXPECT_EXIT}, got '${rc}'\n")
  endif()
endif()
if(DEFINED EXPECT_STDOUT_REGEX AND NOT out MATCHES "${EXPECT_STDOUT_REGEX}")
  string(APPEND failures "standard output does not match '${EXPECT_STDOUT_REGEX}'\n")
endif()
if(DEFINED EXPECT_STDERR_REGEX AND NOT err MATCHES "${EXPECT_STDERR_REGEX}")
  string(APPEND failures "standard error does not match '${EXPECT_STDERR_REGEX}'\n")
endif()

if(failures)
  message(FATAL_ERROR "${WASM} ${args}:\n${failures}"
    "--- exit status: ${rc}\n--- standard output:\n${out}\n--- standard error:\n${err}")
endif()
