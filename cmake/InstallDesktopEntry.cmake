# Run by `cmake --install`: writes the desktop entry with the installed program's full path and, for
# an install straight into its prefix (no DESTDIR, which packages fill and whose own triggers do it),
# brings the prefix's file type database and handler list up to date.

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(var BINDIR DATADIR)
    if(IS_ABSOLUTE "${VARNEL_${var}}")
        set(${var} "${VARNEL_${var}}")
    else()
        set(${var} "${CMAKE_INSTALL_PREFIX}/${VARNEL_${var}}")
    endif()
endforeach()

# The path goes between double quotes in the Exec key: a backslash, ", ` and $ take a backslash there, % is
# doubled, and the key's value escapes each backslash once more.
set(program "${BINDIR}/varnel")
string(REPLACE "\\" "\\\\" program "${program}")
string(REPLACE "\"" "\\\"" program "${program}")
string(REPLACE "`" "\\`" program "${program}")
string(REPLACE "$" "\\$" program "${program}")
string(REPLACE "%" "%%" program "${program}")
string(REPLACE "\\" "\\\\" program "${program}")
file(READ "${VARNEL_DESKTOP_TEMPLATE}" entry)
string(REPLACE "@VARNEL_PROGRAM@" "${program}" entry "${entry}")
set(target "$ENV{DESTDIR}${DATADIR}/applications/varnel-pro.desktop")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")

if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()
find_program(VARNEL_UPDATE_MIME update-mime-database)
if(VARNEL_UPDATE_MIME)
    execute_process(COMMAND "${VARNEL_UPDATE_MIME}" "${DATADIR}/mime" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
        message(WARNING "update-mime-database ${DATADIR}/mime failed: the song file type is known after the next update")
    endif()
endif()
find_program(VARNEL_UPDATE_DESKTOP update-desktop-database)
if(VARNEL_UPDATE_DESKTOP)
    execute_process(COMMAND "${VARNEL_UPDATE_DESKTOP}" "${DATADIR}/applications" OUTPUT_QUIET ERROR_QUIET)
endif()
