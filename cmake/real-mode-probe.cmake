# Whether the tools for 16-bit real mode can make a .COM program on this
# machine: compile a small routine with the flags of TARNSWEP.COM, link it
# with the program's own script through the compiler driver, link it again
# with no library as the freestanding check does, and cut the image out with
# objcopy. A g++ for another processor (an ARM board) knows no -m16, and a
# linker or objcopy without i386 support fails here too; the build then
# leaves the DOS program out at configure time rather than failing late.
#
# tarnsweep_real_mode_probe(out) sets out to "" where every step works, else
# to the step that failed and the tool's first line of complaint.
function(tarnsweep_real_mode_probe out)
  set(dir ${CMAKE_BINARY_DIR}/real-mode-probe)
  file(MAKE_DIRECTORY ${dir})
  # 32-bit arithmetic in a 16-bit segment, the code -m16 makes everywhere.
  file(WRITE ${dir}/probe.cc
"extern \"C\" unsigned long probe_sum(const unsigned long* v, int n) {
  unsigned long s = 0;
  for (int i = 0; i < n; ++i) s += v[i] << 3;
  return s;
}
extern \"C\" [[noreturn]] void _start() {
  for (;;) {
  }
}
")
  set(steps compile link link_alone objcopy)
  set(compile_tool TARNSWEEP_REAL_MODE_CXX)
  set(compile_command ${TARNSWEEP_REAL_MODE_CXX} ${real_mode_flags} -c ${dir}/probe.cc
      -o ${dir}/probe.o)
  set(link_tool TARNSWEEP_REAL_MODE_CXX)
  set(link_command ${TARNSWEEP_REAL_MODE_CXX} ${real_mode_flags} -nostdlib -static -no-pie
      -Wl,-m,elf_i386 -Wl,--no-warn-rwx-segments -Wl,--build-id=none
      -Wl,-T,${CMAKE_SOURCE_DIR}/platform/dos/com.ld -o ${dir}/probe.elf ${dir}/probe.o)
  set(link_alone_tool TARNSWEEP_REAL_MODE_LD)
  set(link_alone_command ${TARNSWEEP_REAL_MODE_LD} -m elf_i386 -r -nostdlib
      -o ${dir}/probe-r.o ${dir}/probe.o)
  set(objcopy_tool TARNSWEEP_REAL_MODE_OBJCOPY)
  set(objcopy_command ${TARNSWEEP_REAL_MODE_OBJCOPY} -O binary ${dir}/probe.elf
      ${dir}/probe.com)
  foreach(step ${steps})
    execute_process(COMMAND ${${step}_command} RESULT_VARIABLE failed
                    OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(failed)
      string(REGEX MATCH "[^\n]+" first_line "${said}")
      string(REPLACE "_" " " step_words ${step})
      set(${out} "${${step}_tool} (${${${step}_tool}}) failed to ${step_words}: ${first_line}"
          PARENT_SCOPE)
      return()
    endif()
  endforeach()
  file(SIZE ${dir}/probe.com size)
  if(size EQUAL 0)
    set(${out} "${TARNSWEEP_REAL_MODE_OBJCOPY} made an empty image" PARENT_SCOPE)
    return()
  endif()
  set(${out} "" PARENT_SCOPE)
endfunction()
