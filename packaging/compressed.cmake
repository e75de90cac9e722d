# qvx_compressed(FILE TARGET): FILE.gz beside FILE, made by the build as gzip
# -9n makes it (no name or time inside, so the same file gives the same
# bytes), under a target of that name. Manual pages and the changelog are
# installed so, as Debian keeps them.
function(qvx_compressed file target)
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND gzip -9n -k -f ${file}
                     DEPENDS ${file}
                     COMMENT "Compressing ${file}")
  add_custom_target(${target} ALL DEPENDS ${file}.gz)
endfunction()
